// New mail that comes to the user: notifications on a real session bus, the
// list's unread rows and subjects, and the code and link one click away.
#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QTest>
#include <QToolButton>
#include <QUrl>

#include "app/DesktopNotifications.h"
#include "app/HtmlViewHost.h"
#include "app/MailListModel.h"
#include "app/MailboxMenu.h"
#include "app/ReaderCodeBar.h"
#include "app/WindowBackend.h"
#include "store/OptionsFile.h"
#include "tests/service/NotificationServer.h"
#include "tests/service/WindowDriver.h"
#include "web/WebAccess.h"

namespace mailvane {
namespace {

// The digits a sample mail's content shows in bold: its code.
QString CodeIn(const standin::Mail& mail) {
  // The code is the first run of exactly six digits inside <b> tags: content "Code <b>482913</b>"
  // gives "482913". With no match, captured(1) is an empty QString, which the first test's size
  // check of 6 would catch.
  const QRegularExpression bold(QStringLiteral("<b>([0-9]{6})</b>"));
  return bold.match(QString::fromStdString(mail.content)).captured(1);
}

// A linear search by mid. An unknown mid yields a default-constructed Mail, whose content holds no
// code, so CodeIn of it is empty.
standin::Mail MailWithMid(const std::vector<standin::Mail>& mails, const std::string& mid) {
  for (const auto& mail : mails)
    if (mail.mid == mid) return mail;
  return {};
}

// Records the links the program hands to the desktop browser.
class LinkRecorder : public QObject {
  Q_OBJECT
 public:
  // QDesktopServices::openUrl calls the named slot on this object for both web schemes instead of
  // starting a browser. The slot is named by string, which is why the class needs Q_OBJECT and the
  // moc include at the file's end.
  LinkRecorder() {
    QDesktopServices::setUrlHandler(QStringLiteral("https"), this, "Open");
    QDesktopServices::setUrlHandler(QStringLiteral("http"), this, "Open");
  }
  // Both handlers are removed, so no later openUrl reaches a destroyed recorder.
  ~LinkRecorder() override {
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
  }
  QList<QUrl> opened;
 public slots:
  void Open(const QUrl& url) { opened << url; }
};

class NewMailTest : public WindowTest {
 protected:
  // The notification server can only register once the private session bus exists, so the bus is
  // started first.
  void SetUp() override {
    WindowTest::SetUp();
    ASSERT_TRUE(StartPrivateSessionBus());
    server_ = std::make_unique<NotificationServer>();
    ASSERT_TRUE(server_->Register());
  }
  // The window goes down while the notification server still exists; the server is destroyed after
  // it.
  void TearDown() override {
    WindowTest::TearDown();
    server_.reset();
  }

  // This passes once at least count calls have arrived. Extra calls do not fail it, so the tests
  // check exact counts separately with size().
  bool WaitForNotifications(std::size_t count) {
    return WaitUntil([&] { return server_->calls().size() >= count; });
  }
  // Bold text in column 1 is how the list marks an unread row.
  bool Bold(int row) const {
    return window_->form().mailList->index(row, 1).data(Qt::FontRole).value<QFont>().bold();
  }
  QString Tooltip(int row) const {
    return window_->form().mailList->index(row, 2).data(Qt::ToolTipRole).toString();
  }

  std::unique_ptr<NotificationServer> server_;
};

TEST_F(NewMailTest, AVerificationMailArrivingDuringAutoRefreshGivesOneNotificationWithItsCode) {
  OpenWindowWithMails();
  // The wait gives the window time to notify; mails loaded with the window must produce no call.
  QTest::qWait(300);
  EXPECT_TRUE(server_->calls().empty()) << "mails there at the first sight are not new";

  // A 20 ms pause between automatic refreshes makes waiting for several refreshes quick.
  window_->setAutoRefreshSleepForTesting(std::chrono::milliseconds(20));
  Click("选择框1");
  ASSERT_TRUE(WaitForRequests("refresh", 3));
  // The mail is delivered only after three refreshes, so it arrives during automatic refreshing
  // rather than at first load.
  const std::string mid = service_->DeliverMail(3);  // a Chinese sign-up code
  const standin::Mail mail = MailWithMid(service_->Mails(mailbox_), mid);
  const QString code = CodeIn(mail);
  ASSERT_EQ(code.size(), 6);

  ASSERT_TRUE(WaitForNotifications(1));
  // Three further refreshes after the first notification show that a mail already notified is not
  // notified again. The click that follows ends the refreshing before the count is taken.
  const std::size_t refreshes = RequestsOf("refresh").size();
  ASSERT_TRUE(WaitForRequests("refresh", refreshes + 3));
  Click("选择框1");
  ASSERT_EQ(server_->calls().size(), 1u) << "one notification per new mail, not per refresh";
  const NotificationServer::Call call = server_->calls()[0];
  EXPECT_EQ(call.appName, "Mailvane");
  EXPECT_FALSE(call.icon.isEmpty());
  EXPECT_EQ(call.summary, U("嘉禾账号 <no-reply@jiahe.example>"));
  EXPECT_TRUE(call.body.contains(U("【嘉禾】注册验证码"))) << call.body.toStdString();
  EXPECT_TRUE(call.body.contains(code)) << call.body.toStdString();
  EXPECT_TRUE(call.actions.contains("default"));
  EXPECT_TRUE(call.actions.contains(U("复制验证码")));
  // The background read left the reader, the selection and html.htm alone.
  EXPECT_FALSE(Find<QGroupBox>("分组框1")->isVisible());
  EXPECT_EQ(window_->backend()->SelectedRow("超级列表框1"), -1);
  EXPECT_FALSE(QFile::exists(dir_.filePath("html.htm")));
  EXPECT_TRUE(ReplyLink.Get().empty());

  QGuiApplication::clipboard()->clear();
  // The actions list holds both the key "default" and the copy label, so the test checks the label
  // and invokes the action by its key "copy-code".
  server_->InvokeAction(call.id, "copy-code");
  ASSERT_TRUE(WaitUntil([&] { return QGuiApplication::clipboard()->text() == code; }));

  // "default" opens the mail in the reader, which the background read had left hidden.
  server_->InvokeAction(call.id, "default");
  ASSERT_TRUE(WaitUntil([&] { return Text("分组框1") == U("【嘉禾】注册验证码"); }));
  EXPECT_TRUE(Find<QGroupBox>("分组框1")->isVisible());
  EXPECT_EQ(Text("标签_发件人"), U("嘉禾账号 <no-reply@jiahe.example>"));
}

TEST_F(NewMailTest, FourNewMailsGiveThreeNotificationsAndOneSummary) {
  OpenWindowWithMails();
  for (int kind : {0, 3, 4, 1}) service_->DeliverMail(kind);
  Refresh(7);
  ASSERT_TRUE(WaitForNotifications(4));
  // The wait lets any extra notification arrive, so the exact count of 4 that follows means three
  // single notifications and one summary.
  QTest::qWait(300);
  ASSERT_EQ(server_->calls().size(), 4u);
  int summaries = 0;
  for (const auto& call : server_->calls()) {
    if (call.body == U("4 封新邮件")) {
      ++summaries;
      EXPECT_EQ(call.summary, "Mailvane");
    }
  }
  EXPECT_EQ(summaries, 1);
  // The three newest mails were read for their codes, and no other.
  EXPECT_EQ(RequestsOf("mailinfo").size(), 3u);
}

TEST_F(NewMailTest, WithCodeReadingOffTheNotificationShowsSenderAndSubjectOnly) {
  OpenWindowWithMails();
  // The option is written to the file while the window is open; the window is then closed and
  // reopened so it reads the new value at start.
  OptionsFile(dir_.filePath("options.txt").toStdString()).SetBool(kReadCodesOption, false);
  CloseWindow();
  ResumeRequests();  // closing cancelled every request of the process
  OpenWindow();
  Refresh(3);
  service_->DeliverMail(3);
  Refresh(4);
  ASSERT_TRUE(WaitForNotifications(1));
  EXPECT_EQ(server_->calls()[0].body, U("【嘉禾】注册验证码"));
  EXPECT_FALSE(server_->calls()[0].actions.contains(U("复制验证码")));
  // With code reading off, no mailinfo request is made at all.
  EXPECT_TRUE(RequestsOf("mailinfo").empty());
}

TEST_F(NewMailTest, MarkupInASubjectReachesTheNotificationEscaped) {
  OpenWindowWithMails();
  standin::Mail mail;
  mail.from = "x@example.org";
  // The subject holds tags and quotes that a notification server could render as markup and load
  // as an image.
  mail.subject = "<img src=\"http://127.0.0.1:9/pixel\"> & <b>hi</b>";
  mail.content = "plain";
  service_->AddMail(mailbox_, mail);
  Refresh(4);
  ASSERT_TRUE(WaitForNotifications(1));
  // Each of < > & and " becomes its entity, so the body shows as text and points at nothing.
  EXPECT_EQ(server_->calls()[0].body,
            "&lt;img src=&quot;http://127.0.0.1:9/pixel&quot;&gt; &amp; &lt;b&gt;hi&lt;/b&gt;");
}

TEST_F(NewMailTest, UnreadRowsAreBoldUntilOpenedAndShowTheirSubject) {
  OpenWindowWithMails();
  // All three rows loaded with the window start unread.
  ASSERT_TRUE(Bold(0) && Bold(1) && Bold(2));
  EXPECT_EQ(Tooltip(0).contains(QStringLiteral("[Northwind] Your code")), true) << Tooltip(0).toStdString();
  EXPECT_TRUE(Tooltip(2).contains(U("欢迎使用临时邮箱")));
  SelectRow(0);
  Screenshot("unread-rows.png");
  OpenMail(1);
  // Opening a mail clears its bold locally before any refresh.
  EXPECT_FALSE(Bold(1)) << "normal at once";
  EXPECT_TRUE(Bold(0));
  Refresh(3);  // the service now counts it read too, and it stays normal
  EXPECT_FALSE(Bold(1));
  EXPECT_TRUE(Bold(0));
  // The columns keep their texts and widths.
  EXPECT_EQ(Cell(0, 0), "1");
  // Column 4 keeps its width of 88 after a refresh.
  EXPECT_EQ(Find<QTreeView>("超级列表框1")->columnWidth(4), 88);
}

TEST_F(NewMailTest, DoubleClickAndEnterOpenTheRow) {
  OpenWindowWithMails();
  auto* list = Find<QTreeView>("超级列表框1");
  const QRect second = list->visualRect(list->model()->index(1, 1));
  // The single click selects row 1 before the double click opens it.
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, second.center());
  QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, second.center());
  ASSERT_TRUE(WaitUntil([&] { return Text("标签_发件人") == "alerts@status.example"; }));
  // This click hides the reader panel, as the next line asserts, so the Enter key test starts with
  // the reader closed.
  Click("图片框1");
  ASSERT_FALSE(Find<QGroupBox>("分组框1")->isVisible());

  SelectRow(0);
  list->setFocus();
  QTest::keyClick(list, Qt::Key_Return);
  ASSERT_TRUE(WaitUntil([&] { return Text("标签_发件人").startsWith("Northwind Orders"); }));
  EXPECT_TRUE(Find<QGroupBox>("分组框1")->isVisible());
}

TEST_F(NewMailTest, TheReaderOffersTheCodeAndTheLink) {
  OpenWindowWithMails();
  const std::string mid = service_->DeliverMail(4);  // a confirmation link and a code
  Refresh(4);
  const standin::Mail mail = MailWithMid(service_->Mails(mailbox_), mid);
  OpenMail(0);
  ReaderCodeBar& bar = window_->codeBar();
  // The bar shows only after the mail's content has loaded, so the test waits for it.
  ASSERT_TRUE(WaitUntil([&] { return bar.copyButton()->isVisible(); }));
  EXPECT_EQ(bar.code(), CodeIn(mail));
  Screenshot("reader-code.png");
  QGuiApplication::clipboard()->clear();
  QTest::mouseClick(bar.copyButton(), Qt::LeftButton);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), CodeIn(mail));

  // The recorder is created only now, so it captures nothing but the open-link click.
  LinkRecorder links;
  ASSERT_TRUE(bar.openLinkButton()->isVisible());
  QTest::mouseClick(bar.openLinkButton(), Qt::LeftButton);
  ASSERT_EQ(links.opened.size(), 1);
  const QRegularExpression token(QStringLiteral("verify\\?token=([0-9]+)"));
  // The token is taken from the mail's own content. The expected link ends in "&src=mail" because
  // the button opens the link with the HTML &amp; turned back into &.
  const QString expected = QStringLiteral("https://brightside.example/verify?token=") +
                           token.match(QString::fromStdString(mail.content)).captured(1) +
                           QStringLiteral("&src=mail");  // &amp; decoded
  EXPECT_EQ(links.opened[0].toString(), expected);

  // The bar covers none of the panel's controls.
  for (QWidget* control : Find<QGroupBox>("分组框1")->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
    if (control == &bar || !control->isVisible() || control->objectName() == U("超文本浏览框1") ||
        control->objectName() == U("编辑框_内容"))
      continue;
    EXPECT_FALSE(bar.geometry().intersects(control->geometry())) << control->objectName().toStdString();
  }

  // A mail without a code or link shows no bar.
  OpenMail(3);
  ASSERT_TRUE(WaitUntil([&] { return Text("分组框1").contains(U("欢迎")); }));
  // A short wait gives a late bar time to show before the test asserts that it is hidden.
  QTest::qWait(100);
  EXPECT_FALSE(bar.isVisible());
}

TEST_F(NewMailTest, ThePopupMenuCopiesTheSelectedMailsCode) {
  OpenWindowWithMails();
  const std::string mid = service_->DeliverMail(3);
  Refresh(4);
  const QString code = CodeIn(MailWithMid(service_->Mails(mailbox_), mid));
  const QList<QAction*> items = window_->form().菜单->actions();
  // The popup menu has exactly three actions, in this order.
  ASSERT_EQ(items.size(), 3);
  EXPECT_EQ(items[0]->text(), U("查看邮件"));
  EXPECT_EQ(items[1]->text(), U("删除邮件"));
  EXPECT_EQ(items[2]->text(), U("复制验证码"));
  QGuiApplication::clipboard()->clear();
  SelectRow(0);
  Trigger("复制验证码");  // not read yet: read now, then copied
  ASSERT_TRUE(WaitUntil([&] { return QGuiApplication::clipboard()->text() == code; }));
  // Copying reads the mail in the background; the reader stays closed.
  EXPECT_FALSE(Find<QGroupBox>("分组框1")->isVisible());
}

TEST_F(NewMailTest, TheMailOpenedLastWinsWhateverOrderTheAnswersCome) {
  const std::vector<std::string> mids = OpenWindowWithMails();
  // Stall holds the first mailinfo request open until it is released.
  service_->SetFailure("mailinfo", standin::Failure::Stall);
  SelectRow(0);
  Trigger("查看邮件");
  // Waiting until the request is actually held fixes the order: the first mail is asked for first
  // and answered last.
  ASSERT_TRUE(WaitUntil([&] { return service_->StalledCount() == 1; }));
  service_->SetFailure("mailinfo", standin::Failure::None);
  OpenMail(1);  // answered at once
  ASSERT_TRUE(WaitUntil([&] { return Text("标签_发件人") == "alerts@status.example"; }));
  const std::string link = ReplyLink.Get();
  service_->ReleaseStalled();  // the first mail's answer comes last
  ASSERT_TRUE(WaitUntil([&] { return service_->StalledCount() == 0; }));
  // The wait gives the late answer time to reach the reader, had it been applied.
  QTest::qWait(300);
  EXPECT_EQ(Text("标签_发件人"), "alerts@status.example");
  EXPECT_EQ(ReplyLink.Get(), link);
  // The reply link kept is the second mail's, since it contains mids[1].
  EXPECT_NE(link.find(mids[1]), std::string::npos);
  QFile html(dir_.filePath("html.htm"));
  ASSERT_TRUE(html.open(QIODevice::ReadOnly));
  EXPECT_TRUE(html.readAll().contains("nightly job finished"));
}

TEST_F(NewMailTest, PlainTextShowsItsLineBreaksInTheHtmlView) {
  OpenWindowWithMails();
  bool loaded = false;
  OpenMail(1);  // the plain-text report
  {
    QFile html(dir_.filePath("html.htm"));
    ASSERT_TRUE(html.open(QIODevice::ReadOnly));
    EXPECT_EQ(html.readAll().toStdString(), service_->Mails(mailbox_)[1].content)
        << "the file keeps the content as the service gave it";
  }
  ASSERT_TRUE(WaitUntil([&] { return window_->htmlView().pane() != nullptr; }));
  // The handler can only be installed once the pane exists, which the line before waits for.
  window_->htmlView().pane()->SetLoadFinished([&](bool) { loaded = true; });
  // Two clicks switch to text and back to HTML, which reloads the file and fires the load-finished
  // handler.
  Click("选择框2");  // text, then HTML again: the view loads the file anew
  Click("选择框2");
  ASSERT_TRUE(WaitUntil([&] { return loaded; }));
  QString text;
  window_->htmlView().pane()->ReadPlainText([&](const QString& t) { text = t; });
  ASSERT_TRUE(WaitUntil([&] { return !text.isEmpty(); }));
  // The rendered page keeps the plain text's line break and the indent that follows it.
  EXPECT_TRUE(text.contains("passed: 412\n  failed: 0")) << text.toStdString();
}

TEST_F(NewMailTest, WithoutANotificationServiceNothingIsShownAndNothingFails) {
  server_.reset();  // the bus has no notification service now
  OpenWindowWithMails();
  service_->DeliverMail(3);
  Refresh(4);
  QTest::qWait(500);
  // No error message is shown, and the new mail still reaches the list as its fourth row.
  EXPECT_TRUE(Messages().empty());
  EXPECT_EQ(RowCount(), 4);
}

}  // namespace
}  // namespace mailvane

#include "window_newmail.moc"
