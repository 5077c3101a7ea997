// The window's language: English under any locale but Chinese, C and POSIX,
// the Chinese source texts under those; what goes to the service and into
// config.ini never changes.
#include <QAbstractButton>
#include <QAction>
#include <QCoreApplication>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QSet>
#include <QTreeView>
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <optional>

#include "app/FailureText.h"
#include "app/MailListModel.h"
#include "app/ReaderCodeBar.h"
#include "app/Translation.h"
#include "app/WindowBackend.h"
#include "tests/service/WindowDriver.h"
#include "text/CodePage.h"

namespace mailvane {
namespace {

// The three variables in the order the first test below shows MessagesLocale reading them: the
// first one that is set and not empty wins. LocaleVariables pairs its arguments with these by
// position.
constexpr const char* kLocaleVariables[] = {"LC_ALL", "LC_MESSAGES", "LANG"};

// Sets the three locale variables (nullptr: unset) and puts back what they
// were when it goes.
class LocaleVariables {
 public:
  // Each current value is saved before it is overwritten, so the destructor can put it back even
  // when several instances are nested, as in LocaleWindowTest::TearDown.
  LocaleVariables(const char* lcAll, const char* lcMessages, const char* lang) {
    const char* wanted[] = {lcAll, lcMessages, lang};
    for (int i = 0; i < 3; ++i) {
      // A variable set to an empty string is saved as a present empty value, so it comes back set
      // but empty, not unset.
      if (const char* was = std::getenv(kLocaleVariables[i])) saved_[i] = was;
      Set(kLocaleVariables[i], wanted[i]);
    }
  }
  // A variable that was unset at construction, an empty optional, is unset again rather than set
  // to an empty string.
  ~LocaleVariables() {
    for (int i = 0; i < 3; ++i) Set(kLocaleVariables[i], saved_[i] ? saved_[i]->c_str() : nullptr);
  }

 private:
  // The 1 lets setenv replace an existing value; a nullptr value removes the variable instead.
  static void Set(const char* variable, const char* value) {
    if (value) setenv(variable, value, 1);
    else unsetenv(variable);
  }
  std::optional<std::string> saved_[3];
};

// LC_ALL wins even when it names a locale other than LANG's, empty values are skipped like unset
// ones, and with nothing set the result is an empty string.
TEST(MessagesLocaleTest, FirstSetVariableInPosixOrder) {
  struct Case {
    const char* lcAll;
    const char* lcMessages;
    const char* lang;
    const char* expected;
  };
  const Case cases[] = {
      {"de_DE.UTF-8", "zh_CN.UTF-8", "C", "de_DE.UTF-8"},
      {nullptr, "zh_CN.UTF-8", "en_US.UTF-8", "zh_CN.UTF-8"},
      {"", "", "en_US.UTF-8", "en_US.UTF-8"},  // empty counts as unset
      {nullptr, nullptr, "C.UTF-8", "C.UTF-8"},
      {nullptr, nullptr, nullptr, ""},
  };
  // The LocaleVariables of each case restores the environment at the end of its iteration, so no
  // case sees the values of the one before.
  for (const Case& c : cases) {
    LocaleVariables locale(c.lcAll, c.lcMessages, c.lang);
    EXPECT_EQ(MessagesLocale(), c.expected) << c.expected;
  }
}

// Any "zh" locale keeps the source texts whatever its codeset, as do "C" with or without a
// codeset, "POSIX" and an empty locale; "zu_ZA" checks that another language starting with z does
// not.
TEST(KeepsSourceTextsTest, ChineseCAndPosixKeepThem) {
  const std::pair<const char*, bool> cases[] = {
      {"zh_CN.UTF-8", true}, {"zh_TW.Big5", true},  {"zh", true},           {"zh_CN.GB18030", true},
      {"C", true},           {"C.UTF-8", true},     {"C.utf8", true},       {"POSIX", true},
      {"", true},            {"en_US.UTF-8", false}, {"en_GB", false},      {"en", false},
      {"de_DE.UTF-8", false}, {"ja_JP.UTF-8", false}, {"fr_FR@euro", false}, {"zu_ZA.UTF-8", false},
  };
  for (const auto& [locale, keeps] : cases) EXPECT_EQ(KeepsSourceTexts(locale), keeps) << locale;
}

bool HasChinese(const QString& text) {
  // Any code unit from U+3000 up counts: CJK punctuation such as the full-width colon, ideographs,
  // and also surrogate halves, so an emoji would count too.
  return std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() >= 0x3000; });
}

// Controls whose text is mail data, shown as it stands in any language.
const QSet<QString> kMailData = {QString::fromUtf8("标签_发件人"), QString::fromUtf8("标签_收件人"),
                                 QString::fromUtf8("标签_收到时间"), QString::fromUtf8("分组框1"),
                                 QStringLiteral("readerCodeLabel")};

// Every caption, menu text, tooltip and column title of the window, as
// (where, text).
std::vector<std::pair<QString, QString>> Captions(QWidget* window) {
  std::vector<std::pair<QString, QString>> found;
  // Empty texts are skipped, so a control without a tooltip adds only its caption. Entries are
  // keyed by objectName, so one control can add several, its text before its tooltip.
  auto add = [&](const QObject* from, const QString& text) {
    if (!text.isEmpty()) found.emplace_back(from->objectName(), text);
  };
  for (QWidget* widget : window->findChildren<QWidget*>()) {
    // These controls show mail content, which is never translated, so they would fail the
    // no-Chinese check under English.
    if (kMailData.contains(widget->objectName())) continue;
    if (auto* label = qobject_cast<QLabel*>(widget)) add(label, label->text());
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) add(button, button->text());
    if (auto* group = qobject_cast<QGroupBox*>(widget)) add(group, group->title());
    if (auto* menu = qobject_cast<QMenu*>(widget)) add(menu, menu->title());
    add(widget, widget->toolTip());
  }
  for (QAction* action : window->findChildren<QAction*>()) {
    add(action, action->text());
    add(action, action->toolTip());
  }
  // The static_cast relies on the list view named 超级列表框1 holding a MailListModel.
  const MailListModel* list = static_cast<const MailListModel*>(
      window->findChild<QTreeView*>(U("超级列表框1"))->model());
  // Column titles get the keys "column 0" to "column N", which the entries of kCaptions name.
  for (int column = 0; column < MailListModel::kColumns; ++column)
    found.emplace_back(QStringLiteral("column %1").arg(column),
                       list->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString());
  return found;
}

struct Caption {
  const char* control;  // objectName, or "column N"
  const char* chinese;
  const char* english;
};

// CaptionsFollowTheLocale takes the first entry found for each name, so a control's text, added
// before its tooltip, is what these rows are compared with.
const Caption kCaptions[] = {
    {"按钮4", "复制邮箱", "Copy address"},
    {"按钮1", "更换邮箱", "New address"},
    {"按钮2", "刷新邮箱", "Refresh"},
    {"选择框1", "自动刷新邮箱", "Auto refresh"},
    {"标签2", "发件人：", "From:"},
    {"标签3", "收件人：", "To:"},
    {"标签4", "收到时间：", "Date:"},
    {"选择框2", "HTML读取", "HTML"},
    {"按钮3", "回复", "Reply"},
    {"标签9", "验证码：", "Code:"},
    {"分组框2", "发送邮件", "Send mail"},
    {"标签6", "发件人：", "From:"},
    {"标签5", "收件人：", "To:"},
    {"标签7", "标  题：", "Subject:"},
    {"标签8", "验证码：", "Code:"},
    {"按钮5", "发送", "Send"},
    {"菜单", "菜单", "Menu"},
    {"查看邮件", "查看邮件", "Open mail"},
    {"删除邮件", "删除邮件", "Delete mail"},
    {"复制验证码", "复制验证码", "Copy code"},
    {"copyCodeButton", "复制验证码", "Copy code"},
    {"openLinkButton", "打开链接", "Open link"},
    {"column 0", "序号", "#"},
    {"column 1", "接受的邮箱", "To"},
    {"column 2", "邮件接收的时间", "Received"},
    {"column 3", "发送的邮箱地址", "From"},
    {"column 4", "MID", "MID"},
};

// The window against the stand-in service with the translation of LANG
// installed for it, and the texts as they are written again afterwards.
class LocaleWindowTest : public WindowTest {
 protected:
  // Only LANG is set, so MessagesLocale yields lang. locale_ is built in the constructor, before
  // SetUp installs the translation that reads it.
  explicit LocaleWindowTest(const char* lang) : locale_(nullptr, nullptr, lang) {}

  // The translation goes in before WindowTest::SetUp builds the window, so every text is
  // translated from the start.
  void SetUp() override {
    InstallTranslation(*QCoreApplication::instance());
    WindowTest::SetUp();
  }
  void TearDown() override {
    WindowTest::TearDown();
    // The other tests of this program see the texts as they are written.
    LocaleVariables c("C", nullptr, nullptr);
    InstallTranslation(*QCoreApplication::instance());
  }

 private:
  LocaleVariables locale_;
};

// The window under one locale: a mailbox with mails, the first one open in
// the reader.
class TranslatedWindowTest : public LocaleWindowTest,
                             public testing::WithParamInterface<const char*> {
 protected:
  TranslatedWindowTest() : LocaleWindowTest(GetParam()) {}

  // English wherever the locale does not keep the source texts: "de_DE.UTF-8" expects English,
  // "C.UTF-8" and "C" expect Chinese.
  bool English() const { return !KeepsSourceTexts(GetParam()); }
  QString Expected(const char* chinese, const char* english) const {
    return U(English() ? english : chinese);
  }

  // The window with its mails, the reader open and the history menu built.
  void OpenWithReader() {
    OpenWindowWithMails();
    OpenMail(0);
    QMenu* history = window_->findChild<QMenu*>(QStringLiteral("mailboxMenu"));
    ASSERT_NE(history, nullptr);
    // Emitting aboutToShow fills the history menu without opening it, so Captions can find its
    // entries.
    emit history->aboutToShow();
  }
};

TEST_P(TranslatedWindowTest, CaptionsFollowTheLocale) {
  OpenWithReader();
  const auto captions = Captions(window_.get());
  for (const Caption& expected : kCaptions) {
    const auto found = std::find_if(captions.begin(), captions.end(),
                                    [&](const auto& c) { return c.first == U(expected.control); });
    ASSERT_NE(found, captions.end()) << expected.control;
    EXPECT_EQ(found->second, Expected(expected.chinese, expected.english)) << expected.control;
  }
  OperationFailure failure;
  failure.kind = FailureKind::kNoConnection;
  EXPECT_EQ(OperationFailureText(Operation::kRefresh, failure),
            Expected("刷新失败：无法连接服务器", "Refresh failed: cannot reach the server"));
  // Under English the check covers every caption of the window, not only those listed in
  // kCaptions.
  if (English()) {
    for (const auto& [where, text] : captions)
      EXPECT_FALSE(HasChinese(text)) << where.toStdString() << ": " << text.toStdString();
  }
}

TEST_P(TranslatedWindowTest, TimeLabelsWrittenByTheServiceCarryTheirPrefix) {
  OpenWindowWithMails();
  const std::pair<const char*, QString> labels[] = {
      {"标签10", Expected("开始时间：", "Created: ")}, {"标签11", Expected("结束时间：", "Expires: ")}};
  for (const auto& [label, prefix] : labels) {
    const QString shown = Text(label);
    ASSERT_TRUE(shown.startsWith(prefix)) << shown.toStdString();
    // Then the time, as the service wrote it.
    EXPECT_GT(shown.size(), prefix.size() + 8) << shown.toStdString();
    EXPECT_FALSE(HasChinese(shown.mid(prefix.size()))) << shown.toStdString();
  }

  // Only the fixed prefix of these two labels is words of the window.
  auto& backend = *window_->backend();
  // Written from outside, another label's prefix in 标签10 and a time prefix in 标签2 stay exactly as
  // written: only each label's own prefix is translated.
  backend.WriteText("标签10", Utf8ToLocal("结束时间：x"));
  backend.WriteText("标签2", Utf8ToLocal("开始时间：y"));
  QCoreApplication::processEvents();
  EXPECT_EQ(Text("标签10"), U("结束时间：x"));
  EXPECT_EQ(Text("标签2"), U("开始时间：y"));
}

TEST_P(TranslatedWindowTest, ReplyKeepsItsSubjectPrefixAndTheServicesAnswer) {
  OpenWindowWithMails();
  OpenMail(0);
  // With the captcha box empty the reply is refused in the window with a notice, before anything
  // reaches the service.
  Click("按钮3");  // no captcha typed
  ASSERT_TRUE(WaitUntil([&] { return !Messages().empty(); }));
  EXPECT_EQ(Messages()[0], std::make_pair(Expected("请输入验证码！", "Please enter the captcha."),
                                          Expected("提示信息", "Notice")));
  CloseMessages();

  SetText("编辑框_验证码", QString::fromStdString(service_->LastCaptchaText()));
  Click("按钮3");
  ASSERT_TRUE(WaitForRequests("anonymous", 1));
  ASSERT_TRUE(WaitUntil([&] { return !Messages().empty(); }));
  // "回复：" as the service expects it, in any language.
  EXPECT_NE(RequestsOf("anonymous")[0].body.find("_s%3D%E5%9B%9E%E5%A4%8D%EF%BC%9A"),
            std::string::npos);
  // The service's answer is shown as it came, untranslated; only the box title follows the locale.
  EXPECT_EQ(Messages()[0].first, U(R"({"status":1,"info":"回复成功","data":[true]})"));
  EXPECT_EQ(Messages()[0].second, Expected("提示信息", "Notice"));
}

TEST_P(TranslatedWindowTest, FailedDeletionShowsItsFixedMessage) {
  OpenWindowWithMails();
  service_->SetFailure("delmail", standin::Failure::Refuse);
  SelectRow(0);
  Trigger("删除邮件");
  ASSERT_TRUE(WaitUntil([&] { return !Messages().empty(); }));
  EXPECT_EQ(Messages()[0], std::make_pair(Expected("错误提示", "Error"),
                                          Expected("邮件删除失败！", "Could not delete the mail.")));
}

TEST_P(TranslatedWindowTest, ConfigFileKeepsItsChineseNames) {
  OpenWindowWithMails();
  CloseWindow();
  QFile file(dir_.path() + QStringLiteral("/config.ini"));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const std::string saved = file.readAll().toStdString();
  // The names are written in the local code page whatever the locale, so the expected Chinese
  // names are converted with Utf8ToLocal before they are searched for in the raw bytes.
  EXPECT_NE(saved.find(Utf8ToLocal("[保存数据]")), std::string::npos) << saved;
  EXPECT_NE(saved.find(Utf8ToLocal("邮箱ID=") + mailbox_), std::string::npos) << saved;
  EXPECT_NE(saved.find(Utf8ToLocal("邮箱dz=")), std::string::npos) << saved;
}

INSTANTIATE_TEST_SUITE_P(Locales, TranslatedWindowTest,
                         testing::Values("en_US.UTF-8", "de_DE.UTF-8", "C.UTF-8", "C", "zh_CN.UTF-8"),
                         [](const testing::TestParamInfo<const char*>& info) {
                           // Test names allow only letters, digits and underscores, so
                           // "en_US.UTF-8" becomes "en_US_UTF_8" and "C.UTF-8" becomes "C_UTF_8".
                           std::string name = info.param;
                           for (char& c : name)
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           return name;
                         });

// The reader under English, saved for the docs (docs/reader-en.png).
class EnglishReaderTest : public LocaleWindowTest {
 protected:
  EnglishReaderTest() : LocaleWindowTest("en_US.UTF-8") {}
};

TEST_F(EnglishReaderTest, ReaderScreenshot) {
  OpenWindowWithMails();
  service_->DeliverMail(4);  // a confirmation link and a code
  Refresh(4);
  OpenMail(0);
  // The copy button appears once a code has been found in the open mail, so the screenshot shows
  // the code bar.
  ASSERT_TRUE(WaitUntil([&] { return window_->codeBar().copyButton()->isVisible(); }));
  // Give the HTML view a moment to paint; nothing is asserted on it.
  WaitUntil([] { return false; }, 1500);
  Screenshot("reader-en.png");
}

}  // namespace
}  // namespace mailvane
