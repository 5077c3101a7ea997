// Mailboxes over time (the history, the time left), the keyboard, and
// failures a user can see, through the real window against the stand-in.
#include <QClipboard>
#include <QDateTime>
#include <QGuiApplication>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "app/MailListModel.h"
#include "app/MailboxMenu.h"
#include "app/StatusStrip.h"
#include "tests/service/WindowDriver.h"
#include "web/WebAccess.h"

namespace mailvane {
namespace {

using standin::Failure;

// Adds helpers that read the status strip and the mailbox menu, and that change the mailbox and
// wait for it.
class MailboxesTest : public WindowTest {
 protected:
  QString TimeLeft() const { return window_->statusStrip().timeLeft()->text(); }
  QString FailureShown() const { return window_->statusStrip().failure()->text(); }

  // The history entries as the menu lists them, after opening it.
  QList<QAction*> HistoryEntries() {
    MailboxMenu& menu = window_->mailboxMenu();
    menu.Rebuild();
    QList<QAction*> entries;
    for (QAction* action : menu.menu()->actions())
      if (action->objectName() == "historyEntry") entries << action;
    return entries;
  }

  // ASSERT inside this void helper only returns from the helper, so a caller goes on after a
  // failed change unless it checks for the failure itself.
  void ChangeMailbox() {
    const QString before = Text("编辑框1");
    Click("按钮1");
    ASSERT_TRUE(WaitUntil([&] { return Text("编辑框1") != before; }));
    ASSERT_TRUE(WaitUntilIdle());
  }
};

// The first mailbox's name, domain and cookies are kept in the history across a close and reopen.
// Choosing its entry restores all three at once and refreshes with them, and an entry can then be
// removed.
TEST_F(MailboxesTest, AnOldMailboxComesBackWithItsCookiesAcrossARestart) {
  OpenWindowWithMails();
  const QString firstName = Text("编辑框1");
  const QString firstDomain = Text("组合框1");
  const QString firstCookies = Text("编辑框2");
  ChangeMailbox();
  const QString secondName = Text("编辑框1");
  ASSERT_NE(Text("编辑框2"), firstCookies);
  CloseWindow();
  ResumeRequests();  // closing cancelled every request of the process

  OpenWindow();  // config.ini holds the second mailbox
  ASSERT_TRUE(WaitUntil([&] { return Text("编辑框1") == secondName; }));
  QList<QAction*> entries;
  // entries is assigned inside the wait so it holds the list that reached two entries, newest
  // first.
  ASSERT_TRUE(WaitUntil([&] { return (entries = HistoryEntries()).size() == 2; }));
  EXPECT_TRUE(entries[0]->text().startsWith(secondName + "@")) << entries[0]->text().toStdString();
  ASSERT_TRUE(entries[1]->text().startsWith(firstName + "@" + firstDomain));
  EXPECT_TRUE(entries[1]->text().contains(U("最后使用")));

  window_->mailboxMenu().menu()->popup(
      window_->mapToGlobal(window_->mailboxMenu().geometry().bottomLeft()));
  Screenshot("history.png", window_->mailboxMenu().menu());
  window_->mailboxMenu().menu()->hide();
  entries = HistoryEntries();  // opening the menu built its entries anew
  const std::size_t refreshes = RequestsOf("refresh").size();
  entries[1]->trigger();  // the second click: back to the first mailbox
  // Name, domain and cookies are restored within trigger(), before any request answers.
  EXPECT_EQ(Text("编辑框1"), firstName);
  EXPECT_EQ(Text("组合框1"), firstDomain);
  EXPECT_EQ(Text("编辑框2"), firstCookies);
  ASSERT_TRUE(WaitForRequests("refresh", refreshes + 1));
  const auto refresh = RequestsOf("refresh").back();
  EXPECT_EQ(refresh.body, "data=" + firstName.toStdString() + "&type=refresh&arg=");
  // The refresh is sent with the restored cookies, not the second mailbox's.
  EXPECT_EQ(refresh.Header("Cookie"), firstCookies.toStdString());
  ASSERT_TRUE(WaitUntil([&] { return RowCount() == 3; }));  // its mails again

  // An entry can be removed.
  MailboxMenu& menu = window_->mailboxMenu();
  // Rebuilding first makes sure the "historyRemoval" submenu holds actions for the current
  // entries.
  menu.Rebuild();
  QMenu* removal = menu.menu()->findChild<QMenu*>("historyRemoval");
  ASSERT_NE(removal, nullptr);
  for (QAction* remove : removal->actions())
    if (remove->text().startsWith(secondName)) remove->trigger();
  entries = HistoryEntries();
  ASSERT_EQ(entries.size(), 1);
  EXPECT_TRUE(entries[0]->text().startsWith(firstName));

  // The history file is the user's alone: cookie texts open mailboxes.
  EXPECT_EQ(QFile::permissions(dir_.filePath("mailboxes.txt")) & 0077, 0) << "mode 0600";
}

// The menu button and the status strip must overlap no visible direct child of the window, and the
// strip must lie inside the 579 by 360 area. Once shown, the 分组框1 panel must be the topmost widget
// at each probe point.
TEST_F(MailboxesTest, TheMenuButtonCoversNothingOfTheForm) {
  OpenWindow();
  QWidget* button = &window_->mailboxMenu();
  QWidget* strip = &window_->statusStrip();
  for (QWidget* control : window_->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
    // The two widgets are not checked against themselves or each other, and hidden controls are
    // skipped.
    if (control == button || control == strip || !control->isVisible()) continue;
    EXPECT_FALSE(button->geometry().intersects(control->geometry())) << control->objectName().toStdString();
    EXPECT_FALSE(strip->geometry().intersects(control->geometry())) << control->objectName().toStdString();
  }
  EXPECT_TRUE(QRect(0, 0, 579, 360).contains(strip->geometry()));
  // The reader panel, when shown, covers them as it covers the form.
  auto* panel = Find<QGroupBox>("分组框1");
  panel->show();
  for (const QPoint& point : {button->geometry().center(), QPoint(100, 350), QPoint(300, 350)}) {
    QWidget* top = window_->childAt(point);
    EXPECT_TRUE(top == panel || panel->isAncestorOf(top)) << point.x() << "," << point.y();
  }
}

// An end time 3 seconds ahead must show a countdown that ticks down with no request. At expiry it
// shows the expired text, also marked on the history entry, without a refresh. An end time that
// does not parse shows nothing.
TEST_F(MailboxesTest, TheTimeLeftCountsDownToExpiry) {
  OpenWindowWithMails();
  const QDateTime end = QDateTime::currentDateTime().addSecs(3);
  // The end time is sent in the "yyyy-MM-dd HH:mm:ss" form the service returns.
  service_->SetExpireTime("", end.toString("yyyy-MM-dd HH:mm:ss").toStdString());
  Refresh(3);
  EXPECT_TRUE(Text("标签11").startsWith(U("结束时间："))) << "the seed's label keeps its text";
  // The countdown is expected to start with fewer than ten seconds shown.
  ASSERT_TRUE(WaitUntil([&] { return TimeLeft().startsWith(U("剩余 0:00:0")); }, 3000))
      << TimeLeft().toStdString();
  const QString first = TimeLeft();
  ASSERT_TRUE(WaitUntil([&] { return TimeLeft() != first; }, 3000)) << "counts down with no request";
  const std::size_t refreshes = RequestsOf("refresh").size();
  ASSERT_TRUE(WaitUntil([&] { return TimeLeft() == U("已过期"); }, 6000)) << TimeLeft().toStdString();
  // Reaching expiry made no refresh request.
  EXPECT_EQ(RequestsOf("refresh").size(), refreshes);
  EXPECT_TRUE(HistoryEntries()[0]->text().contains(U("已过期")));

  service_->SetExpireTime("", "next tuesday");
  Refresh(3);
  EXPECT_TRUE(WaitUntil([&] { return TimeLeft().isEmpty(); }, 3000))
      << "an end time that does not parse shows no countdown";
}

TEST_F(MailboxesTest, KeysRefreshDeleteHideAndCopy) {
  OpenWindowWithMails();
  // F5 refreshes.
  std::size_t refreshes = RequestsOf("refresh").size();
  // Clearing the label lets the wait below tell when the new refresh's rows are in: the label is
  // longer than 5 characters again only once they are.
  Find<QLabel>("标签11")->clear();  // written again when the refresh's rows are in
  QTest::keyClick(window_.get(), Qt::Key_F5);
  ASSERT_TRUE(WaitForRequests("refresh", refreshes + 1));
  // Until the answer is in: rows it replaced later would drop the selection.
  ASSERT_TRUE(WaitUntil([&] { return RowCount() == 3 && Text("标签11").size() > 5; }));

  // Delete in a text box deletes text, not a mail.
  SelectRow(1);
  auto* name = Find<QLineEdit>("编辑框1");
  const QString before = name->text();
  name->setFocus();
  name->setCursorPosition(0);
  // Delete with the cursor at 0 removes only the first character of the name.
  QTest::keyClick(name, Qt::Key_Delete);
  EXPECT_EQ(name->text(), before.mid(1));
  // The 100 ms wait gives a wrongly sent delete time to show up before the check.
  QTest::qWait(100);
  EXPECT_TRUE(RequestsOf("delmail").empty());
  // The name is put back so the requests below use the real mailbox.
  name->setText(before);

  // Ctrl+C in a text box copies its selection; Ctrl+Shift+C the address.
  name->setSelection(0, 3);
  QTest::keyClick(name, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), before.left(3));
  QTest::keyClick(name, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), before + "@" + Text("组合框1"));

  // Delete on the list deletes the selected mail with 删除邮件's request.
  auto* list = Find<QTreeView>("超级列表框1");
  list->setFocus();
  const std::string mid = Cell(1, 4).toStdString();
  QTest::keyClick(list, Qt::Key_Delete);
  ASSERT_TRUE(WaitForRequests("delmail", 1));
  // The delete request names the mail's id from column 4 of the selected row.
  EXPECT_EQ(RequestsOf("delmail")[0].body, "data=" + mailbox_ + "&type=delmail&arg=f%3D" + mid);
  ASSERT_TRUE(WaitUntil([&] { return RowCount() == 2; }));

  // Esc hides the reader.
  OpenMail(0);
  ASSERT_TRUE(Find<QGroupBox>("分组框1")->isVisible());
  QTest::keyClick(window_.get(), Qt::Key_Escape);
  EXPECT_FALSE(Find<QGroupBox>("分组框1")->isVisible());
}

TEST_F(MailboxesTest, TabFollowsTheFormFromTopLeftToBottomRight) {
  OpenWindow();
  const std::vector<const char*> order = {"编辑框1", "组合框1", "mailboxMenuButton", "按钮4", "编辑框2",
                                          "按钮1",   "按钮2",   "选择框1",          "超级列表框1"};
  // The window must be active before focus and Tab keys take effect.
  window_->activateWindow();
  QApplication::setActiveWindow(window_.get());
  Find<QWidget>(order[0])->setFocus(Qt::TabFocusReason);
  for (std::size_t i = 1; i < order.size(); ++i) {
    // Each Tab goes to the widget that holds focus now, so the walk follows the window's own tab
    // chain.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QWidget* focused = QApplication::focusWidget();
    ASSERT_NE(focused, nullptr);
    // The combo box's line edit stands for the combo box.
    if (focused->parentWidget() == Find<QWidget>("组合框1")) focused = focused->parentWidget();
    EXPECT_EQ(focused->objectName(), U(order[i])) << "after " << order[i - 1];
  }
}

struct FailureCase {
  const char* name;
  Failure failure;
  bool stopService;
  // The exact text the status strip must show for this failure.
  const char* shown;
};

class FailureShownTest : public MailboxesTest, public testing::WithParamInterface<FailureCase> {};

// A failed refresh is told in the status strip, not in a box. The rows, the end time and the focus
// stay, and the list is marked stale. A later good refresh clears both the text and the stale
// mark.
TEST_P(FailureShownTest, IsToldWithoutABoxKeepsTheRowsAndClearsOnSuccess) {
  OpenWindowWithMails();
  const QString end = Text("标签11");
  QWidget* focused = QApplication::focusWidget();
  if (GetParam().stopService)
    service_->Stop();
  else
    service_->SetFailure("refresh", GetParam().failure);
  const std::size_t refreshes = RequestsOf("refresh").size();
  Click("按钮2");
  ASSERT_TRUE(WaitUntil([&] { return !FailureShown().isEmpty(); }));
  EXPECT_EQ(FailureShown(), U(GetParam().shown));
  // With the service stopped nothing reaches it, so the request count is checked only for answered
  // failures.
  if (!GetParam().stopService) {
    EXPECT_EQ(RequestsOf("refresh").size(), refreshes + 1);
  }
  EXPECT_EQ(RowCount(), 3) << "the last good rows stay";
  EXPECT_TRUE(window_->form().mailList->stale());
  EXPECT_EQ(Text("标签11"), end);
  EXPECT_TRUE(Messages().empty());
  EXPECT_EQ(QApplication::focusWidget(), focused);
  if (GetParam().stopService) Screenshot("failure.png");
  // A stopped service is not restarted here, so that case ends before the recovery check.
  if (GetParam().stopService) return;

  service_->SetFailure("refresh", Failure::None);
  Refresh(3);
  EXPECT_TRUE(FailureShown().isEmpty());
  EXPECT_FALSE(window_->form().mailList->stale());
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, FailureShownTest,
    testing::Values(FailureCase{"NoConnection", Failure::None, true, "刷新失败：服务器拒绝连接"},
                    FailureCase{"HttpError", Failure::ServerError, false, "刷新失败：服务返回错误 500"},
                    FailureCase{"NotTheService", Failure::NoEnvelope, false,
                                "刷新失败：服务返回了无法识别的内容"},
                    FailureCase{"Refusal", Failure::Refuse, false, "刷新失败：服务返回了无法识别的内容"}),
    [](const auto& info) { return std::string(info.param.name); });

// A refused change shows its text and keeps the name. A server error shows a different text, and a
// later successful change clears the strip.
TEST_F(MailboxesTest, ARefusedChangeSaysSoAndKeepsTheMailbox) {
  OpenWindowWithMails();
  const QString name = Text("编辑框1");
  service_->SetFailure("renew", Failure::Refuse);
  Click("按钮1");
  ASSERT_TRUE(WaitUntil([&] { return !FailureShown().isEmpty(); }));
  EXPECT_EQ(FailureShown(), U("更换邮箱失败：服务拒绝了请求"));
  EXPECT_EQ(Text("编辑框1"), name);
  service_->SetFailure("renew", Failure::NoEnvelope);
  ASSERT_TRUE(WaitUntilIdle());
  service_->SetFailure("renew", Failure::ServerError);
  Click("按钮1");
  ASSERT_TRUE(WaitUntil([&] { return FailureShown() == U("更换邮箱失败：服务返回错误 500"); }));
  service_->SetFailure("renew", Failure::None);
  ASSERT_TRUE(WaitUntilIdle());
  ChangeMailbox();
  EXPECT_TRUE(FailureShown().isEmpty());
}

// With the home page held, ticking 选择框2 off and on again must not block the window's thread. A
// zero-delay timer that fires shows the event loop is still running.
TEST_F(MailboxesTest, TogglingHtmlWhileTheFirstMailboxIsFetchedKeepsTheWindowWorking) {
  service_->SetFailure("home", Failure::Stall);
  OpenWindow();
  ASSERT_TRUE(WaitUntil([&] { return service_->StalledCount() == 1; }));
  Click("选择框2");  // HTML off: the text box gets html.htm's text, no mailbox needed
  Click("选择框2");
  bool ticked = false;
  QTimer::singleShot(0, [&] { ticked = true; });
  EXPECT_TRUE(WaitUntil([&] { return ticked; }, 2000)) << "the window's thread is free";
  service_->SetFailure("home", Failure::None);
  service_->ReleaseStalled();
  // Once released, the home page's answer still fills in the name.
  ASSERT_TRUE(WaitUntil([&] { return !Text("编辑框1").isEmpty(); }));
}

TEST_F(MailboxesTest, ATlsFailureIsNamed) {
  const auto domains = service_->MailDomains();
  std::string root = service_->ServiceRoot();
  // The first four characters, "http", become "https", so the window speaks TLS to the plain HTTP
  // service.
  root.replace(0, 4, "https");  // TLS spoken to a plain HTTP server
  // The window is built directly from endpoints holding the altered root and the first two mail
  // domains, with the test's directory.
  window_ = std::make_unique<MainWindow>(
      ServiceEndpoints{root, service_->CaptchaUrl(), {domains[0], domains[1]}}, dir_.path().toStdString());
  window_->show();
  ASSERT_TRUE(WaitUntil([&] { return !FailureShown().isEmpty(); }));
  // The start-up fetch fails, and the strip must name the secure-connection failure.
  EXPECT_EQ(FailureShown(), U("获取邮箱失败：安全连接失败"));
}

}  // namespace
}  // namespace mailvane
