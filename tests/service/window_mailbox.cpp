// The first mailbox and the mailbox change, through the window.
#include "tests/service/WindowDriver.h"

#include "web/WebAccess.h"

namespace mailvane {
namespace {

using standin::Failure;

// Adds nothing to WindowTest; FailedChangeTest derives from it.
class MailboxWindowTest : public WindowTest {};

TEST_F(MailboxWindowTest, FirstStartTakesTheNameAndCookiesOfTheHomePage) {
  OpenWindow();
  // A non-empty 编辑框2 shows that the home page's answer has been applied.
  ASSERT_TRUE(WaitUntil([&] { return !Text("编辑框2").isEmpty(); }));
  EXPECT_EQ(Text("编辑框1").toStdString(), service_->ActiveMailbox());
  EXPECT_EQ(Text("组合框1").toStdString(), service_->MailDomains()[0]);
  const QString cookies = Text("编辑框2");
  EXPECT_TRUE(cookies.startsWith("mv_sid=")) << cookies.toStdString();
  EXPECT_TRUE(cookies.endsWith("; mv_lang=zh-cn")) << cookies.toStdString();

  const auto home = RequestsOf("home");
  ASSERT_EQ(home.size(), 1u);
  // The home page is fetched once, as "/" with no body and no cookie, with the service root as
  // Referer.
  EXPECT_EQ(home[0].target, "/");
  EXPECT_EQ(home[0].body, "");
  EXPECT_EQ(home[0].Header("Cookie"), "");
  EXPECT_EQ(home[0].Header("Referer"), service_->ServiceRoot());
  EXPECT_EQ(home[0].Header("Accept-Language"), "zh-cn");
}

// The change is asked for the domain typed in 组合框1 and sent with the old name and cookies. The
// answer replaces the name and adds its cookies in front of the old ones.
TEST_F(MailboxWindowTest, ChangeAsksForTheTypedDomainAndMergesTheCookies) {
  OpenWindowWithMails();
  const std::string oldName = mailbox_;
  const std::string oldCookies = Text("编辑框2").toStdString();
  SetText("组合框1", "typed.example");
  Click("按钮1");
  ASSERT_TRUE(WaitForRequests("renew", 1));
  // Waiting for idle, not just for the request, makes sure the answer has reached the form before
  // it is read.
  ASSERT_TRUE(WaitUntilIdle());

  const auto renew = RequestsOf("renew");
  ASSERT_EQ(renew.size(), 1u);
  EXPECT_EQ(renew[0].method, "POST");
  // The arg is URL-encoded, with each "=" sent as %3D, so "d=typed.example_f=" is sent as
  // "d%3Dtyped.example_f%3D".
  EXPECT_EQ(renew[0].body, "data=" + oldName + "&type=renew&arg=d%3Dtyped.example_f%3D");
  EXPECT_EQ(renew[0].Header("Cookie"), oldCookies);
  const std::string newName = service_->ActiveMailbox();
  EXPECT_NE(newName, oldName);
  EXPECT_EQ(Text("编辑框1").toStdString(), newName);
  // The merge puts the answer's cookies before the ones kept.
  EXPECT_EQ(Text("编辑框2").toStdString(), "mv_box=" + newName + "; " + oldCookies);
  // The list keeps the old mailbox's mails until the next refresh.
  EXPECT_EQ(RowCount(), 3);
}

struct ChangeFailure {
  const char* name;
  Failure failure;
  // When true the service is stopped instead of given a failure.
  bool noConnection;
};

class FailedChangeTest : public MailboxWindowTest,
                         public testing::WithParamInterface<ChangeFailure> {};

TEST_P(FailedChangeTest, LeavesTheNameAndTheCookiesAsTheyWere) {
  OpenWindowWithMails();
  const QString name = Text("编辑框1");
  const QString cookies = Text("编辑框2");
  if (GetParam().noConnection) {
    service_->Stop();
  } else {
    service_->SetFailure("renew", GetParam().failure);
  }
  Click("按钮1");
  // With the service stopped no request reaches it, so only the idle wait applies.
  if (!GetParam().noConnection) {
    ASSERT_TRUE(WaitForRequests("renew", 1));
  }
  ASSERT_TRUE(WaitUntilIdle());
  EXPECT_EQ(Text("编辑框1"), name);
  EXPECT_EQ(Text("编辑框2"), cookies);
  // A failed change raises no message box.
  EXPECT_TRUE(Messages().empty());
}

INSTANTIATE_TEST_SUITE_P(Failures, FailedChangeTest,
                         testing::Values(ChangeFailure{"Refusal", Failure::Refuse, false},
                                         ChangeFailure{"ZeroByte", Failure::ZeroByte, false},
                                         ChangeFailure{"NoConnection", Failure::None, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// The home page is refused, so the window starts with no name and no cookies. A change clicked
// meanwhile is still sent after the start-up fetch, with an empty data field, no cookie and the
// first mail domain.
TEST_F(MailboxWindowTest, FailedHomePageGivesAnEmptyMailboxThatTheNextCommandSends) {
  service_->SetFailure("home", Failure::Refuse);
  OpenWindow();
  ASSERT_TRUE(WaitForRequests("home", 1));
  Click("按钮1");  // queued behind the start-up fetch
  ASSERT_TRUE(WaitForRequests("renew", 1));
  ASSERT_TRUE(WaitUntilIdle());
  EXPECT_EQ(RequestsOf("renew")[0].body,
            "data=&type=renew&arg=d%3D" + service_->MailDomains()[0] + "_f%3D");
  EXPECT_EQ(RequestsOf("renew")[0].Header("Cookie"), "");
  EXPECT_EQ(Text("编辑框1"), "");  // refused: no session to ask with
}

}  // namespace
}  // namespace mailvane
