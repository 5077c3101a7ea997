// The real window, offscreen, against the stand-in service on loopback:
// - the inbox refresh, from the click on 按钮2 to the list painted with every
//   row, beside a bare libcurl fetch of the same answer parsed and read with
//   nlohmann (the ratio is the figure);
// - the longest gap between ticks of a 10 ms timer on the window's thread
//   while something arrives (a slow answer, 10,000 and 50,000 rows, the
//   hostile sizes, the HTML view readied), beside the idle window.
#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <dirent.h>
#include <unistd.h>

#include <QApplication>
#include <QEventLoop>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/HtmlViewHost.h"
#include "app/MailListModel.h"
#include "app/MainWindow.h"
#include "app/ProfileFile.h"
#include "app/StatusStrip.h"
#include "bench/probes/ShownProbe.h"
#include "text/CodePage.h"
#include "tools/standin/StandInService.h"
#include "web/WebAccess.h"

namespace {

using Clock = std::chrono::steady_clock;
using mailvane::MainWindow;

double Milliseconds(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const std::size_t mid = values.size() / 2;
  return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

// The stand-in and one window on it, made once for the whole run.
struct Bench {
  mailvane::standin::StandInService service;
  QTemporaryDir data;
  std::unique_ptr<MainWindow> window;
  std::string cookies;  // the session the window was given at start

  bool Start() {
    if (!service.Start() || !data.isValid()) return false;
    const auto domains = service.MailDomains();
    window = std::make_unique<MainWindow>(
        mailvane::ServiceEndpoints{service.ServiceRoot(), service.CaptchaUrl(), {domains[0], domains[1]}},
        data.path().toStdString());
    window->show();
    const auto end = Clock::now() + std::chrono::seconds(30);
    while (window->form().编辑框2->toPlainText().isEmpty() && Clock::now() < end)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    cookies = window->form().编辑框2->toPlainText().toStdString();
    return !cookies.empty();
  }

  // A mailbox of exactly count mails, named after it; the window shows it.
  std::string UseMailbox(int count) {
    const std::string name = "bench" + std::to_string(count);
    if (static_cast<int>(service.Mails(name).size()) != count) service.AddGeneratedMails(name, count);
    window->form().编辑框1->setText(QString::fromStdString(name));
    return name;
  }
};

Bench* bench = nullptr;

// Runs the window's event loop until done() holds after a paint of the
// watched widget (by default the mail list; checked at every paint and
// every tick), or a minute has passed. Meanwhile a 10 ms timer ticks; the
// longest gap between its ticks is kept.
class EventLoopProbe : public QObject {
 public:
  explicit EventLoopProbe(std::function<bool()> done, QWidget* watched = nullptr)
      : done_(std::move(done)) {
    viewport_ = watched ? watched : bench->window->form().超级列表框1->viewport();
    viewport_->installEventFilter(this);
    ticker_.setTimerType(Qt::PreciseTimer);
    connect(&ticker_, &QTimer::timeout, this, [this] { Tick(); });
  }
  ~EventLoopProbe() override { viewport_->removeEventFilter(this); }

  // Starts the timer, runs action, and loops until done; false on time-out.
  bool Run(const std::function<void()>& action) {
    last_ = Clock::now();
    ticker_.start(10);
    QTimer::singleShot(60000, &loop_, [this] { loop_.exit(1); });
    action();
    const bool ok = loop_.exec() == 0;
    ticker_.stop();
    return ok;
  }
  double LongestGapMs() const { return Milliseconds(longestGap_); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == viewport_ && event->type() == QEvent::Paint && done_())
      QTimer::singleShot(0, &loop_, [this] { loop_.exit(0); });  // once the paint is over
    return false;
  }

 private:
  void Tick() {
    const Clock::time_point now = Clock::now();
    longestGap_ = std::max(longestGap_, now - last_);
    last_ = now;
    if (done_()) viewport_->update();  // a paint that shows the final state ends the loop
  }

  std::function<bool()> done_;
  QWidget* viewport_;
  QTimer ticker_;
  QEventLoop loop_;
  Clock::time_point last_;
  Clock::duration longestGap_{};
};

// The list emptied first, so a full list is this refresh's.
bool RefreshThroughWindow(int rows, double* longestGapMs = nullptr) {
  const MainWindow& window = *bench->window;
  window.form().mailList->DeleteAllRows();
  window.form().标签11->clear();
  QCoreApplication::processEvents();
  EventLoopProbe probe([&] {
    return window.form().mailList->rowCount() == rows && !window.form().标签11->text().isEmpty();
  });
  const bool ok = probe.Run([&] { QTest::mouseClick(window.form().按钮2, Qt::LeftButton); });
  if (longestGapMs) *longestGapMs = probe.LongestGapMs();
  return ok;
}

size_t Collect(char* data, size_t size, size_t count, void* out) {
  static_cast<std::string*>(out)->append(data, size * count);
  return size * count;
}

std::string FieldText(const nlohmann::ordered_json& value) {
  if (value.is_string()) return value.get<std::string>();
  if (value.is_number_integer()) return std::to_string(value.get<long long>());
  return {};
}

// The same request on a plain curl handle, the same answer parsed and the same
// fields read; the number of mails read.
int BareRefresh(const std::string& mailbox) {
  CURL* curl = curl_easy_init();
  const std::string url = bench->service.ServiceRoot();
  const std::string body = "data=" + mailbox + "&type=refresh&arg=";
  std::string answer;
  curl_slist* headers = curl_slist_append(nullptr, ("Cookie: " + bench->cookies).c_str());
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.c_str());
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Collect);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &answer);
  const CURLcode result = curl_easy_perform(curl);
  curl_slist_free_all(headers);
  curl_easy_cleanup(curl);
  if (result != CURLE_OK) return -1;

  const auto json = nlohmann::ordered_json::parse(answer, nullptr, false);
  if (json.is_discarded()) return -1;
  const auto& inbox = json["data"][0];
  benchmark::DoNotOptimize(FieldText(inbox["user"]["ADDTIME"]));
  benchmark::DoNotOptimize(FieldText(inbox["user"]["EXPIRETIME"]));
  int mails = 0;
  for (const auto& mail : inbox["list"]) {
    benchmark::DoNotOptimize(FieldText(mail["TO"]));
    benchmark::DoNotOptimize(FieldText(mail["SENDTIME"]));
    benchmark::DoNotOptimize(FieldText(mail["FROM"]));
    benchmark::DoNotOptimize(FieldText(mail["MID"]));
    ++mails;
  }
  return mails;
}

void InboxRefresh(benchmark::State& state) {
  const int mails = static_cast<int>(state.range(0));
  const std::string mailbox = bench->UseMailbox(mails);
  std::vector<double> windowMs, bareMs;
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    if (!RefreshThroughWindow(mails)) {
      state.SkipWithError("the list never showed every mail");
      return;
    }
    const Clock::time_point shown = Clock::now();
    if (BareRefresh(mailbox) != mails) {
      state.SkipWithError("the bare fetch did not read every mail");
      return;
    }
    const Clock::time_point bare = Clock::now();
    windowMs.push_back(Milliseconds(shown - start));
    bareMs.push_back(Milliseconds(bare - shown));
    state.SetIterationTime(std::chrono::duration<double>(shown - start).count());
  }
  state.counters["window_ms"] = Median(windowMs);
  state.counters["bare_ms"] = Median(bareMs);
  state.counters["ratio"] = Median(windowMs) / Median(bareMs);
}

// Stalls: the longest gap between ticks of the 10 ms timer while something
// arrives, over several iterations, beside the same timer in the idle
// window. The figure is the excess of the median longest gap over the idle
// window's median longest gap.
constexpr int kStallIterations = 5;

// The longest gap while action runs until done, the median of the
// iterations; setup runs before each, outside the measure.
double MedianLongestGap(benchmark::State& state, const std::function<void()>& setup,
                        const std::function<void()>& action, const std::function<bool()>& done,
                        QWidget* watched = nullptr) {
  std::vector<double> gaps;
  for (auto _ : state) {
    if (setup) setup();
    QCoreApplication::processEvents();
    const Clock::time_point start = Clock::now();
    EventLoopProbe probe(done, watched);
    if (!probe.Run(action)) {
      state.SkipWithError("the window never showed what arrived");
      return 0;
    }
    gaps.push_back(probe.LongestGapMs());
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
  }
  const double median = Median(gaps);
  state.counters["longest_gap_ms"] = median;
  return median;
}

// The idle window for two seconds, as long as the longest arrival measured.
void StallIdle(benchmark::State& state) {
  Clock::time_point start;
  MedianLongestGap(
      state, nullptr, [&] { start = Clock::now(); },
      [&] { return Clock::now() - start >= std::chrono::seconds(2); });
}

void StallSlowAnswer(benchmark::State& state) {
  bench->UseMailbox(3);
  bench->service.SetStallSeconds(2);
  bench->service.SetFailure("refresh", mailvane::standin::Failure::Stall);
  std::vector<double> gaps;
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    double gap = 0;
    if (!RefreshThroughWindow(3, &gap)) {
      state.SkipWithError("the slow refresh never ended");
      break;
    }
    gaps.push_back(gap);
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
  }
  bench->service.SetFailure("refresh", mailvane::standin::Failure::None);
  state.counters["longest_gap_ms"] = Median(gaps);
}

// A refresh listing rows mails, from the click to every row painted.
void StallRows(benchmark::State& state) {
  const int rows = static_cast<int>(state.range(0));
  bench->UseMailbox(rows);
  std::vector<double> gaps;
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    double gap = 0;
    if (!RefreshThroughWindow(rows, &gap)) {
      state.SkipWithError("the list never showed every mail");
      break;
    }
    gaps.push_back(gap);
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
  }
  state.counters["longest_gap_ms"] = Median(gaps);
}

// 按钮1: the service gives a new mailbox and sets cookies far longer than
// browsers keep beside its own.
void StallHugeCookies(benchmark::State& state) {
  const MainWindow& window = *bench->window;
  bench->service.SetFailure("renew", mailvane::standin::Failure::HugeCookies);
  QString before;
  MedianLongestGap(
      state,
      [&] {
        // The last change has ended (its busy cursor is gone): a click while
        // it runs starts no other.
        const auto end = Clock::now() + std::chrono::seconds(30);
        while (QApplication::overrideCursor() && Clock::now() < end)
          QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        before = window.form().编辑框1->text();
      },
      [&] { window.form().按钮1->click(); },
      [&] {
        return window.form().编辑框1->text() != before &&
               window.form().编辑框2->toPlainText().contains("mv_box=" + window.form().编辑框1->text());
      });
  bench->service.SetFailure("renew", mailvane::standin::Failure::None);
}

// A window started on a config.ini whose cookie text is long: from its
// construction to its cookie text shown and painted, beside the same start
// with a short cookie text (a start is no idle window, so it is its own
// baseline).
void StallSettingsCookie(benchmark::State& state) {
  const int length = static_cast<int>(state.range(0));
  QTemporaryDir directory;
  const std::string path = directory.path().toStdString() + "/config.ini";
  const std::string section = mailvane::Utf8ToLocal("保存数据");
  mailvane::WriteProfileString(path, section, mailvane::Utf8ToLocal("邮箱ID"), "box7");
  mailvane::WriteProfileString(path, section, mailvane::Utf8ToLocal("邮箱dz"), "example.invalid");
  mailvane::WriteProfileString(path, section, "cookies", "mv_sid=" + std::string(length, 'c'));
  std::unique_ptr<MainWindow> started;
  std::vector<double> gaps;
  for (auto _ : state) {
    started.reset();
    mailvane::ResumeRequests();
    QCoreApplication::processEvents();
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    Clock::time_point last = Clock::now();
    Clock::duration longest{};
    QObject::connect(&ticker, &QTimer::timeout, [&] {
      longest = std::max(longest, Clock::now() - last);
      last = Clock::now();
    });
    const Clock::time_point start = Clock::now();
    ticker.start(10);
    started = std::make_unique<MainWindow>(
        mailvane::ServiceEndpoints{"http://127.0.0.1:9/", "http://127.0.0.1:9/?rnd=", {"example.invalid"}},
        directory.path().toStdString());
    started->show();
    const auto end = Clock::now() + std::chrono::seconds(60);
    while (Clock::now() < end && started->form().编辑框2->toPlainText().size() < std::min(length, 4000))
      QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    started->form().编辑框2->repaint();
    const Clock::time_point settle = Clock::now() + std::chrono::milliseconds(100);
    while (Clock::now() < settle) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    gaps.push_back(Milliseconds(longest));
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
  }
  started.reset();
  mailvane::ResumeRequests();  // a window's end cancels every request of the process
  state.counters["longest_gap_ms"] = Median(gaps);
}

// Opens row of the window's list with 选择框2 as html says, until the
// reader shows the mail (the page loaded, for HTML) and its captcha.
void StallOpenMail(benchmark::State& state, int row, bool html,
                   const std::function<bool()>& contentShown) {
  const MainWindow& window = *bench->window;
  const auto& form = window.form();
  if (form.选择框2->isChecked() != html) QTest::mouseClick(form.选择框2, Qt::LeftButton);
  // Loaded now if the background loading has not yet: the load's end is
  // watched through the view.
  if (html) window.htmlView().EnsureLoaded();
  auto loaded = std::make_shared<bool>(false);
  MedianLongestGap(
      state,
      [&] {
        form.编辑框_内容->clear();
        form.图片框_yzm->clear();
        *loaded = false;
        if (mailvane::HtmlViewPane* pane = window.htmlView().pane())
          pane->SetLoadFinished([loaded](bool) { *loaded = true; });
        form.超级列表框1->setCurrentIndex(form.mailList->index(row, 1));
      },
      [&] { form.查看邮件->trigger(); },
      [&] {
        return contentShown() && !form.图片框_yzm->pixmap().isNull() && (!html || *loaded);
      },
      form.分组框1);
  if (!form.选择框2->isChecked()) QTest::mouseClick(form.选择框2, Qt::LeftButton);
  form.分组框1->hide();
}

// A mailbox whose one mail has a megabyte of subject, sender and time.
std::string UseHugeFieldsMailbox() {
  const std::string name = "benchhugefields";
  if (bench->service.Mails(name).empty()) {
    mailvane::standin::Mail mail;
    mail.subject = "S" + std::string(1 << 20, 's');
    mail.from = "F" + std::string(1 << 20, 'f') + "@example.test";
    mail.sendTime = "2026-12-12 10:00:00" + std::string(1 << 20, '9');
    mail.content = "Plain words of a mail.";
    bench->service.AddMail(name, mail);
  }
  bench->window->form().编辑框1->setText(QString::fromStdString(name));
  return name;
}

void StallHugeFieldsListed(benchmark::State& state) {
  UseHugeFieldsMailbox();
  std::vector<double> gaps;
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    double gap = 0;
    if (!RefreshThroughWindow(1, &gap)) {
      state.SkipWithError("the mail was never listed");
      break;
    }
    gaps.push_back(gap);
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
  }
  state.counters["longest_gap_ms"] = Median(gaps);
}

void StallHugeFieldsOpened(benchmark::State& state) {
  UseHugeFieldsMailbox();
  if (!RefreshThroughWindow(1)) {
    state.SkipWithError("the mail was never listed");
    return;
  }
  const auto& form = bench->window->form();
  StallOpenMail(state, 0, false, [&] {
    return form.分组框1->title().startsWith("Ssss") && form.编辑框_内容->toPlainText().startsWith("Plain");
  });
}

// The 5 MB mail: the plain-text sample mail answered with 5 MB of content.
void StallHugeMail(benchmark::State& state) {
  const bool html = state.range(0) != 0;
  const std::string name = "benchhugemail";
  if (bench->service.Mails(name).empty()) bench->service.AddSampleMails(name);
  bench->window->form().编辑框1->setText(QString::fromStdString(name));
  if (!RefreshThroughWindow(3)) {
    state.SkipWithError("the mails were never listed");
    return;
  }
  const auto& form = bench->window->form();
  bench->service.SetFailure("mailinfo", mailvane::standin::Failure::HugeMail);
  // Its last line, not its whole text: copying 5 MB at each look would
  // itself stall the window being measured.
  StallOpenMail(state, 1, html, [&] {
    return form.编辑框_内容->document()->lastBlock().text().endsWith("<p>THE END</p></body></html>");
  });
  bench->service.SetFailure("mailinfo", mailvane::standin::Failure::None);
}

// The first mail listed in a run with 选择框2 ticked: the HTML view is
// readied in the background from then on. From the click until the view
// exists and a second more has passed.
void StallHtmlViewPreload(benchmark::State& state) {
  const MainWindow& window = *bench->window;
  if (window.htmlView().pane()) {
    state.SkipWithError("the HTML view was loaded before");
    return;
  }
  bench->UseMailbox(3);
  Clock::time_point loaded{};
  MedianLongestGap(
      state, [&] { loaded = {}; },
      [&] { QTest::mouseClick(window.form().按钮2, Qt::LeftButton); },
      [&] {
        if (!window.htmlView().pane()) return false;
        if (loaded == Clock::time_point{}) loaded = Clock::now();
        return Clock::now() - loaded >= std::chrono::seconds(1);
      });
}

// The soak: 10,000 refreshes in a row by the auto-refresh (its sleeps cut to
// nothing), then mails opened, HTML and text by turns (300 in all, 20 of them
// in the warm-up). Resident memory, threads and open file descriptors after
// the warm-up (20 mails, 1,000 refreshes) and at the end.
int Entries(const char* directory) {
  int count = 0;
  if (DIR* dir = opendir(directory)) {
    while (dirent* entry = readdir(dir))
      if (entry->d_name[0] != '.') ++count;
    closedir(dir);
  }
  return count;
}

bool PumpUntil(const std::function<bool()>& done, std::chrono::seconds limit) {
  const auto end = Clock::now() + limit;
  while (!done()) {
    if (Clock::now() > end) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  }
  return true;
}

// Opens count mails of the 3-mail list, HTML and text by turns.
bool OpenMails(int count) {
  const MainWindow& window = *bench->window;
  const auto& form = window.form();
  auto loaded = std::make_shared<bool>(false);
  for (int i = 0; i < count; ++i) {
    const bool html = i % 2 == 0;
    if (form.选择框2->isChecked() != html) QTest::mouseClick(form.选择框2, Qt::LeftButton);
    form.图片框_yzm->clear();
    *loaded = false;
    // Readied in the background since the list holds mails.
    if (html && !PumpUntil([&] { return window.htmlView().pane() != nullptr; }, std::chrono::seconds(30)))
      return false;
    if (mailvane::HtmlViewPane* pane = window.htmlView().pane())
      pane->SetLoadFinished([loaded](bool) { *loaded = true; });
    form.超级列表框1->setCurrentIndex(form.mailList->index(i % 3, 1));
    form.查看邮件->trigger();
    if (!PumpUntil([&] { return !form.图片框_yzm->pixmap().isNull() && (!html || *loaded); },
                   std::chrono::seconds(30)))
      return false;
  }
  form.分组框1->hide();
  return true;
}

void Soak(benchmark::State& state) {
  MainWindow& window = *bench->window;
  const auto& form = window.form();
  const std::string name = "benchsoak";
  if (bench->service.Mails(name).empty()) bench->service.AddSampleMails(name);
  form.编辑框1->setText(QString::fromStdString(name));
  auto refreshes = std::make_shared<std::atomic<int>>(0);
  window.setOperationHookForTesting([refreshes](std::string_view operation) {
    if (operation == "RefreshInbox") ++*refreshes;
  });
  window.setAutoRefreshSleepForTesting(std::chrono::milliseconds(0));
  long warmRss = 0, endRss = 0;
  int warmThreads = 0, endThreads = 0, warmFds = 0, endFds = 0;
  // Refreshes by the auto-refresh until the count is reached; the stand-in
  // forgets its records meanwhile, its memory is not the window's.
  auto refreshUntil = [&](int count) {
    if (!form.选择框1->isChecked()) QTest::mouseClick(form.选择框1, Qt::LeftButton);
    const bool ok = PumpUntil([&] {
      if (*refreshes % 500 == 0) bench->service.ClearRequests();
      return *refreshes >= count;
    }, std::chrono::seconds(300));
    QTest::mouseClick(form.选择框1, Qt::LeftButton);  // off: the worker ends at its next test
    PumpUntil([] { return false; }, std::chrono::seconds(1));
    bench->service.ClearRequests();
    return ok;
  };
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    if (!RefreshThroughWindow(3) || !OpenMails(20) || !refreshUntil(1000)) {
      state.SkipWithError("the warm-up did not finish");
      break;
    }
    warmRss = mailvane::probes::StatusKilobytes("VmRSS");
    warmThreads = Entries("/proc/self/task");
    warmFds = Entries("/proc/self/fd");
    if (!refreshUntil(10000) || !RefreshThroughWindow(3) || !OpenMails(280)) {
      state.SkipWithError("the soak did not finish");
      break;
    }
    PumpUntil([] { return false; }, std::chrono::seconds(1));
    endRss = mailvane::probes::StatusKilobytes("VmRSS");
    endThreads = Entries("/proc/self/task");
    endFds = Entries("/proc/self/fd");
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
  }
  window.setOperationHookForTesting({});
  state.counters["refreshes"] = refreshes->load();
  state.counters["rss_growth_kb"] = static_cast<double>(endRss - warmRss);
  state.counters["warm_threads"] = warmThreads;
  state.counters["end_threads"] = endThreads;
  state.counters["warm_fds"] = warmFds;
  state.counters["end_fds"] = endFds;
}

// First: the HTML view is readied as the list first holds a mail.
BENCHMARK(StallHtmlViewPreload)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(InboxRefresh)->Arg(1000)->Iterations(8)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(InboxRefresh)->Arg(10000)->Iterations(6)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(StallIdle)->Iterations(kStallIterations)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(StallSlowAnswer)->Iterations(kStallIterations)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(StallRows)->Arg(10000)->Arg(50000)->Iterations(kStallIterations)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(StallHugeCookies)->Iterations(kStallIterations)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(StallSettingsCookie)->Arg(9)->Arg(1 << 20)->Iterations(kStallIterations)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(StallHugeFieldsListed)->Iterations(kStallIterations)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(StallHugeFieldsOpened)->Iterations(kStallIterations)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(StallHugeMail)->Arg(0)->Arg(1)->Iterations(kStallIterations)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(Soak)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);  // as the program: the web engine needs it
  QApplication application(argc, argv);
  mailvane::InitWebAccess();
  Bench shared;
  if (!shared.Start()) {
    fprintf(stderr, "bench_window: the window got no mailbox from the stand-in\n");
    return 1;
  }
  bench = &shared;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  shared.window.reset();
  return 0;
}
