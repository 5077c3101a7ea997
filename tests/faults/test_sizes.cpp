// Hostile sizes end to end, each through the path it takes in real use into
// the real window: cookies far longer than browsers keep, set by the service
// or read from config.ini; a megabyte of subject, sender and time; a 5 MB
// mail shown as text and as HTML; a refresh answer of 50,000 mails. The
// window keeps serving its events, and nothing a user needs is lost.
#include <QFile>
#include <QTextBlock>
#include <QTextDocument>

#include "tests/faults/FaultWindow.h"
#include "tools/standin/StandInService.h"

namespace mailvane::faults {
namespace {

using standin::Failure;

constexpr int kMegabyte = 1 << 20;

class HostileSizeTest : public FaultWindowTest {
 protected:
  void SetUp() override {
    FaultWindowTest::SetUp();
    ASSERT_TRUE(service_.Start());
  }
  void TearDown() override {
    FaultWindowTest::TearDown();
    service_.Stop();
  }

  // A window on the stand-in with a fresh mailbox of its own.
  void OpenOnService() {
    const auto domains = service_.MailDomains();
    Open(ServiceEndpoints{service_.ServiceRoot(), service_.CaptchaUrl(), {domains[0], domains[1]}},
         Directory());
    ASSERT_TRUE(PumpUntil([&] { return !form().编辑框2->toPlainText().isEmpty(); }));
  }
  std::string Mailbox() const { return form().编辑框1->text().toStdString(); }

  void Refresh(int rows) {
    QTest::mouseClick(form().按钮2, Qt::LeftButton);
    ASSERT_TRUE(PumpUntil([&] { return Rows() == rows; }, std::chrono::seconds(60)));
  }
  // Opens the row and waits for its captcha, which comes last.
  void OpenRow(int row) {
    form().图片框_yzm->clear();
    form().超级列表框1->setCurrentIndex(form().mailList->index(row, 1));
    form().查看邮件->trigger();
    ASSERT_TRUE(PumpUntil([&] { return !form().图片框_yzm->pixmap().isNull(); },
                          std::chrono::seconds(60)));
  }
  std::string Read(std::string_view control) { return window_->backend()->ReadText(control); }
  // The Cookie header of the last request of a type.
  std::string CookieSentWith(const std::string& type) const {
    std::string cookie;
    for (const auto& request : service_.Requests())
      if (request.body.find("type=" + type) != std::string::npos) cookie = request.Header("Cookie");
    return cookie;
  }

  standin::StandInService service_;
};

TEST_F(HostileSizeTest, CookiesLongerThanBrowsersKeepAreDroppedAndTheRestSentBack) {
  OpenOnService();
  service_.SetFailure("renew", Failure::HugeCookies);
  const QString before = form().编辑框1->text();
  Ticker ticker;
  QTest::mouseClick(form().按钮1, Qt::LeftButton);
  ASSERT_TRUE(PumpUntil([&] {
    return form().编辑框1->text() != before &&
           form().编辑框2->toPlainText().contains("mv_box=" + form().编辑框1->text());
  })) << (window_->statusStrip().failure() ? window_->statusStrip().failure()->text().toStdString() : "");
  const QString cookies = form().编辑框2->toPlainText();
  EXPECT_FALSE(cookies.contains("mv_huge")) << cookies.left(200).toStdString();
  EXPECT_TRUE(cookies.contains("mv_sid=")) << cookies.toStdString();
  EXPECT_TRUE(KeepsTicking(ticker));

  // The cookies the service set and a browser keeps go back with the next request.
  service_.ClearRequests();
  QTest::mouseClick(form().按钮2, Qt::LeftButton);
  ASSERT_TRUE(PumpUntil([&] { return !CookieSentWith("refresh").empty(); }));
  const std::string sent = CookieSentWith("refresh");
  EXPECT_NE(sent.find("mv_box=" + Mailbox()), std::string::npos) << sent;
  EXPECT_NE(sent.find("mv_sid="), std::string::npos) << sent;
  EXPECT_EQ(sent.find("mv_huge"), std::string::npos);
}

TEST_F(HostileSizeTest, MegabyteCookieTextFromSettingsIsShownCutAndKeptWhole) {
  const std::string cookies = "mv_sid=" + std::string(kMegabyte, 'c');
  SaveMailbox("box7", cookies);
  Ticker ticker;
  Open(service_.ServiceRoot());
  EXPECT_TRUE(KeepsTicking(ticker));
  EXPECT_LE(form().编辑框2->toPlainText().size(), 4097);
  EXPECT_TRUE(form().编辑框2->toPlainText().startsWith("mv_sid=ccc"));
  EXPECT_EQ(Read("编辑框2"), cookies);
  ExpectCopyClickHandled();

  // Saved whole at close; a text typed over it is what counts then.
  window_->close();
  EXPECT_EQ(ReadProfileString(SettingsPath(), Gbk("保存数据"), "cookies"), cookies);
  Open(service_.ServiceRoot());
  form().编辑框2->setPlainText("mv_sid=typed");
  EXPECT_EQ(Read("编辑框2"), "mv_sid=typed");
}

TEST_F(HostileSizeTest, MegabyteSubjectSenderAndTimeAreShownCutAndKeptWhole) {
  OpenOnService();
  standin::Mail mail;
  mail.subject = "S" + std::string(kMegabyte, 's');
  mail.from = "F" + std::string(kMegabyte, 'f') + "@example.test";
  mail.sendTime = "2026-12-12 10:00:00" + std::string(kMegabyte, '9');
  mail.content = "Plain words of a mail.";
  service_.AddMail(Mailbox(), mail);
  Ticker ticker;
  Refresh(1);
  EXPECT_TRUE(KeepsTicking(ticker));
  EXPECT_LE(form().mailList->CellText(0, 3).size(), 1026u);  // the sender, cut in the list too
  QTest::mouseClick(form().选择框2, Qt::LeftButton);  // text only
  ASSERT_FALSE(form().选择框2->isChecked());
  OpenRow(0);
  EXPECT_TRUE(KeepsTicking(ticker));

  EXPECT_LE(form().分组框1->title().size(), 1025);
  EXPECT_TRUE(form().分组框1->title().startsWith("Ssss"));
  EXPECT_LE(form().标签_发件人->text().size(), 1025);
  EXPECT_LE(form().标签_收到时间->text().size(), 1025);
  EXPECT_EQ(Read("分组框1"), mail.subject);
  EXPECT_EQ(Read("标签_发件人"), mail.from);
  EXPECT_EQ(Read("标签_收到时间"), mail.sendTime);
  EXPECT_EQ(form().编辑框_内容->toPlainText().toStdString(), mail.content);
  ExpectCopyClickHandled();
}

TEST_F(HostileSizeTest, FiveMegabyteMailIsReadWholeAsTextAndAsHtml) {
  OpenOnService();
  service_.AddSampleMails(Mailbox());
  Refresh(3);
  service_.SetFailure("mailinfo", Failure::HugeMail);
  Ticker ticker;
  for (const bool html : {false, true}) {
    if (form().选择框2->isChecked() != html) QTest::mouseClick(form().选择框2, Qt::LeftButton);
    OpenRow(1);
    // A long text reaches the box in pieces, its end last (its last line is
    // looked at: copying 5 MB at each look would stall the window itself).
    EXPECT_TRUE(PumpUntil(
        [&] {
          return form().编辑框_内容->document()->lastBlock().text().endsWith(
              "<p>THE END</p></body></html>");
        },
        std::chrono::seconds(30)));
    EXPECT_TRUE(KeepsTicking(ticker)) << html;
    const QString content = form().编辑框_内容->toPlainText();
    EXPECT_GT(content.toUtf8().size(), 5 * 1000 * 1000) << html;
    EXPECT_TRUE(content.endsWith("<p>THE END</p></body></html>")) << html;
    // Copied whole from the text box.
    form().编辑框_内容->selectAll();
    form().编辑框_内容->copy();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), content) << html;
    EXPECT_EQ(form().超文本浏览框1->isVisible(), html);
  }
  // The page shown is the whole mail.
  const QByteArray page = FileBytes(Directory() + "/html.htm");
  EXPECT_GT(page.size(), 5 * 1000 * 1000);
  EXPECT_TRUE(page.endsWith("<p>THE END</p></body></html>"));
}

TEST_F(HostileSizeTest, FiftyThousandMailRefreshListsEveryMail) {
  OpenOnService();
  service_.AddGeneratedMails(Mailbox(), 50'000);
  Ticker ticker;
  Refresh(50'000);
  EXPECT_TRUE(KeepsTicking(ticker));
  const auto mails = service_.Mails(Mailbox());
  for (const int row : {0, 25'000, 49'999})
    EXPECT_EQ(form().mailList->CellText(row, 4), mails[row].mid) << row;
  ExpectCopyClickHandled();
}

}  // namespace
}  // namespace mailvane::faults
