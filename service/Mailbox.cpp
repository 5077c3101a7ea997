// The first mailbox, from the service's home page, and the change to another.
#include "service/AnswerReaders.h"
#include "service/FormBody.h"
#include "service/Service.h"
#include "text/CodePage.h"
#include "text/Text.h"
#include "web/Cookies.h"
#include "web/RequestFailure.h"

namespace mailvane {

void FetchInitialMailbox(const ServiceContext& ctx) {
  const MailWindow& w = ctx.window;
  std::string cookies;  // given, so that the page's cookies are merged into it
  std::string returnedCookies;
  const Bytes page =
      ServiceRequest(ctx.endpoints, ctx.endpoints.serviceRoot, 0, {}, &cookies, &returnedCookies);
  const RequestFailure request = LastRequestFailure();
  const std::string text = Utf8ToLocal(AnswerText(page));
  const std::string name = TextBetween(text, "value=\"", "\"");
  w.编辑框1.SetText(name);
  w.编辑框2.SetText(MergeCookies(cookies, returnedCookies));
  ctx.Report(Operation::kFetchMailbox, JudgeOperation(request, !name.empty()));
}

void ChangeMailbox(const ServiceContext& ctx) {
  const MailWindow& w = ctx.window;
  const std::string name = w.编辑框1.Text();
  std::string cookies = w.编辑框2.Text();
  const std::string domain = w.组合框1.Text();
  std::string returnedCookies;
  const Bytes answer = ServiceRequest(ctx.endpoints, ctx.endpoints.serviceRoot, 1,
                                     RenewBody(name, domain), &cookies, &returnedCookies);
  const RequestFailure request = LastRequestFailure();
  // A refusal, a failed request or an answer without a name changes nothing:
  // the old mailbox and its cookies stay usable.
  const std::string text = AnswerText(answer);
  const std::string newName = ReadNewMailboxName(text);
  if (newName.empty()) {
    const bool refused = request.outcome == RequestOutcome::kOk && FindText(text, "false") > 0;
    ctx.Report(Operation::kChangeMailbox,
               refused ? OperationFailure{FailureKind::kServiceRefused, 0}
                       : JudgeOperation(request, false));
    return;
  }
  w.编辑框1.SetText(newName);
  w.编辑框2.SetText(MergeCookies(cookies, returnedCookies));
  ctx.Report(Operation::kChangeMailbox, JudgeOperation(request, true));
}

}  // namespace mailvane
