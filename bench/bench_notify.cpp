// New mail to the user: from the moment the stand-in has written the refresh
// answer that lists a new verification mail to the desktop notification
// carrying its code, on loopback, the background read of the mail included.
// The real window, offscreen, with a private session bus and a recording
// notification server in this process.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "app/MailListModel.h"
#include "app/MainWindow.h"
#include "tests/service/NotificationServer.h"
#include "tools/standin/StandInService.h"
#include "web/WebAccess.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Bench {
  mailvane::standin::StandInService service;
  QTemporaryDir data;
  std::unique_ptr<mailvane::NotificationServer> notifications;
  std::unique_ptr<mailvane::MainWindow> window;
};
Bench* bench = nullptr;

bool PumpUntil(const std::function<bool()>& done, std::chrono::seconds limit = std::chrono::seconds(30)) {
  const auto end = Clock::now() + limit;
  while (!done()) {
    if (Clock::now() > end) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
  }
  return true;
}

double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const std::size_t mid = values.size() / 2;
  return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

void NewMailNotified(benchmark::State& state) {
  const auto& form = bench->window->form();
  std::vector<double> latencies;
  for (auto _ : state) {
    const std::size_t before = bench->notifications->calls().size();
    bench->service.DeliverMail(3);  // a sign-up code
    QTest::mouseClick(form.按钮2, Qt::LeftButton);
    // Checked right after each turn of the event loop, which is where the
    // Notify call is served.
    if (!PumpUntil([&] { return bench->notifications->calls().size() > before; })) {
      state.SkipWithError("no notification came");
      return;
    }
    const Clock::time_point notified = Clock::now();
    if (bench->notifications->calls().back().body.isEmpty()) {
      state.SkipWithError("the notification carried nothing");
      return;
    }
    const double ms =
        std::chrono::duration<double, std::milli>(notified - bench->service.AnswerSent("refresh")).count();
    latencies.push_back(ms);
    state.SetIterationTime(ms / 1e3);
    PumpUntil([] { return false; }, std::chrono::seconds(0));
  }
  state.counters["notify_ms"] = Median(latencies);
}
BENCHMARK(NewMailNotified)->Iterations(15)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  if (!mailvane::StartPrivateSessionBus()) {
    fprintf(stderr, "bench_notify: no dbus-daemon for a private session bus\n");
    return 1;
  }
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);  // as the program: the web engine needs it
  QApplication application(argc, argv);
  mailvane::InitWebAccess();
  Bench shared;
  shared.notifications = std::make_unique<mailvane::NotificationServer>();
  if (!shared.service.Start() || !shared.data.isValid() || !shared.notifications->Register()) return 1;
  const auto domains = shared.service.MailDomains();
  shared.window = std::make_unique<mailvane::MainWindow>(
      mailvane::ServiceEndpoints{shared.service.ServiceRoot(), shared.service.CaptchaUrl(), {domains[0], domains[1]}},
      shared.data.path().toStdString());
  shared.window->show();
  const auto& form = shared.window->form();
  // The mailbox in place and seen once, so that what arrives later is new.
  if (!PumpUntil([&] { return !form.编辑框2->toPlainText().isEmpty(); })) return 1;
  shared.service.AddSampleMails(form.编辑框1->text().toStdString());
  QTest::mouseClick(form.按钮2, Qt::LeftButton);
  if (!PumpUntil([&] { return form.mailList->rowCount() == 3; })) return 1;
  PumpUntil([] { return false; }, std::chrono::seconds(1));
  bench = &shared;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  shared.window.reset();
  return 0;
}
