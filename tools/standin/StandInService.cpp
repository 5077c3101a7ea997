#include "tools/standin/StandInService.h"

#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <ctime>
#include <iterator>
#include <map>
#include <mutex>
#include <random>
#include <thread>

#include "tools/standin/StandInParts.h"

namespace mailvane::standin {

namespace {

// Home sets this cookie and Operation and Reply check it through ValidSession.
constexpr const char* kSessionCookie = "mv_sid";
// This cookie holds the key into captchaByKey; Captcha sets it and Reply reads it.
constexpr const char* kCaptchaCookie = "mv_yzm";

// Uses local time as "YYYY-MM-DD HH:MM:SS", 19 characters, which fits the buffer; localtime_r
// fills the caller's tm, so concurrent handlers do not share one result.
std::string TimeText(std::chrono::system_clock::time_point when) {
  const std::time_t t = std::chrono::system_clock::to_time_t(when);
  std::tm local{};
  localtime_r(&t, &local);
  char buffer[32];
  std::strftime(buffer, sizeof buffer, "%Y-%m-%d %H:%M:%S", &local);
  return buffer;
}

// Each byte is taken as unsigned, so UTF-8 bytes above 0x7F are not sign-extended before the xor.
std::uint32_t Fnv1a(std::string_view text) {
  std::uint32_t hash = 2166136261u;
  for (unsigned char c : text) hash = (hash ^ c) * 16777619u;
  return hash;
}

// A session token carries its own check, so a session survives a restart of
// the stand-in (the demo keeps its cookies between runs).
std::string SessionChecksum(std::string_view body) {
  // %04x with the 0xFFFF mask always gives exactly four hex digits, so a session token is always
  // 16 + 4 = 20 characters.
  char buffer[8];
  std::snprintf(buffer, sizeof buffer, "%04x", Fnv1a(std::string("mailvane-standin:") + std::string(body)) & 0xFFFF);
  return buffer;
}

// Checks only the form: 16 body characters followed by their checksum, with no record on the
// server. An empty or missing cookie fails the length test.
bool ValidSession(std::string_view token) {
  return token.size() == 20 && SessionChecksum(token.substr(0, 16)) == token.substr(16);
}

// infoEscaped goes in unescaped, so callers pass text already in JSON escape form; data goes
// inside the brackets, so "" gives an empty array and "false" gives [false].
std::string Refusal(std::string_view infoEscaped, std::string_view data) {
  return R"({"status":0,"info":")" + std::string(infoEscaped) + R"(","data":[)" + std::string(data) + "]}";
}

// The info text used whenever the session cookie fails ValidSession.
const std::string kNotSignedIn = "\\u8bf7\\u5148\\u83b7\\u53d6\\u90ae\\u7bb1";  // 请先获取邮箱

}  // namespace

// Matches the name without regard to case and returns the first match; an absent header and an
// empty value both give "".
std::string RecordedRequest::Header(std::string_view name) const {
  for (const auto& [key, value] : headers) {
    if (key.size() == name.size() &&
        std::equal(key.begin(), key.end(), name.begin(), [](char a, char b) {
          // The cast keeps std::tolower away from negative char values.
          return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
        })) {
      return value;
    }
  }
  return {};
}

// One mailbox, with its times kept as display text.
struct Box {
  std::string name;
  std::string domain;
  std::string addTime;
  std::string expireTime;
  std::vector<Mail> mails;  // top first
};

// The ports stay 0 until Start binds them.
struct StandInService::State {
  Options options;
  httplib::Server service;
  httplib::Server captcha;
  std::thread serviceThread;
  std::thread captchaThread;
  int servicePort = 0;
  int captchaPort = 0;

  // Guards every field below it; mutable so const accessors can lock it.
  mutable std::mutex mutex;
  // Notified by ReleaseStalled and Stop; handlers parked in StallIfAsked wait on it.
  std::condition_variable wake;
  bool stopping = false;
  std::map<std::string, Box> boxes;
  // Name of the mailbox most recently looked up through BoxNamed; the default for the public
  // methods given an empty mailbox.
  std::string active;
  // Keyed by operation type, such as "home", "captcha", "anonymous" or a form type; std::less<>
  // lets FailureOf look up a string_view without building a string.
  std::map<std::string, Failure, std::less<>> failures;
  int stallSeconds = 20;
  int stalled = 0;
  // Bumped by ReleaseStalled; a parked handler compares it with the value it saw when it began
  // waiting.
  unsigned releases = 0;
  std::vector<RecordedRequest> requests;
  std::vector<SentReply> replies;
  // Captcha cookie key to its four digits; an accepted reply erases its entry.
  std::map<std::string, std::string> captchaByKey;
  // Reply token per mail id, checked by Reply and put into links by LinkFor.
  std::map<std::string, std::string> tokenByMid;
  std::string lastCaptcha;
  // When the last answer of each operation type had been written out.
  std::map<std::string, std::chrono::steady_clock::time_point, std::less<>> answerSent;
  std::mt19937_64 random{std::random_device{}()};
  std::uint64_t nextMid = 20240501093000;
  // Serial given to SampleMail, so each sample gets different codes.
  int delivered = 0;

  // All below: called with the mutex held.
  std::string RandomText(std::string_view alphabet, int length) {
    // The alphabet must not be empty, since size() - 1 would wrap.
    std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
    std::string text;
    for (int i = 0; i < length; ++i) text += alphabet[pick(random)];
    return text;
  }
  std::string NewSession() {
    const std::string body = RandomText("0123456789abcdef", 16);
    return body + SessionChecksum(body);
  }
  // Finds or creates the mailbox and always makes it the active one. domain only matters on
  // creation, where "" means the first configured domain; a new box expires 24 hours after it is
  // made. Seeding inside is sound because std::map keeps the new node in place.
  Box& BoxNamed(const std::string& name, const std::string& domain = {}) {
    auto it = boxes.find(name);
    if (it == boxes.end()) {
      Box box;
      box.name = name;
      box.domain = domain.empty() ? options.mailDomains[0] : domain;
      const auto now = std::chrono::system_clock::now();
      box.addTime = TimeText(now);
      box.expireTime = TimeText(now + std::chrono::hours(24));
      it = boxes.emplace(name, std::move(box)).first;
      if (options.seedNewMailboxes) AddSamples(it->second);
    }
    active = name;
    return it->second;
  }
  // The mail with its MID, recipient, time and reply token given.
  Mail Stamped(const Box& box, Mail mail) {
    if (mail.mid.empty()) mail.mid = std::to_string(nextMid++);
    if (mail.to.empty()) mail.to = box.name + "@" + box.domain;
    if (mail.sendTime.empty()) mail.sendTime = TimeText(std::chrono::system_clock::now());
    tokenByMid[mail.mid] = RandomText("0123456789abcdef", 12);
    return mail;
  }
  // Inserting at the front keeps the newest mail at index 0.
  std::string Add(Box& box, Mail mail) {
    mail = Stamped(box, std::move(mail));
    box.mails.insert(box.mails.begin(), mail);
    return mail.mid;
  }
  std::vector<std::string> AddSamples(Box& box);
  Mail SampleMail(int kind, int serial) const;
  // Builds the reply link: mid in the f_ key, token in the t_ key, and back set to "/mail?id=" +
  // mid, URL-encoded. Example: mid 7, token abc gives
  // ".../reply?f_7=1&t_abc=1&back=%2Fmail%3Fid%3D7"; an unknown mid gives "t_=1".
  std::string LinkFor(const std::string& mid) const {
    auto token = tokenByMid.find(mid);
    return "http://127.0.0.1:" + std::to_string(servicePort) + "/reply?f_" + mid + "=1&t_" +
           (token == tokenByMid.end() ? std::string() : token->second) +
           "=1&back=%2Fmail%3Fid%3D" + mid;
  }
  Failure FailureOf(std::string_view kind) const {
    auto it = failures.find(kind);
    return it == failures.end() ? Failure::None : it->second;
  }
  // wait_for drops the mutex while parked, so other handlers and test calls go on. Taking the
  // releases value first means only a ReleaseStalled after this point, Stop, or stallSeconds
  // passing ends the wait; stalled lets a test see that a handler is parked.
  void StallIfAsked(std::unique_lock<std::mutex>& lock, std::string_view kind) {
    if (FailureOf(kind) != Failure::Stall) return;
    const unsigned release = releases;
    ++stalled;
    wake.wait_for(lock, std::chrono::seconds(stallSeconds),
                  [&] { return stopping || releases != release; });
    --stalled;
  }
  // Leaves out the address pseudo-headers that httplib adds, so a recording holds only what the
  // client sent.
  void Record(std::string server, const httplib::Request& req) {
    RecordedRequest r;
    r.server = std::move(server);
    r.method = req.method;
    r.target = req.target;
    r.path = req.path;
    for (const auto& [key, value] : req.headers) {
      if (key == "REMOTE_ADDR" || key == "REMOTE_PORT" || key == "LOCAL_ADDR" || key == "LOCAL_PORT") continue;
      r.headers.emplace_back(key, value);
    }
    r.body = req.body;
    requests.push_back(std::move(r));
  }

  void Home(const httplib::Request& req, httplib::Response& res);
  void Operation(const httplib::Request& req, httplib::Response& res);
  void Reply(const httplib::Request& req, httplib::Response& res);
  void Captcha(const httplib::Request& req, httplib::Response& res);
};

// kind % 5 picks the template; kind 2, and any negative kind, falls to default. Example: kind 0,
// serial 3 gives subject code 1003 and sign-in code 100000 + 3 * 7919 = 123757.
Mail StandInService::State::SampleMail(int kind, int serial) const {
  Mail m;
  switch (kind % 5) {
    case 0:
      m.from = "Northwind Orders <orders@northwind.example>";
      m.subject = "[Northwind] Your code {" + std::to_string(1000 + serial % 9000) + "}";
      m.content =
          "<html><head><meta charset=\"utf-8\"><style>body{font-family:sans-serif}"
          ".code{font-size:20px;color:#2a5db0}</style></head><body>"
          "<h2>Hello, \"new customer\"!</h2>"
          "<p>您的订单已发货。Your sign-in code is <span class='code'>" +
          std::to_string(100000 + serial * 7919 % 900000) +
          "</span>.</p>"
          "<p><a href=\"https://northwind.example/track?id=A-1234&amp;ref=mail%2Fconfirm%3Dyes\">"
          "Track your parcel</a></p>"
          "<p><small>Template data[[0]]} &mdash; 50% off next time</small></p></body></html>";
      break;
    case 1:
      m.from = "alerts@status.example";
      m.subject = "Nightly report #" + std::to_string(serial);
      m.content =
          "Hello,\r\n\r\nThe nightly job finished.\r\n"
          "  passed: 412\r\n  failed: 0\r\n\r\n"
          "Details: https://status.example/run?id=" + std::to_string(serial) +
          "&view=full\r\n-- \r\nstatus bot";
      break;
    case 3:
      m.from = "%u5609%u79be%u8d26%u53f7 <no-reply@jiahe.example>";  // 嘉禾账号
      m.subject = "【嘉禾】注册验证码";
      m.content =
          "<html><body style=\"font-family:sans-serif\"><table width=\"100%\" "
          "style=\"background:#f4f6f8\"><tr><td><p>您好！</p>"
          "<p>您正在注册嘉禾账号，本次验证码为：</p>"
          "<p style=\"font-size:28px;letter-spacing:6px;color:#1a73e8\"><b>" +
          std::to_string(300000 + serial * 6113 % 600000) +
          "</b></p><p>验证码 10 分钟内有效，请勿告诉他人。订单热线 400-820-8820。</p>"
          "</td></tr></table></body></html>";
      break;
    case 4:
      m.from = "Brightside Accounts <accounts@brightside.example>";
      m.subject = "Confirm your email address";
      m.content =
          "<html><body><h2>Welcome to Brightside</h2>"
          "<p>Please confirm your email address to finish signing up.</p>"
          "<p><a href=\"https://brightside.example/verify?token=" +
          std::to_string(880000 + serial) +
          "&amp;src=mail\" style=\"background:#2b6cb0;color:#fff;padding:8px 16px\">"
          "Confirm email</a></p>"
          "<p>Or enter this code in the app: <b>" + std::to_string(500000 + serial * 3571 % 400000) +
          "</b></p><p style=\"color:#888\"><a href=\"https://brightside.example/unsubscribe\">"
          "Unsubscribe</a> · <a href=\"https://brightside.example/privacy\">Privacy</a></p>"
          "</body></html>";
      break;
    default:
      m.from = "%u5ba2%u670d <support@lanting.example>";  // 客服, escaped as the service keeps it
      m.subject = "欢迎使用临时邮箱 – 第" + std::to_string(serial) + "封";
      m.content =
          "<html><body><p>你好！</p><p>这是一封测试邮件，含有“引号”与 'apostrophes'。</p>"
          "<p>链接：<a href=\"https://lanting.example/a%20b?x=%E4%B8%AD\">点击这里</a></p>"
          "</body></html>";
      break;
  }
  return m;
}

// Adds kinds 2, 1, 0 in that order so kind 0 ends on top, and prepends each mid so the result
// matches the mailbox order: mids[0] is the kind-0 mail.
std::vector<std::string> StandInService::State::AddSamples(Box& box) {
  std::vector<std::string> mids;
  for (int kind = 2; kind >= 0; --kind) mids.insert(mids.begin(), Add(box, SampleMail(kind, ++delivered)));
  return mids;
}

// Each GET makes a new session token and a new mailbox and puts the mailbox name in the input with
// id "mailbox". Under Refuse it answers 503 only after recording and any stall.
void StandInService::State::Home(const httplib::Request& req, httplib::Response& res) {
  std::unique_lock lock(mutex);
  Record("service", req);
  StallIfAsked(lock, "home");
  if (FailureOf("home") == Failure::Refuse) {
    res.status = 503;
    res.set_content("<html><body><h1>503 Service Unavailable</h1></body></html>", "text/html");
    return;
  }
  // The token is not stored; any later request passes if its checksum holds.
  const std::string session = NewSession();
  const std::string name = RandomText("abcdefghijkmnpqrstuvwxyz23456789", 10);
  Box& box = BoxNamed(name);
  // Both calls add a Set-Cookie header, so the page sends two cookies.
  res.set_header("Set-Cookie", std::string(kSessionCookie) + "=" + session + "; path=/; HttpOnly");
  res.set_header("Set-Cookie", "mv_lang=zh-cn; path=/");
  std::string page =
      "<!DOCTYPE html>\n<html lang=\"zh-CN\"><head><meta charset=\"utf-8\">"
      "<title>临时邮箱 · 24小时有效</title></head><body>\n"
      "<form id=\"box\"><input id=\"mailbox\" type=\"text\" value=\"" + box.name + "\" readonly>"
      "<select id=\"domain\">";
  for (const auto& domain : options.mailDomains) page += "<option value=\"" + domain + "\">@" + domain + "</option>";
  page += "</select></form>\n<p>收到的邮件会显示在下方。</p></body></html>\n";
  res.set_content(page, "text/html; charset=utf-8");
}

// Handles the form POST; "type" picks renew, refresh, mailinfo or delmail and also names the
// failure to apply. ServerError answers 500 before the session is checked; NoEnvelope, ZeroByte
// and InvalidGbk change the finished JSON.
void StandInService::State::Operation(const httplib::Request& req, httplib::Response& res) {
  std::unique_lock lock(mutex);
  Record("service", req);
  const Pairs form = ParseForm(req.body);
  const std::string type = Find(form, "type");
  const Pairs arg = ParseArg(Find(form, "arg"));
  const std::string data = Find(form, "data");
  StallIfAsked(lock, type);
  const Failure failure = FailureOf(type);
  if (failure == Failure::ServerError) {
    res.status = 500;
    res.set_content("<html><body><h1>500 Internal Server Error</h1></body></html>", "text/html");
    return;
  }
  const bool signedIn = ValidSession(Find(ParseCookieHeader(req.get_header_value("Cookie")), kSessionCookie));

  std::string answer;
  if (type == "renew") {
    if (!signedIn || failure == Failure::Refuse) {
      // Refused renews carry data [false]; the info differs for a missing session and for Refuse.
      answer = Refusal(signedIn ? "\\u64cd\\u4f5c\\u592a\\u9891\\u7e41" : kNotSignedIn, "false");
    } else {
      const std::string domain = Find(arg, "d");
      // Any non-empty d is used as the domain as given, configured or not.
      Box& box = BoxNamed(RandomText("abcdefghijkmnpqrstuvwxyz23456789", 10), domain);
      // Three cookies of 80 000 'x' each, about 240 KB of headers, come before mv_box.
      if (failure == Failure::HugeCookies)
        for (int i = 0; i < 3; ++i)
          res.set_header("Set-Cookie", "mv_huge" + std::to_string(i) + "=" + std::string(80'000, 'x') +
                                           "; path=/");
      res.set_header("Set-Cookie", "mv_box=" + box.name + "; path=/");
      answer = R"({"status":1,"info":"ok","data":[)" + JsonString(box.name) + "]}";
    }
  } else if (type == "refresh") {
    if (!signedIn || failure == Failure::Refuse) {
      answer = Refusal(kNotSignedIn, "");
    } else {
      // An unknown name creates a fresh empty box instead of refusing, and the box looked up
      // becomes active.
      const Box& box = BoxNamed(data);
      answer = RefreshAnswer({box.name + "@" + box.domain, box.addTime, box.expireTime}, box.mails);
    }
  } else if (type == "mailinfo" || type == "delmail") {
    // No box when not signed in or refused; mailinfo then refuses and delmail answers [false].
    Box* box = signedIn && failure != Failure::Refuse ? &BoxNamed(data) : nullptr;
    const std::string mid = Find(arg, "f");
    // The default iterator is never compared, since found checks box first.
    auto mail = box ? std::find_if(box->mails.begin(), box->mails.end(),
                                   [&](const Mail& m) { return m.mid == mid; })
                    : std::vector<Mail>::iterator{};
    const bool found = box && mail != box->mails.end();
    // delmail answers status 1 either way; only the data value tells whether a mail went.
    if (type == "delmail") {
      if (found) box->mails.erase(mail);
      answer = found ? R"({"status":1,"info":"ok","data":[true]})"
                     : R"({"status":1,"info":"ok","data":[false]})";
    } else if (!found) {
      answer = Refusal(signedIn ? "\\u90ae\\u4ef6\\u4e0d\\u5b58\\u5728" : kNotSignedIn, "");
    } else {
      // The stored mail is marked read before the copy, so later refreshes list it as read.
      mail->read = true;
      Mail shown = *mail;
      // Only the copy sent is replaced: at least 5 MiB of repeated lines closed by a THE END
      // paragraph; the stored content is unchanged.
      if (failure == Failure::HugeMail) {
        std::string huge = "<html><body>";
        const std::string line = "<p>Line of a very long mail, with \"quotes\" &amp; 中文 text.</p>\n";
        while (huge.size() < 5 * 1024 * 1024) huge += line;
        shown.content = huge + "<p>THE END</p></body></html>";
      }
      answer = MailInfoAnswer(shown, LinkFor(mid));
    }
  } else {
    answer = Refusal("unknown type", "");
  }

  // failure holds one value, so at most one of these changes applies, and only after the whole
  // answer is built.
  if (failure == Failure::NoEnvelope) answer = WithoutEnvelope(answer);
  if (failure == Failure::ZeroByte) answer = WithZeroByte(answer);
  if (failure == Failure::InvalidGbk) answer = WithInvalidGbk(answer);
  res.set_content(answer, "text/html; charset=utf-8");
}

// Checks the session, then Refuse and the link, then the captcha, answering with the first failing
// one; every request is kept in replies, accepted or not.
void StandInService::State::Reply(const httplib::Request& req, httplib::Response& res) {
  std::unique_lock lock(mutex);
  Record("service", req);
  StallIfAsked(lock, "anonymous");
  const Pairs form = ParseForm(req.body);
  SentReply reply;
  reply.text = Find(form, "data");
  reply.args = ParseArg(Find(form, "arg"));
  const Pairs cookies = ParseCookieHeader(req.get_header_value("Cookie"));
  const bool signedIn = ValidSession(Find(cookies, kSessionCookie));
  const auto expected = captchaByKey.find(Find(cookies, kCaptchaCookie));
  // A missing key or an empty stored answer counts as wrong, so an empty yzm never matches.
  const bool captchaRight = expected != captchaByKey.end() && !expected->second.empty() &&
                            expected->second == Find(reply.args, "yzm");
  const auto token = tokenByMid.find(Find(reply.args, "f"));
  // The form type must be "anonymous", t must equal the token of mail f, and r must repeat f.
  const bool linkRight = Find(form, "type") == "anonymous" && token != tokenByMid.end() &&
                         token->second == Find(reply.args, "t") &&
                         Find(reply.args, "r") == Find(reply.args, "f");
  std::string answer;
  if (!signedIn) {
    answer = Refusal(kNotSignedIn, "false");
  } else if (FailureOf("anonymous") == Failure::Refuse || !linkRight) {
    answer = Refusal("\\u56de\\u590d\\u5931\\u8d25", "false");  // 回复失败
  } else if (!captchaRight) {
    answer = Refusal("\\u9a8c\\u8bc1\\u7801\\u9519\\u8bef", "false");  // 验证码错误
  } else {
    reply.accepted = true;
    // Erasing the key makes a second reply with the same captcha cookie fail; lastCaptcha is left
    // as it is.
    captchaByKey.erase(expected);  // one reply per image
    answer = R"({"status":1,"info":"\u56de\u590d\u6210\u529f","data":[true]})";  // 回复成功
  }
  replies.push_back(std::move(reply));
  const Failure failure = FailureOf("anonymous");
  if (failure == Failure::NoEnvelope) answer = WithoutEnvelope(answer);
  if (failure == Failure::ZeroByte) answer = WithZeroByte(answer);
  // Puts two 0xFF bytes in the middle of the answer itself; a 60-byte answer gets them at offset
  // 30.
  if (failure == Failure::InvalidGbk) answer.insert(answer.size() / 2, "\xFF\xFF");
  res.set_content(answer, "text/html; charset=utf-8");
}

// Each GET makes a new 16-hex key and four digits, keeps both, and sends the key as a cookie with
// a PNG of the digits. Refuse gives a 404 with no body.
void StandInService::State::Captcha(const httplib::Request& req, httplib::Response& res) {
  std::unique_lock lock(mutex);
  Record("captcha", req);
  StallIfAsked(lock, "captcha");
  if (FailureOf("captcha") == Failure::Refuse) {
    res.status = 404;
    return;
  }
  const std::string key = RandomText("0123456789abcdef", 16);
  const std::string digits = RandomText("0123456789", 4);
  captchaByKey[key] = digits;
  lastCaptcha = digits;
  res.set_header("Set-Cookie", std::string(kCaptchaCookie) + "=" + key + "; path=/");
  res.set_content(CaptchaPng(digits), "image/png");
}

StandInService::StandInService(Options options) : state_(std::make_unique<State>()) {
  state_->options = std::move(options);
}

// Stopping here joins the threads before State, whose fields their lambdas use, is destroyed.
StandInService::~StandInService() { Stop(); }

// A second Start while the threads run returns true without rebinding. Each connection serves one
// request, with 5 s read and write timeouts. Ports are bound before the threads start, so
// ServiceRoot is right as soon as this returns.
bool StandInService::Start() {
  State& s = *state_;
  if (s.serviceThread.joinable()) return true;
  for (httplib::Server* server : {&s.service, &s.captcha}) {
    server->set_keep_alive_max_count(1);
    server->set_read_timeout(5, 0);
    server->set_write_timeout(5, 0);
  }
  // Called once an answer has been written to its connection.
  s.service.set_logger([&s](const httplib::Request& q, const httplib::Response&) {
    // GET / has no form, so home answers are stored under ""; the reply form's type puts reply
    // answers under "anonymous".
    const std::string type = Find(ParseForm(q.body), "type");
    std::lock_guard lock(s.mutex);
    s.answerSent[type] = std::chrono::steady_clock::now();
  });
  s.service.Get("/", [&s](const httplib::Request& q, httplib::Response& r) { s.Home(q, r); });
  s.service.Post("/", [&s](const httplib::Request& q, httplib::Response& r) { s.Operation(q, r); });
  s.service.Post("/reply", [&s](const httplib::Request& q, httplib::Response& r) { s.Reply(q, r); });
  s.captcha.Get("/", [&s](const httplib::Request& q, httplib::Response& r) { s.Captcha(q, r); });

  s.servicePort = s.service.bind_to_any_port("127.0.0.1");
  s.captchaPort = s.captcha.bind_to_any_port("127.0.0.1");
  // On a failed bind no thread starts, so Stop and a later Start see nothing joinable.
  if (s.servicePort <= 0 || s.captchaPort <= 0) return false;
  {
    std::lock_guard lock(s.mutex);
    // Clears a stop from an earlier Stop, so stalls can wait again.
    s.stopping = false;
  }
  s.serviceThread = std::thread([&s] { s.service.listen_after_bind(); });
  s.captchaThread = std::thread([&s] { s.captcha.listen_after_bind(); });
  return true;
}

// Sets stopping and notifies before stopping the servers, so handlers parked in StallIfAsked
// return at once rather than after stallSeconds. A second call finds nothing joinable.
void StandInService::Stop() {
  State& s = *state_;
  {
    std::lock_guard lock(s.mutex);
    s.stopping = true;
  }
  s.wake.notify_all();
  if (s.serviceThread.joinable()) {
    s.service.stop();
    s.serviceThread.join();
  }
  if (s.captchaThread.joinable()) {
    s.captcha.stop();
    s.captchaThread.join();
  }
}

std::string StandInService::ServiceRoot() const {
  return "http://127.0.0.1:" + std::to_string(state_->servicePort) + "/";
}

std::string StandInService::CaptchaUrl() const {
  // Ends at "rnd=" so the caller appends the value.
  return "http://127.0.0.1:" + std::to_string(state_->captchaPort) + "/?m=tool&act=caption&rnd=";
}

std::array<std::string, 2> StandInService::MailDomains() const { return state_->options.mailDomains; }

std::string StandInService::ActiveMailbox() const {
  std::lock_guard lock(state_->mutex);
  return state_->active;
}

// An empty mailbox means the active one; with none active it adds nothing and returns "". An
// unknown name creates that box.
std::string StandInService::AddMail(const std::string& mailbox, Mail mail) {
  std::lock_guard lock(state_->mutex);
  const std::string name = mailbox.empty() ? state_->active : mailbox;
  if (name.empty()) return {};
  return state_->Add(state_->BoxNamed(name), std::move(mail));
}

std::vector<std::string> StandInService::AddSampleMails(const std::string& mailbox) {
  std::lock_guard lock(state_->mutex);
  const std::string name = mailbox.empty() ? state_->active : mailbox;
  if (name.empty()) return {};
  return state_->AddSamples(state_->BoxNamed(name));
}

// Example, count 3 on a box holding old mails: stamped issues 0, 1, 2, reversed 2, 1, 0, then the
// old mails appended, giving the order three Adds would leave.
void StandInService::AddGeneratedMails(const std::string& mailbox, std::size_t count) {
  std::lock_guard lock(state_->mutex);
  Box& box = state_->BoxNamed(mailbox.empty() ? state_->active : mailbox);
  // As many Adds would leave them, the last on top, without moving the list
  // once per mail.
  std::vector<Mail> generated;
  generated.reserve(count + box.mails.size());
  for (std::size_t i = 0; i < count; ++i) {
    Mail m;
    m.from = "newsletter" + std::to_string(i % 37) + "@list.example";
    m.subject = "Issue " + std::to_string(i) + " [weekly] {digest}";
    m.content = "<p>Issue " + std::to_string(i) + "</p>";
    generated.push_back(state_->Stamped(box, std::move(m)));
  }
  std::reverse(generated.begin(), generated.end());
  std::move(box.mails.begin(), box.mails.end(), std::back_inserter(generated));
  box.mails = std::move(generated);
}

// Gives a default time_point when no answer of that type has been sent.
std::chrono::steady_clock::time_point StandInService::AnswerSent(std::string_view type) const {
  std::lock_guard lock(state_->mutex);
  const auto it = state_->answerSent.find(type);
  return it == state_->answerSent.end() ? std::chrono::steady_clock::time_point{} : it->second;
}

// The serial doubles as the kind, so successive deliveries cycle through the templates: serial 5
// gives kind 0.
std::string StandInService::DeliverNewMail() {
  std::lock_guard lock(state_->mutex);
  State& s = *state_;
  if (s.active.empty()) return {};
  const int serial = ++s.delivered;
  return s.Add(s.BoxNamed(s.active), s.SampleMail(serial, serial));
}

std::string StandInService::DeliverMail(int kind) {
  std::lock_guard lock(state_->mutex);
  State& s = *state_;
  if (s.active.empty()) return {};
  return s.Add(s.BoxNamed(s.active), s.SampleMail(kind, ++s.delivered));
}

// Stores the text as given; an unknown name creates that box and makes it active.
void StandInService::SetExpireTime(const std::string& mailbox, const std::string& text) {
  std::lock_guard lock(state_->mutex);
  state_->BoxNamed(mailbox.empty() ? state_->active : mailbox).expireTime = text;
}

// Reads the map directly, so it neither creates a box nor changes the active one; an unknown name
// gives an empty list.
std::vector<Mail> StandInService::Mails(const std::string& mailbox) const {
  std::lock_guard lock(state_->mutex);
  auto it = state_->boxes.find(mailbox);
  return it == state_->boxes.end() ? std::vector<Mail>{} : it->second.mails;
}

// Applies to requests that look up their failure after this call; Failure::None acts as no entry.
void StandInService::SetFailure(std::string_view kind, Failure failure) {
  std::lock_guard lock(state_->mutex);
  state_->failures[std::string(kind)] = failure;
}

void StandInService::SetStallSeconds(int seconds) {
  std::lock_guard lock(state_->mutex);
  state_->stallSeconds = seconds;
}

int StandInService::StalledCount() const {
  std::lock_guard lock(state_->mutex);
  return state_->stalled;
}

// Frees only handlers already parked; one that stalls afterwards waits again.
void StandInService::ReleaseStalled() {
  {
    std::lock_guard lock(state_->mutex);
    ++state_->releases;
  }
  state_->wake.notify_all();
}

std::vector<RecordedRequest> StandInService::Requests() const {
  std::lock_guard lock(state_->mutex);
  return state_->requests;
}

void StandInService::ClearRequests() {
  std::lock_guard lock(state_->mutex);
  state_->requests.clear();
}

std::vector<SentReply> StandInService::Replies() const {
  std::lock_guard lock(state_->mutex);
  return state_->replies;
}

// The digits of the newest image, even if a reply has already used them.
std::string StandInService::LastCaptchaText() const {
  std::lock_guard lock(state_->mutex);
  return state_->lastCaptcha;
}

std::string StandInService::ReplyLinkFor(const std::string& mid) const {
  std::lock_guard lock(state_->mutex);
  return state_->LinkFor(mid);
}

}  // namespace mailvane::standin
