#pragma once
// The main window: the form, its events, the mailbox kept in config.ini
// between runs, and the workers that run the service operations so that the
// window never waits for the network.
#include <QHash>
#include <QWidget>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_set>
#include <vector>

#include "app/CommandQueue.h"
#include "app/DataDirectory.h"
#include "app/MainForm.h"
#include "service/Service.h"

namespace mailvane {

class DesktopNotifications;
class HtmlViewHost;
class MailboxHistory;
class MailboxMenu;
class OptionsFile;
class ReaderCodeBar;
class SeenMailStore;
class StatusStrip;
class TrayIcon;
class WindowBackend;
struct HistoryEntry;

class MainWindow : public QWidget {
 public:
  // dataDirectory holds config.ini and html.htm (file-system bytes, no
  // trailing separator).
  explicit MainWindow(ServiceEndpoints endpoints,
                      std::string dataDirectory = ToFileSystemPath(DefaultDataDirectory()));
  ~MainWindow() override;

  const MainForm& form() const { return form_; }
  const std::shared_ptr<WindowBackend>& backend() const { return backend_; }
  HtmlViewHost& htmlView() const { return *htmlView_; }
  const std::string& dataDirectory() const { return dataDirectory_; }
  std::string SettingsPath() const { return dataDirectory_ + "/config.ini"; }
  StatusStrip& statusStrip() const { return *strip_; }
  ReaderCodeBar& codeBar() const { return *codeBar_; }
  MailboxMenu& mailboxMenu() const { return *mailboxMenu_; }
  DesktopNotifications& notifications() const { return *notifications_; }
  MailboxHistory& history() const { return *history_; }
  QAction* copyCodeAction() const { return copyCodeAction_; }

  // The window's own handlers.
  void CopyAddress();
  void ShowMailMenu();
  void HideReader();
  void PrepareMailbox();
  void LoadSettings();
  void SaveSettings();
  static void ExitCleanup();
  void StartAutoRefresh();

  // Opens the mail of the list's current row in the reader.
  void OpenMail();
  // Selects the row of mid and opens it, bringing the window to the front.
  void OpenMailById(const QString& mid);
  // Puts the mailbox's three texts into the boxes and refreshes.
  void SwitchToMailbox(const HistoryEntry& entry);

  // Tests only: the length of each of the five sleeps between refreshes
  // (1000 ms), and a call made on the operation's own thread just before
  // each service operation, with its name.
  void setAutoRefreshSleepForTesting(std::chrono::milliseconds sleep);
  using OperationHook = std::function<void(std::string_view operation)>;
  void setOperationHookForTesting(OperationHook hook);

  // Called on the window's thread with what the operations report.
  class Events;
  void OnSucceeded(Operation operation);
  void OnFailed(Operation operation, const OperationFailure& failure);
  struct Listed {
    InboxListing listing;
    std::string domain;
    std::vector<std::string> newMids;
    std::unordered_set<std::string> opened;
    std::unordered_set<std::string> fetched;
  };
  void OnInboxListed(const Listed& listed);
  void OnMailOpened(std::uint64_t readerTicket, const std::string& mid, const QString& code,
                    const QString& link);

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  using OperationFunction = void (*)(const ServiceContext&);

  void WireEvents();
  void WireKeys();
  void RunOperation(std::string_view name, OperationFunction operation, std::uint64_t readerTicket = 0);
  // Runs on the command thread. An exclusive command shows the busy cursor
  // while it runs and is not started again before it has finished.
  void PostCommand(std::string_view name, OperationFunction operation, bool exclusive = false);
  void FinishExclusiveCommand(const std::string& name);
  // New mails: read in the background (for their code) and notified.
  void AnnounceNewMails(const Listed& listed);
  void ReadInBackground(const std::string& mailbox, const std::string& name, const std::string& cookies,
                        const std::string& mid, std::function<void(const MailAnswer&, bool ok)> done);
  void CopySelectedCode();
  void CopyCode(const QString& code);
  void UpdateTray();
  std::string MailboxKey(const std::string& name, const std::string& domain) const {
    return name + "@" + domain;
  }
  void AutoRefreshLoop();
  bool AutoRefreshTicked();
  void Shutdown();

  ServiceEndpoints endpoints_;
  std::string dataDirectory_;
  MainForm form_;
  std::unique_ptr<HtmlViewHost> htmlView_;
  std::shared_ptr<WindowBackend> backend_;
  std::unique_ptr<SeenMailStore> seen_;
  std::unique_ptr<MailboxHistory> history_;
  std::unique_ptr<OptionsFile> options_;
  std::unique_ptr<Events> events_;
  LatestReader readers_;
  std::uint64_t latestReader_ = 0;  // window thread only
  StatusStrip* strip_;
  ReaderCodeBar* codeBar_;
  MailboxMenu* mailboxMenu_;
  DesktopNotifications* notifications_;
  TrayIcon* tray_ = nullptr;  // only where the desktop has a tray
  QAction* copyCodeAction_;
  QHash<QString, QString> codes_;  // MID -> code found in it; window thread only

  std::set<std::string> exclusiveRunning_;  // window thread only
  bool busyCursorShown_ = false;
  bool shutDown_ = false;

  StopSignal stop_;
  ReadyGate firstMailbox_;  // held while the first mailbox is being fetched
  std::atomic<long long> autoRefreshSleepMs_{1000};
  bool autoRefreshRunning_ = false;  // window thread only
  std::thread autoRefreshThread_;

  std::mutex hookMutex_;
  OperationHook operationHook_;

  // Declared last: destroyed first, after Shutdown() has stopped them.
  WorkerThreads mailReaders_;
  CommandQueue commands_;
};

}  // namespace mailvane
