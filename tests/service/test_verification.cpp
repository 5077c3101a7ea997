/*
 * Checks the verification-code and verification-link finders against a corpus and against tables
 * of written cases. Code and Link convert each UTF-8 case to local text, call FindVerificationCode
 * or FindVerificationLink, and convert the answer back, so every expectation compares UTF-8 with
 * UTF-8. The corpus test reads each .eml file under MAILVANE_VERIFICATION_CORPUS into a CorpusMail
 * and requires exactly its expected code and link. It also prints precision and recall through two
 * Tally objects. The table tests cover written forms, HTML, traps that must give nothing, other
 * languages, links to follow or refuse, and large or malformed input.
 */
#include "service/Verification.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "text/CodePage.h"

namespace mailvane {
namespace {

// The detector takes and gives local text; the cases are written in UTF-8.
std::string Code(const std::string& subject, const std::string& content) {
  // Both inputs are converted before the call and the answer after it, so the finder only ever
  // sees local bytes while the literal in each case stays UTF-8.
  return LocalToUtf8(FindVerificationCode(Utf8ToLocal(subject), Utf8ToLocal(content)));
}

// Same round trip as Code, for the link finder.
std::string Link(const std::string& subject, const std::string& content) {
  return LocalToUtf8(FindVerificationLink(Utf8ToLocal(subject), Utf8ToLocal(content)));
}

// One mail of the corpus: a header block (Subject, Expect-Code,
// Expect-Link), a blank line, then the content, all UTF-8.
struct CorpusMail {
  // Only the file name, kept to label a failing expectation.
  std::string file;
  std::string subject;
  // Empty when the file has no Expect-Code header, which means the mail must give no code at all.
  std::string code;
  // Empty when the file has no Expect-Link header, which means the mail must give no link.
  std::string link;
  std::string content;
};

// The file is read whole in binary mode, so a "\r" survives to be stripped line by line and the
// content keeps its bytes untouched.
CorpusMail ReadCorpusMail(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream whole;
  whole << in.rdbuf();
  const std::string text = whole.str();
  CorpusMail mail;
  mail.file = path.filename().string();
  size_t at = 0;
  // The header ends at the first empty line. For "Subject: Hi\r\n\r\nBody" the loop reads
  // "Subject: Hi", then an empty line that breaks, leaving at on "Body".
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(at, end - at);
    // When the last line has no newline, at becomes text.size() + 1; the bound check when taking
    // the content covers that.
    at = end + 1;
    // Removing the "\r" before the empty test lets a CRLF blank line end the header just as a bare
    // LF one does.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) break;
    const size_t colon = line.find(':');
    // A header line without a colon is skipped rather than ending the header.
    if (colon == std::string::npos) continue;
    std::string value = line.substr(colon + 1);
    // Only leading spaces go; tabs and trailing spaces stay. For "Expect-Code:   482913" the value
    // becomes "482913". An all-space value gives npos, and erase(0, npos) leaves it empty.
    value.erase(0, value.find_first_not_of(' '));
    const std::string name = line.substr(0, colon);
    // Names are matched exactly and case-sensitively; an unknown name is ignored, and a repeated
    // name keeps its last value.
    if (name == "Subject") mail.subject = value;
    else if (name == "Expect-Code") mail.code = value;
    else if (name == "Expect-Link") mail.link = value;
  }
  // Everything after the blank line is content. A file with no blank line gets empty content.
  mail.content = at < text.size() ? text.substr(at) : "";
  return mail;
}

// Directory order is unspecified, so the paths are sorted to give the same mail order, and the
// same printout, on every run.
std::vector<CorpusMail> ReadCorpus() {
  std::vector<std::filesystem::path> paths;
  // Only regular files whose extension is exactly ".eml" are read; the comparison is
  // case-sensitive.
  for (const auto& entry : std::filesystem::directory_iterator(MAILVANE_VERIFICATION_CORPUS))
    if (entry.is_regular_file() && entry.path().extension() == ".eml")
      paths.push_back(entry.path());
  std::sort(paths.begin(), paths.end());
  std::vector<CorpusMail> mails;
  for (const auto& path : paths) mails.push_back(ReadCorpusMail(path));
  return mails;
}

// Precision and recall of one finder over the corpus.
struct Tally {
  int expected = 0;  // mails that hold one
  int given = 0;     // mails for which the finder gave one
  int right = 0;     // given and equal to the expected one
  // An empty string means none. A right answer needs a non-empty given value equal to the expected
  // one, so giving nothing where nothing is expected adds nothing to any count. For expected
  // "482913" and given "": expected +1, given +0, right +0.
  void Add(const std::string& expected_, const std::string& given_) {
    expected += !expected_.empty();
    given += !given_.empty();
    right += !given_.empty() && given_ == expected_;
  }
  // With nothing given there is no wrong answer, so precision is 1.0. For given 4 and right 3 it
  // is 0.75.
  double Precision() const { return given == 0 ? 1.0 : static_cast<double>(right) / given; }
  // With nothing expected, recall is 1.0. For expected 5 and right 3 it is 0.6.
  double Recall() const { return expected == 0 ? 1.0 : static_cast<double>(right) / expected; }
};

// The corpus is the contract: every mail gives exactly its expected code and link.
TEST(VerificationCorpus, EveryMailGivesItsCodeAndItsLink) {
  const std::vector<CorpusMail> mails = ReadCorpus();
  // ASSERT ends the test here, so an empty or missing directory cannot pass with zero checks.
  ASSERT_FALSE(mails.empty()) << "no corpus at " << MAILVANE_VERIFICATION_CORPUS;
  Tally codes, links;
  for (const CorpusMail& mail : mails) {
    const std::string code = Code(mail.subject, mail.content);
    const std::string link = Link(mail.subject, mail.content);
    // The tallies only feed the printout below; pass or fail is decided by the EXPECT_EQ lines.
    codes.Add(mail.code, code);
    links.Add(mail.link, link);
    // The file name is streamed into the message, so each failure names its mail.
    EXPECT_EQ(code, mail.code) << mail.file;
    EXPECT_EQ(link, mail.link) << mail.file;
  }
  // %zu matches the size_t that size() returns.
  std::printf("corpus: %zu mails\n", mails.size());
  std::printf("code: %d expected, %d given, %d right: precision %.1f%%, recall %.1f%%\n",
              codes.expected, codes.given, codes.right, 100 * codes.Precision(),
              100 * codes.Recall());
  std::printf("link: %d expected, %d given, %d right: precision %.1f%%, recall %.1f%%\n",
              links.expected, links.given, links.right, 100 * links.Precision(),
              100 * links.Recall());
}

// An empty code string means the finder must return nothing for that case.
struct CodeCase {
  const char* name;
  const char* subject;
  const char* content;
  const char* code;
};

// EXPECT rather than ASSERT lets every case run and report, each labelled by its name.
void ExpectCodes(const std::vector<CodeCase>& cases) {
  for (const CodeCase& c : cases) EXPECT_EQ(Code(c.subject, c.content), c.code) << c.name;
}

// A code written with full-width digits, spaces, single-digit groups or one digit per line must
// come back in its typed form, with the gaps joined. A hyphen stays only after a letter prefix or
// between two digit halves. A code standing alone counts only right after a code phrase or the
// subject.
TEST(VerificationCode, WrittenFormsAreTypedForms) {
  ExpectCodes({
      {"plain digits", "", "Your verification code is 482913.", "482913"},
      {"full-width digits", "", "您的验证码：４８２９１３", "482913"},
      {"full-width colon and space", "", "验证码：　482913", "482913"},
      {"groups of three", "", "Your verification code: 482 913", "482913"},
      {"single digits", "", "Your verification code: 4 8 2 9 1 3", "482913"},
      {"digits on lines of their own", "", "Verification code:\n4\n8\n2\n9", "4829"},
      {"letter prefix keeps its hyphen", "", "G-482913 is your verification code.", "G-482913"},
      {"digit halves keep their hyphen", "", "Your one-time code: 482-913", "482-913"},
      {"capitals and digits", "", "Your verification code is K7Q2XP", "K7Q2XP"},
      {"four digits", "", "Your login PIN: 4829", "4829"},
      {"eight digits", "", "Your security code: 48291357", "48291357"},
      {"code after the number", "", "482913 is your Example login code", "482913"},
      {"in the subject", "Your code is 482913", "Welcome back! Sign in with the code in the subject.",
       "482913"},
      {"Chinese subject", "【示例】验证码 482913", "欢迎使用示例服务。", "482913"},
      {"code alone, right before it", "Your code is 482913", "", "482913"},
      {"code alone, far from it", "", "Your code for the spring event, valid all week: 482913", ""},
      {"subject and content agree", "验证码 482913", "您的验证码是 482913，请勿泄露。", "482913"},
      {"dash box between digit boxes", "",
       "<p>Confirmation code:</p><table><tr><td>4</td><td>8</td><td>2</td><td>&ndash;</td>"
       "<td>9</td><td>1</td><td>3</td></tr></table>",
       "482913"},
      {"sentence naming it under it", "",
       "<p>Confirm your sign-in</p><p>284116</p><p>Enter this verification code in the app.</p>",
       "284116"},
      {"letters under \"code\" in a sign-in mail", "",
       "<p>Here is the code to sign in:</p><p>R7KQ2W</p><p>It expires in 10 minutes.</p>",
       "R7KQ2W"},
  });
}

// HTML is judged by its visible text. Inline tags and table cells are joined, entities are
// decoded, and numbers inside styles, attributes, comments, scripts or the head are never
// candidates.
TEST(VerificationCode, HtmlIsReadAsItIsSeen) {
  ExpectCodes({
      {"split across inline tags", "", "<p>Your verification code:</p><p><b>48</b><b>29</b>13</p>",
       "482913"},
      {"one digit per cell", "",
       "<p>验证码</p><table><tr><td>4</td><td>8</td><td>2</td><td>9</td><td>1</td><td>3</td>"
       "</tr></table>",
       "482913"},
      {"entities", "", "<p>Your&nbsp;verification&nbsp;code:&nbsp;&#52;&#56;&#x32;913</p>",
       "482913"},
      {"style numbers are not text", "",
       "<style>.c{color:#482913;width:600px}</style><p style=\"margin:0 0 482913px\">Your "
       "verification code is</p><div>775201</div>",
       "775201"},
      {"comments are not text", "",
       "<p>Verification code: <!-- 111111 -->775201</p>", "775201"},
      {"script is not text", "", "<script>var code = 123456;</script><p>Hello</p>", ""},
      {"head is not text", "",
       "<html><head><title>Your code 123456</title></head><body><p>Hi</p></body></html>", ""},
  });
}

// Each case holds a number that context rules out as a code, such as an order number, price, date,
// phone, URL, promotion, lowercase letters or an expired code. Such a case must give "", except
// where a real code stands beside the trap. A subject and content naming different codes also give
// "".
TEST(VerificationCode, TrapsAreNoCodes) {
  ExpectCodes({
      {"no code word", "", "Your number is 482913.", ""},
      {"order number", "", "Order number: 48291357. Thank you for your purchase.", ""},
      {"order number beside a code", "",
       "Your verification code is 482913. Order number: 77520133.", "482913"},
      {"order number before the code", "", "订单号：20240501 请输入验证码 482913 完成支付", "482913"},
      {"price", "", "Verification code fee: $4829", ""},
      {"yuan", "", "验证码服务费 4829元", ""},
      {"date", "", "Your verification code was sent on 2024-05-01.", ""},
      {"time", "", "Your verification code expires at 10:30:00", ""},
      {"year", "", "Verification code: (c) 2024", ""},
      {"phone number", "", "Verification code help line: 400-820-8820", ""},
      {"phone number after phone", "", "收不到验证码？请致电 95588", ""},
      {"masked phone", "", "验证码已发送至 138****8000", ""},
      {"card ending", "", "A security code was sent for the card ending in 4821", ""},
      {"postal code", "", "Zip code 94043", ""},
      {"colour", "", "Security code colour #FF0000 and 0xFF00AA", ""},
      {"version", "", "Verification code v1.2.3 build 4829", ""},
      {"number in a URL", "", "Verify: https://example.com/verify?code=482913", ""},
      {"promotion", "", "Use code SAVE20 for 20% off your next order", ""},
      {"meeting passcode", "", "Join Zoom Meeting\nMeeting ID: 845 2931 0042\nPasscode: 482913",
       ""},
      {"lowercase letters", "", "Your verification code is ab12cd", ""},
      {"subject and content disagree", "Your code is 482913", "Your verification code: 775201",
       ""},
      {"year after a month", "",
       "Never share your verification code.\nSince January 2025 we have blocked 4,812 scams.", ""},
      {"order confirmation code", "", "Your order confirmation code: 77312048", ""},
      {"number with a promotion after it", "Sign in to see your rewards",
       "Use code 482913 at checkout for a free gift.", ""},
      {"letters with a promotion around them", "",
       "Your account is ready. Here is your welcome code:\nWELC0M10\n"
       "Enjoy 10% off your first order.",
       ""},
      {"number above a warning", "",
       "Two-step verification is on.\nChange reference\n551208\n"
       "Never share your verification code.",
       ""},
      {"subject saying the code expired", "Your verification code has expired",
       "Your verification code 482913 expired at 10:30.", ""},
  });
}

// Code words in other languages must be recognised. Tracking and order numbers in those languages
// must still give nothing, including cases where letters are written differently.
TEST(VerificationCode, MoreLanguages) {
  ExpectCodes({
      {"Turkish", "", "Doğrulama kodunuz: 748205", "748205"},
      {"Vietnamese", "", "Mã xác thực của bạn là: 615274", "615274"},
      {"Indonesian", "", "Kode verifikasi kamu adalah 804417", "804417"},
      {"German bank", "", "Ihre TAN lautet: 728391", "728391"},
      {"Spanish bank", "", "Ingresa la siguiente clave de verificación: 593012", "593012"},
      {"Turkish tracking", "", "Hesabınız üzerinden takip edin. Kargo takip kodunuz: 73120488", ""},
      {"Italian order", "", "Accedi al tuo account. Codice ordine: 482913", ""},
      {"Portuguese tracking", "", "Acompanhe na sua conta. Código de rastreamento: 48291357", ""},
      {"Vietnamese order, its first letter held as ?", "",
       "Mã xác thực đã được gửi. Đơn hàng: 48291357", ""},
      {"year after a month held with ?", "",
       "Nunca compartilhe seu código de verificação.\nDesde março de 2025 bloqueamos 4.812 golpes.",
       ""},
  });
}

// An empty link string means the finder must return nothing for that case.
struct LinkCase {
  const char* name;
  const char* subject;
  const char* content;
  const char* link;
};

// As in ExpectCodes, every case runs and a failure is labelled by its name.
void ExpectLinks(const std::vector<LinkCase>& cases) {
  for (const LinkCase& c : cases) EXPECT_EQ(Link(c.subject, c.content), c.link) << c.name;
}

// The expected link is the one to follow, in its normalised form. "&amp;" in an href becomes "&",
// a trailing period after a plain-text URL is dropped, and an upper-case scheme comes back
// lower-case. The same URL given twice counts as one link.
TEST(VerificationLink, TheLinkToFollow) {
  ExpectLinks({
      {"button", "", "<p>Please confirm your address.</p><a href=\"https://example.com/c?t=8f3a2b\">Confirm email</a>",
       "https://example.com/c?t=8f3a2b"},
      {"entities decoded", "",
       "<a href=\"https://example.com/verify?u=1&amp;t=Zq81x\">Verify</a>",
       "https://example.com/verify?u=1&t=Zq81x"},
      {"click here after the reason", "",
       "<p>To reset your password, <a href='https://example.com/r/abc123'>click here</a>.</p>",
       "https://example.com/r/abc123"},
      {"plain text under its reason", "",
       "Click the link below to verify your email address:\nhttps://example.com/verify?t=abc123.\n",
       "https://example.com/verify?t=abc123"},
      {"Chinese", "", "<p>请点击下面的链接激活您的账号：</p><a href=\"https://example.cn/act?k=9a8b7c\">激活账号</a>",
       "https://example.cn/act?k=9a8b7c"},
      {"scheme in capitals", "", "<a href=\"HTTPS://example.com/verify?t=8f3a2b\">Verify</a>",
       "https://example.com/verify?t=8f3a2b"},
      {"Turkish button", "",
       "<a href=\"https://example.com.tr/dogrula?t=8f3a2b\">E-posta adresimi doğrula</a>",
       "https://example.com.tr/dogrula?t=8f3a2b"},
      {"Turkish button written in entities", "",
       "<a href=\"https://example.com.tr/dogrula?t=8f3a2b\">E-posta adresimi do&#287;rula</a>",
       "https://example.com.tr/dogrula?t=8f3a2b"},
      {"Vietnamese button, its first letter held as ?", "",
       "<a href=\"https://example.vn/dang-nhap?t=8f3a2b\">Đăng nhập</a>",
       "https://example.vn/dang-nhap?t=8f3a2b"},
      {"log me in", "",
       "<p>Click the button below to sign in.</p>"
       "<a href=\"https://t.example.net/ls/click?upn=8f3a2b9c\">Log me in</a>",
       "https://t.example.net/ls/click?upn=8f3a2b9c"},
      {"button and the same URL written out", "",
       "<a href=\"https://example.com/v?t=8f3a2b\">Verify</a><p>Or paste this link: "
       "<a href=\"https://example.com/v?t=8f3a2b\">https://example.com/v?t=8f3a2b</a></p>",
       "https://example.com/v?t=8f3a2b"},
  });
}

// Each case must give "": schemes other than http, unsubscribe, social, app-store and help
// targets, a bare front page, a sale page, and a login link without a token. Two different links
// with equal claims, or a subject saying the link expired, also give "".
TEST(VerificationLink, LinksThatAreNeverTheOne) {
  ExpectLinks({
      {"unsubscribe", "", "<a href=\"https://example.com/unsubscribe?u=8f3a2b&confirm=1\">Confirm unsubscribe</a>", ""},
      {"mailto", "", "<a href=\"mailto:verify@example.com\">Verify</a>", ""},
      {"javascript", "", "<a href=\"javascript:verify()\">Verify</a>", ""},
      {"data", "", "<a href=\"data:text/html,verify\">Verify</a>", ""},
      {"social", "", "<a href=\"https://twitter.com/example/confirm?t=8f3a2b\">Confirm</a>", ""},
      {"app store", "", "<a href=\"https://apps.apple.com/app/verify/id1234567\">Verify in the app</a>", ""},
      {"help", "", "<p>Need to verify? </p><a href=\"https://example.com/help/verify?t=8f3a2b\">Help</a>", ""},
      {"front page logo", "", "<a href=\"https://example.com/\"><img alt=\"Verify\"></a>", ""},
      {"two equal claims", "",
       "<a href=\"https://example.com/verify?a=8f3a2b\">Verify</a> <a href=\"https://example.com/verify?b=8f3a2b\">Verify</a>",
       ""},
      {"newsletter", "", "<p>Our spring sale</p><a href=\"https://shop.example.com/sale\">Shop now</a>", ""},
      {"menu link without a token", "", "<a href=\"https://shop.example.com/account/login\">Sign in</a>", ""},
      {"subject saying the link expired", "Your sign-in link has expired",
       "<a href=\"https://example.com/signin?email=a%40example.com\">Go to sign-in page</a>", ""},
  });
}

// Raw bytes go straight to the finders without conversion. The test only requires that each call
// returns, with a code of at most 9 bytes and a link that is either empty or begins with "http".
TEST(VerificationHostile, AnyInputSimplyReturns) {
  // 5 << 20 is 5,242,880 bytes.
  const std::string bigDigits(5 << 20, '7');
  const std::string bigOpen(5 << 20, '<');
  std::string nested;
  // 200000 repeats of opening tags that are never closed.
  for (int i = 0; i < 200000; ++i) nested += "<div><span><a href=\"https://e.com/verify\">";
  std::string repeated;
  while (repeated.size() < (5 << 20)) repeated += "code 4829. <b>Verify</b> &#x31;&amp; ";
  std::string presented;  // codes under "code", above their sentence, years, dash boxes
  while (presented.size() < (5 << 20))
    presented += "Here is the code to sign in:\nR7KQ2W\n284116\nEnter this verification code "
                 "since May 2025 4 8 2 - 9 1 3 <a href=\"https://e.com/v?t=8f3a2b\">doğrula</a>\n";
  std::string invalid;
  // 37 and 128 share no factor, so (i * 37) % 128 visits every value from 0 to 127. Every byte
  // lands in 0x80 to 0xFF: i = 0 gives 0x80, i = 1 gives 0xA5.
  for (int i = 0; i < 1 << 20; ++i) invalid += static_cast<char>(0x80 + (i * 37) % 128);
  // The four-byte literal is built with an explicit length so its embedded NUL is kept. The later
  // entries open a comment, a style, an href, a numeric entity or head tags that never close
  // before megabytes of input.
  const std::string inputs[] = {
      bigDigits, bigOpen, nested, repeated, presented, invalid,
      std::string("\x81\xFF\x00\xFE", 4), "<!-- never closed " + bigDigits,
      "<style>" + bigDigits, "<a href=\"" + bigOpen, "&#" + bigDigits, "<head><head><head>" + bigOpen};
  for (const std::string& input : inputs) {
    const std::string code = FindVerificationCode(input, input);
    const std::string link = FindVerificationLink(input, input);
    EXPECT_LE(code.size(), 9u);
    EXPECT_TRUE(link.empty() || link.starts_with("http")) << link.substr(0, 40);
  }
}

}  // namespace
}  // namespace mailvane
