// Mailvane's start as app/main.cpp makes it, on the stand-in service in this
// process, then HTML mails opened as a user opens them: the list refreshed,
// a user's reaction time, then 查看邮件 on a row with 选择框2 "HTML读取"
// ticked. Reports the time from the click to the page loaded and its text
// read back from the page, for the first mail of the run and for later ones,
// and the peak resident memory when shown, when the list first holds mail,
// and after the mails. The web engine comes with the HTML view module, never
// with the program's start.
#include <dirent.h>
#include <unistd.h>

#include <QApplication>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/HtmlViewHost.h"
#include "app/MailListModel.h"
#include "app/MainWindow.h"
#include "app/ProgramStart.h"
#include "bench/probes/ShownProbe.h"
#include "tools/standin/StandInService.h"

namespace {

using namespace mailvane::probes;

// The time a user takes from seeing a new row to the click on 查看邮件
// (right click, then the menu entry): a second, on the short side.
constexpr int kReactionMs = 1000;
constexpr int kLaterMails = 5;

// A mail of the usual kind: styled, Chinese and Latin text, a table, links.
std::string SampleMail(int serial) {
  std::string html =
      "<html><head><style>body{font-family:sans-serif;font-size:14px}"
      "td{border:1px solid #ccc;padding:4px}.code{font-size:20px;color:#2a5db0}</style></head><body>"
      "<h2>您的订单已发货 " + std::to_string(serial) +
      "</h2><p>Your sign-in code is <span class='code'>482913</span>.</p><table>";
  for (int i = 0; i < 200; ++i)
    html += "<tr><td>第" + std::to_string(i) + "件商品</td><td>Item " + std::to_string(i) +
            "</td><td><a href=\"https://shop.example/item?id=" + std::to_string(i) + "\">查看</a></td></tr>";
  return html + "</table><p>感谢您的惠顾。Thank you for shopping with us.</p></body></html>";
}

long DescendantsRssKilobytes(pid_t pid) {
  long total = 0;
  const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
  DIR* dir = opendir(tasks.c_str());
  if (!dir) return 0;
  std::vector<pid_t> children;
  while (dirent* entry = readdir(dir)) {
    if (entry->d_name[0] == '.') continue;
    std::ifstream list(tasks + "/" + entry->d_name + "/children");
    for (pid_t child; list >> child;) children.push_back(child);
  }
  closedir(dir);
  for (pid_t child : children) {
    std::ifstream status("/proc/" + std::to_string(child) + "/status");
    std::string line;
    while (std::getline(status, line))
      if (line.rfind("VmRSS:", 0) == 0) total += std::atol(line.c_str() + 6);
    total += DescendantsRssKilobytes(child);
  }
  return total;
}

// Calls then on the window's thread once check() holds, checked every
// millisecond.
void When(QObject* context, std::function<bool()> check, std::function<void()> then) {
  auto* timer = new QTimer(context);
  timer->setTimerType(Qt::PreciseTimer);
  QObject::connect(timer, &QTimer::timeout, context, [timer, check, then] {
    if (!check()) return;
    timer->stop();
    timer->deleteLater();
    then();
  });
  timer->start(1);
}

class Session {
 public:
  Session(mailvane::MainWindow& window, mailvane::standin::StandInService& service)
      : window_(window), service_(service) {}

  void Start() {
    const auto& form = window_.form();
    When(&window_, [&form] { return !form.编辑框2->toPlainText().isEmpty(); }, [this, &form] {
      for (int i = 0; i <= kLaterMails; ++i) {
        mailvane::standin::Mail mail;
        mail.from = "shop@shop.example";
        mail.subject = "订单 " + std::to_string(i);
        mail.content = SampleMail(i);
        service_.AddMail(form.编辑框1->text().toStdString(), mail);
      }
      QTest::mouseClick(form.按钮2, Qt::LeftButton);
      When(&window_, [&form] { return form.mailList->rowCount() == kLaterMails + 1; }, [this] {
        Report("listed_vmhwm_kb", StatusKilobytes("VmHWM"));
        QTimer::singleShot(kReactionMs, &window_, [this] { Open(0); });
      });
    });
  }

 private:
  // Clicks 查看邮件 on row and waits for its page.
  void Open(int row) {
    const auto& form = window_.form();
    form.超级列表框1->setCurrentIndex(form.mailList->index(row, 1));
    const long long start = MonotonicNanoseconds();
    form.查看邮件->trigger();
    auto pane = [this] { return window_.htmlView().pane(); };
    When(&window_, [pane] { return pane() != nullptr; }, [this, pane, start, row] {
      auto finished = std::make_shared<bool>(false);
      pane()->SetLoadFinished([this, pane, start, row, finished](bool) {
        if (*finished) return;
        *finished = true;
        pane()->ReadPlainText([this, start, row](const QString& text) {
          if (!text.contains(QString::fromUtf8("订单已发货"))) std::_Exit(4);
          Opened(row, MonotonicNanoseconds() - start);
        });
      });
    });
  }

  void Opened(int row, long long nanoseconds) {
    if (row == 0) Report("first_ns", nanoseconds);
    else later_.push_back(nanoseconds);
    if (row < kLaterMails) {
      QTimer::singleShot(kReactionMs / 2, &window_, [this, row] { Open(row + 1); });
      return;
    }
    std::sort(later_.begin(), later_.end());
    Report("later_ns", later_[later_.size() / 2]);
    Report("html_vmhwm_kb", StatusKilobytes("VmHWM"));
    Report("helpers_rss_kb", DescendantsRssKilobytes(getpid()));
    QCoreApplication::quit();
  }

  mailvane::MainWindow& window_;
  mailvane::standin::StandInService& service_;
  std::vector<long long> later_;
};

}  // namespace

int main(int, char** argv) {
  mailvane::ProgramStart start(argv[0]);
  mailvane::standin::StandInService service;
  QTemporaryDir data;
  if (!service.Start() || !data.isValid()) return 5;
  const auto domains = service.MailDomains();
  mailvane::MainWindow window(
      mailvane::ServiceEndpoints{service.ServiceRoot(), service.CaptchaUrl(), {domains[0], domains[1]}},
      data.path().toStdString());
  Session session(window, service);
  ShownProbe probe(&window, [&session] { session.Start(); });
  window.show();
  const int status = start.Run();
  window.close();
  return status;
}
