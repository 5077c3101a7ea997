// The inbox refresh: the mailbox's times and its mail list.
#include "service/AnswerReaders.h"
#include "service/FormBody.h"
#include "service/Service.h"
#include "text/CodePage.h"
#include "web/RequestFailure.h"

namespace mailvane {

void RefreshInbox(const ServiceContext& ctx) {
  const MailWindow& w = ctx.window;
  const std::string name = w.编辑框1.Text();
  const std::string sentCookies = w.编辑框2.Text();
  std::string cookies = sentCookies;  // the merged text that comes back is not kept
  const Bytes answer =
      ServiceRequest(ctx.endpoints, ctx.endpoints.serviceRoot, 1, RefreshBody(name), &cookies);
  const RequestFailure request = LastRequestFailure();
  InboxAnswer inbox = ReadInboxAnswer(AnswerText(answer));
  const OperationFailure failure = JudgeOperation(request, inbox.recognised);
  if (failure.kind != FailureKind::kNone) {
    // The rows and times of the last good refresh stay: an empty list would
    // read as an empty mailbox. The window marks them stale.
    ctx.Report(Operation::kRefresh, failure);
    return;
  }
  w.标签10.SetCaption(Utf8ToLocal("开始时间：") + inbox.startTime);
  w.标签11.SetCaption(Utf8ToLocal("结束时间：") + inbox.endTime);
  InboxListing listing{name, sentCookies, inbox.endTime, {}};
  if (ctx.observer) {
    listing.mails.reserve(inbox.rows.size());
    for (std::size_t i = 0; i < inbox.rows.size(); ++i)
      listing.mails.push_back(
          {inbox.rows[i][4], inbox.rows[i][3], inbox.facts[i].subject, inbox.facts[i].unread});
  }
  // One step, so that refreshes that overlap never mix their rows.
  w.超级列表框1.ReplaceRows(std::move(inbox.rows), std::move(inbox.facts));
  ctx.Report(Operation::kRefresh, failure);
  if (ctx.observer) ctx.observer->InboxListed(listing);
}

}  // namespace mailvane
