// The inbox refresh and the mail list, through the window.
#include "tests/service/WindowDriver.h"

#include "app/MailListModel.h"

#include <QClipboard>
#include <QGuiApplication>

namespace mailvane {
namespace {

using standin::Failure;

// Adds nothing to WindowTest; FailedRefreshTest derives from it so that the parameterised suite
// shares the same setup.
class InboxWindowTest : public WindowTest {};

TEST_F(InboxWindowTest, RefreshShowsTheTimesAndOneRowPerMail) {
  // The returned mail ids are compared below with column 4, row by row.
  const std::vector<std::string> mids = OpenWindowWithMails();
  const std::string cookies = Text("编辑框2").toStdString();
  const auto refresh = RequestsOf("refresh");
  ASSERT_EQ(refresh.size(), 1u);
  // The refresh is a form-encoded POST body that names the mailbox, with an empty arg.
  EXPECT_EQ(refresh[0].body, "data=" + mailbox_ + "&type=refresh&arg=");
  EXPECT_EQ(refresh[0].Header("Cookie"), cookies);
  EXPECT_EQ(refresh[0].Header("Content-Type"), "application/x-www-form-urlencoded");

  EXPECT_TRUE(Text("标签10").startsWith(U("开始时间：20")));
  EXPECT_TRUE(Text("标签11").startsWith(U("结束时间：20")));
  const auto mails = service_->Mails(mailbox_);
  ASSERT_EQ(RowCount(), 3);
  for (int row = 0; row < 3; ++row) {
    // Column 0 numbers the rows from 1.
    EXPECT_EQ(Cell(row, 0), QString::number(row + 1));
    EXPECT_EQ(Cell(row, 1).toStdString(), mails[row].to);
    EXPECT_EQ(Cell(row, 2).toStdString(), mails[row].sendTime);
    EXPECT_EQ(Cell(row, 4).toStdString(), mids[row]);  // fourteen digits, exactly
  }
  EXPECT_EQ(Cell(0, 3).toStdString(), "Northwind Orders <orders@northwind.example>");
  EXPECT_EQ(Cell(2, 3), U("客服 <support@lanting.example>"));  // %u escapes decoded

  // The same three mails again must replace the rows, so row 2 is still numbered "3", and the
  // cookies are unchanged.
  Refresh(3);  // the same list again, not a doubled one
  EXPECT_EQ(Cell(2, 0), "3");
  EXPECT_EQ(Text("编辑框2").toStdString(), cookies);
}

struct RefreshFailure {
  const char* name;
  Failure failure;
  // When true the service is stopped instead, and failure is left as Failure::None.
  bool noConnection;
};

class FailedRefreshTest : public InboxWindowTest,
                          public testing::WithParamInterface<RefreshFailure> {};

// A failed refresh is no empty mailbox: the last good rows and times stay,
// greyed, and the window says what failed.
TEST_P(FailedRefreshTest, KeepsTheLastRowsAndTimesMarkedStale) {
  OpenWindowWithMails();
  const QString start = Text("标签10");
  const QString end = Text("标签11");
  if (GetParam().noConnection) {
    service_->Stop();
  } else {
    service_->SetFailure("refresh", GetParam().failure);
  }
  Click("按钮2");
  // The failure arrives on its own schedule, so the test waits for the list's stale flag before
  // comparing the times and rows.
  ASSERT_TRUE(WaitUntil([&] { return window_->form().mailList->stale(); }));
  EXPECT_EQ(Text("标签10"), start);
  EXPECT_EQ(Text("标签11"), end);
  EXPECT_EQ(RowCount(), 3);
  // No message box was raised for the failure.
  EXPECT_TRUE(Messages().empty());
}

INSTANTIATE_TEST_SUITE_P(Failures, FailedRefreshTest,
                         testing::Values(RefreshFailure{"Refusal", Failure::Refuse, false},
                                         RefreshFailure{"NoEnvelope", Failure::NoEnvelope, false},
                                         RefreshFailure{"ZeroByte", Failure::ZeroByte, false},
                                         RefreshFailure{"NoConnection", Failure::None, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(InboxWindowTest, InvalidLocalBytesSpoilOnlyTheirOwnValue) {
  OpenWindowWithMails();
  service_->SetFailure("refresh", Failure::InvalidGbk);  // two bad bytes before the first FROM
  Refresh(3);
  const QString from = Cell(0, 3);
  // The value holding the bad bytes still ends with the right text but differs from it, while the
  // next row's value is untouched.
  EXPECT_TRUE(from.endsWith("Northwind Orders <orders@northwind.example>")) << from.toStdString();
  EXPECT_NE(from, "Northwind Orders <orders@northwind.example>");
  EXPECT_EQ(Cell(1, 3), "alerts@status.example");
  EXPECT_EQ(Cell(2, 4).size(), 14);
}

TEST_F(InboxWindowTest, TenThousandMailsFillTheListInOneStep) {
  OpenWindowWithMails();
  service_->AddGeneratedMails(mailbox_, 10000);
  // 10000 generated mails plus the 3 seeded ones give 10003 rows, the last numbered "10003".
  Refresh(10003);
  EXPECT_EQ(Cell(10002, 0), "10003");
  EXPECT_EQ(Cell(0, 3).toStdString(), "newsletter" + std::to_string(9999 % 37) + "@list.example");
}

TEST_F(InboxWindowTest, WindowKeepsWorkingWhileARefreshWaitsForTheService) {
  OpenWindowWithMails();
  service_->SetFailure("refresh", Failure::Stall);
  Click("按钮2");
  // Waiting until the service holds the request makes sure the clicks below happen while the
  // refresh is in flight.
  ASSERT_TRUE(WaitUntil([&] { return service_->StalledCount() == 1; }));
  // The window's thread is free: its own handlers run and typing lands.
  Click("按钮4");
  // 按钮4 puts name@domain on the clipboard while the refresh is still waiting.
  EXPECT_EQ(QGuiApplication::clipboard()->text(), Text("编辑框1") + "@" + Text("组合框1"));
  SetText("编辑框_验证码", "1234");
  EXPECT_EQ(Text("编辑框_验证码"), "1234");
  // The failure is cleared before release, so the released refresh and any later one answer
  // normally.
  service_->SetFailure("refresh", Failure::None);
  service_->ReleaseStalled();
  ASSERT_TRUE(WaitUntil([&] { return RowCount() == 3; }));
}

TEST_F(InboxWindowTest, AutoRefreshShowsNewMailAsItArrives) {
  OpenWindowWithMails();
  // The pause between automatic refreshes is shortened to 20 ms so a new mail shows well within
  // the wait.
  window_->setAutoRefreshSleepForTesting(std::chrono::milliseconds(20));
  Click("选择框1");
  const std::string mid = service_->DeliverNewMail();
  ASSERT_TRUE(WaitUntil([&] { return RowCount() == 4; }));
  EXPECT_EQ(Cell(0, 4).toStdString(), mid);
  // The second click turns automatic refresh off again, so no refresh keeps running past the test.
  Click("选择框1");
}

}  // namespace
}  // namespace mailvane
