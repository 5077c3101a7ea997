#pragma once
// The mail service operations. Each reads its inputs from the window's
// controls when it starts and writes its results straight back into them.
// They run on whatever thread calls them (the window runs every one that
// goes to the network off its own thread); they never touch Qt.
#include <array>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "service/AnswerReaders.h"
#include "service/Controls.h"
#include "service/FailureReason.h"

namespace mailvane {

// Where the service lives. The program's own values are fixed when it is
// built; the demo and the tests point it at a stand-in on loopback.
struct ServiceEndpoints {
  std::string serviceRoot;                 // http URL ending in "/"
  std::string captchaUrl;                  // ends in "?m=tool&act=caption&rnd="
  std::array<std::string, 2> mailDomains;  // first and second mail domain
  // A proxy for every request: "http://host:port" or "socks5h://host:port";
  // empty for none (no environment variable is read).
  std::string proxyAddress{};
  std::string proxyUser{};  // Basic credentials of an http proxy
  std::string proxyPassword{};
};

// Every request of the service operations goes through here, so that each
// is sent through the configured proxy. Parameters as WebAccess's.
Bytes ServiceRequest(const ServiceEndpoints& endpoints, const std::string& url, int method,
                     const std::string& bodyText, std::string* cookies,
                     std::string* returnedCookies = nullptr);

// The endpoints compiled into the program.
ServiceEndpoints BuiltInEndpoints();

// A process-wide text that one thread replaces whole while another copies it.
class SharedText {
 public:
  std::string Get() const {
    std::lock_guard lock(mutex_);
    return text_;
  }
  void Set(std::string text) {
    std::lock_guard lock(mutex_);
    text_.swap(text);
  }

 private:
  mutable std::mutex mutex_;
  std::string text_;
};

extern SharedText ReplyLink;       // "RLINK" of the mail last opened
extern SharedText CaptchaCookies;  // cookie text returned with the last captcha

// The operations, as the window reports their failures.
enum class Operation {
  kFetchMailbox, kChangeMailbox, kRefresh, kViewMail, kLoadCaptcha, kDeleteMail, kSendReply,
  kReadNewMail,
};

// A mail as a refresh listed it.
struct ListedMail {
  std::string mid;
  std::string from;  // escapes decoded
  std::string subject;
  bool unread = false;
};

// What a successful refresh found, besides what it wrote into the controls.
struct InboxListing {
  std::string mailboxName;  // as sent
  std::string cookies;      // as sent
  std::string endTime;      // user.EXPIRETIME
  std::vector<ListedMail> mails;  // top first
};

// The opened mail, as the reader panel shows it.
struct OpenedMail {
  std::uint64_t readerTicket = 0;  // the turn it was opened with
  std::string mid;
  std::string subject;
  std::string content;
};

// Results the window learns besides the controls, handed over as typed
// values on the operation's own thread; every call is optional.
class ServiceObserver {
 public:
  virtual ~ServiceObserver() = default;
  virtual void Succeeded(Operation) {}
  virtual void Failed(Operation, const OperationFailure&) {}
  virtual void InboxListed(const InboxListing&) {}
  virtual void MailOpened(const OpenedMail&) {}
};

// Lets only the reader opened last write its mail: a reader whose answer
// comes after a later reader's start writes nothing, so the panel, html.htm
// and ReplyLink always hold the last opened mail.
class LatestReader {
 public:
  std::uint64_t Begin() {
    std::lock_guard lock(mutex_);
    return ++latest_;
  }
  // Runs write, holding the turn, when ticket is still the latest. write
  // must not wait for the thread that calls Begin.
  template <class Write>
  bool WriteIfLatest(std::uint64_t ticket, Write&& write) {
    std::lock_guard lock(mutex_);
    if (ticket != latest_) return false;
    write();
    return true;
  }

 private:
  std::mutex mutex_;
  std::uint64_t latest_ = 0;
};

// What an operation needs besides the controls.
struct ServiceContext {
  MailWindow& window;
  ServiceEndpoints endpoints;
  std::string dataDirectory;  // holds html.htm; no trailing separator
  ServiceObserver* observer = nullptr;
  // ViewMail only: the turn its reader was given when it was opened.
  LatestReader* readers = nullptr;
  std::uint64_t readerTicket = 0;

  void Report(Operation operation, const OperationFailure& failure) const {
    if (!observer) return;
    if (failure.kind == FailureKind::kNone)
      observer->Succeeded(operation);
    else
      observer->Failed(operation, failure);
  }
};

void FetchInitialMailbox(const ServiceContext& ctx);
void ChangeMailbox(const ServiceContext& ctx);
void RefreshInbox(const ServiceContext& ctx);
void ViewMail(const ServiceContext& ctx);
void ShowHtml(const ServiceContext& ctx);
void LoadCaptcha(const ServiceContext& ctx);
std::string RandomFractionText();
void DeleteMail(const ServiceContext& ctx);
void SendReply(const ServiceContext& ctx);

// A mail's header and content read without touching the window: the same
// request as ViewMail's. failure tells why it came back empty.
MailAnswer ReadMail(const ServiceEndpoints& endpoints, const std::string& mailboxName,
                    std::string cookies, const std::string& mid, OperationFailure* failure);

}  // namespace mailvane
