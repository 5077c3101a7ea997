#include "app/MainWindow.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QCursor>
#include <QDateTime>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QShortcut>
#include <QTimer>

#include "app/AppIcon.h"
#include "app/DesktopNotifications.h"
#include "app/FailureText.h"
#include "app/HtmlViewHost.h"
#include "app/MailListModel.h"
#include "app/MailboxMenu.h"
#include "app/ProfileFile.h"
#include "app/ReaderCodeBar.h"
#include "app/StatusStrip.h"
#include "app/TrayIcon.h"
#include "app/WindowBackend.h"
#include "service/ServiceSettings.h"
#include "service/TimeLeft.h"
#include "service/Verification.h"
#include "store/MailboxHistory.h"
#include "store/OptionsFile.h"
#include "store/SeenMails.h"
#include "text/CodePage.h"
#include "web/WebAccess.h"

namespace mailvane {

namespace {

constexpr int kAutoRefreshSleeps = 5;

std::string SettingsSection() { return Utf8ToLocal("保存数据"); }
std::string MailboxNameKey() { return Utf8ToLocal("邮箱ID"); }
std::string MailDomainKey() { return Utf8ToLocal("邮箱dz"); }
std::string CookiesKey() { return "cookies"; }

// At most this many new mails of one refresh get a notification of their
// own (and have their content read for a code); more give one summary.
constexpr std::size_t kNotifiedMailsPerRefresh = 3;

QString FromLocal(const std::string& text) { return QString::fromUtf8(LocalToUtf8(text)); }

}  // namespace

// What the operations report, from their own threads. Work that touches
// files (the seen mails, the history) or reads a whole mail is done here, off
// the window's thread; the window gets the results as values.
class MainWindow::Events : public ServiceObserver {
 public:
  explicit Events(MainWindow* window) : window_(window), backend_(window->backend_) {}

  void Succeeded(Operation operation) override {
    if (operation == Operation::kFetchMailbox || operation == Operation::kChangeMailbox)
      RecordCurrentMailbox();
    backend_->PostToWindowThread([w = window_, operation] { w->OnSucceeded(operation); });
  }

  void Failed(Operation operation, const OperationFailure& failure) override {
    backend_->PostToWindowThread([w = window_, operation, failure] { w->OnFailed(operation, failure); });
  }

  void InboxListed(const InboxListing& listing) override {
    Listed listed{listing, backend_->ReadText("组合框1"), {}, {}, {}};
    const std::string mailbox = window_->MailboxKey(listing.mailboxName, listed.domain);
    std::vector<std::string> mids;
    mids.reserve(listing.mails.size());
    for (const ListedMail& mail : listing.mails) mids.push_back(mail.mid);
    listed.newMids = window_->seen_->TakeNew(mailbox, mids);
    for (const std::string& mid : mids) {
      const MailMark mark = window_->seen_->Mark(mailbox, mid);
      if (mark == MailMark::kOpened) listed.opened.insert(mid);
      if (mark == MailMark::kFetched) listed.fetched.insert(mid);
    }
    window_->history_->RecordUse(listing.mailboxName, listed.domain, listing.cookies, Now());
    window_->history_->RecordEndTime(listing.mailboxName, listed.domain, listing.endTime);
    backend_->PostToWindowThread([w = window_, listed = std::move(listed)] { w->OnInboxListed(listed); });
  }

  void MailOpened(const OpenedMail& mail) override {
    const std::string mailbox =
        window_->MailboxKey(backend_->ReadText("编辑框1"), backend_->ReadText("组合框1"));
    window_->seen_->SetMark(mailbox, mail.mid, MailMark::kOpened);
    const QString code = FromLocal(FindVerificationCode(mail.subject, mail.content));
    const QString link = FromLocal(FindVerificationLink(mail.subject, mail.content));
    backend_->PostToWindowThread([w = window_, ticket = mail.readerTicket, mid = mail.mid, code, link] {
      w->OnMailOpened(ticket, mid, code, link);
    });
  }

  static std::int64_t Now() { return QDateTime::currentSecsSinceEpoch(); }

 private:
  void RecordCurrentMailbox() {
    window_->history_->RecordUse(backend_->ReadText("编辑框1"), backend_->ReadText("组合框1"),
                                 backend_->ReadText("编辑框2"), Now());
  }

  MainWindow* window_;
  std::shared_ptr<WindowBackend> backend_;
};

MainWindow::MainWindow(ServiceEndpoints endpoints, std::string dataDirectory)
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                           Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      endpoints_(std::move(endpoints)),
      dataDirectory_(std::move(dataDirectory)),
      form_(this, endpoints_.mailDomains),
      htmlView_(std::make_unique<HtmlViewHost>(form_.超文本浏览框1)),
      backend_(WindowBackend::Create(this, htmlView_.get())),
      seen_(std::make_unique<SeenMailStore>(dataDirectory_ + "/seen-mails.txt")),
      history_(std::make_unique<MailboxHistory>(dataDirectory_ + "/mailboxes.txt")),
      options_(std::make_unique<OptionsFile>(dataDirectory_ + "/options.txt")),
      events_(std::make_unique<Events>(this)) {
  setWindowTitle(QStringLiteral("Mailvane"));
  setWindowIcon(AppIcon());
  strip_ = new StatusStrip(this);
  codeBar_ = new ReaderCodeBar(form_.分组框1);
  mailboxMenu_ = new MailboxMenu(
      this,
      MailboxMenuActions{[this] { return history_->Entries(); },
                         [this](const HistoryEntry& entry) { SwitchToMailbox(entry); },
                         [this](const HistoryEntry& entry) {
                           history_->Remove(entry.name, entry.domain);
                         }},
      options_.get());
  // The reader panel lies over the whole form: when shown it covers these
  // too, as it covers the form's own controls.
  strip_->stackUnder(form_.分组框1);
  mailboxMenu_->stackUnder(form_.分组框1);
  copyCodeAction_ = form_.菜单->addAction(QCoreApplication::translate("Mailvane", "复制验证码"));
  copyCodeAction_->setObjectName(QStringLiteral("复制验证码"));
  notifications_ = new DesktopNotifications(this);
  if (QSystemTrayIcon::isSystemTrayAvailable()) {
    tray_ = new TrayIcon(this,
                         TrayActions{[this] { CopyAddress(); },
                                     [this] { PostCommand("RefreshInbox", RefreshInbox); },
                                     [this] {
                                       if (isVisible() && !isMinimized()) {
                                         hide();
                                       } else {
                                         showNormal();
                                         raise();
                                         activateWindow();
                                       }
                                     }},
                         options_.get());
    notifications_->SetTray(tray_);
    tray_->show();
  }
  // A fixed frame: 585 by 382 outside, with a 3-pixel border and a 19-pixel
  // caption around this client area.
  setFixedSize(kClientWidth, kClientHeight);
  move(50, 50);
  WireEvents();
  // The window's created event: once the window and its controls exist.
  QTimer::singleShot(0, this, [this] { PrepareMailbox(); });
}

MainWindow::~MainWindow() {
  Shutdown();
  htmlView_.reset();  // the view goes before the placeholder that holds it
}

void MainWindow::WireEvents() {
  connect(form_.按钮4, &QPushButton::clicked, this, [this] { CopyAddress(); });
  connect(form_.按钮1, &QPushButton::clicked, this,
          [this] { PostCommand("ChangeMailbox", ChangeMailbox, true); });
  connect(form_.按钮2, &QPushButton::clicked, this,
          [this] { PostCommand("RefreshInbox", RefreshInbox); });
  connect(form_.选择框1, &QCheckBox::clicked, this, [this] { StartAutoRefresh(); });
  connect(form_.超级列表框1, &QWidget::customContextMenuRequested, this,
          [this] { ShowMailMenu(); });
  connect(form_.查看邮件, &QAction::triggered, this, [this] { OpenMail(); });
  connect(form_.删除邮件, &QAction::triggered, this,
          [this] { PostCommand("DeleteMail", DeleteMail, true); });
  connect(form_.选择框2, &QCheckBox::clicked, this,
          [this] { RunOperation("ShowHtml", ShowHtml); });
  connect(form_.按钮3, &QPushButton::clicked, this,
          [this] { PostCommand("SendReply", SendReply, true); });
  form_.图片框1->installEventFilter(this);
  form_.图片框_yzm->installEventFilter(this);
  // Double-click or Enter on a row opens it, as 查看邮件 does.
  connect(form_.超级列表框1, &QAbstractItemView::doubleClicked, this, [this] { OpenMail(); });
  form_.超级列表框1->installEventFilter(this);
  connect(copyCodeAction_, &QAction::triggered, this, [this] { CopySelectedCode(); });
  connect(notifications_, &DesktopNotifications::OpenMailRequested, this,
          [this](const QString& mid) { OpenMailById(mid); });
  connect(notifications_, &DesktopNotifications::CopyCodeRequested, this,
          [this](const QString& code) { CopyCode(code); });
  WireKeys();
}

void MainWindow::WireKeys() {
  auto bind = [this](const QKeySequence& keys, std::function<void()> run) {
    auto* shortcut = new QShortcut(keys, this);
    shortcut->setContext(Qt::WindowShortcut);
    connect(shortcut, &QShortcut::activated, this, std::move(run));
  };
  bind(QKeySequence(Qt::Key_F5), [this] { PostCommand("RefreshInbox", RefreshInbox); });
  // Text boxes take Delete for their own text first; elsewhere it deletes
  // the selected mail, with the request and failure box of 删除邮件.
  bind(QKeySequence(Qt::Key_Delete), [this] {
    if (backend_->SelectedRow("超级列表框1") >= 0) PostCommand("DeleteMail", DeleteMail, true);
  });
  bind(QKeySequence(Qt::Key_Escape), [this] { HideReader(); });
  bind(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C), [this] { CopyAddress(); });

  // From the top left to the bottom right, as the form reads.
  form_.编辑框2->setTabChangesFocus(true);
  form_.编辑框_内容->setTabChangesFocus(true);
  const QList<QWidget*> order = {form_.编辑框1, form_.组合框1, mailboxMenu_, form_.按钮4,
                                 form_.编辑框2, form_.按钮1,   form_.按钮2,   form_.选择框1,
                                 form_.超级列表框1};
  for (int i = 1; i < order.size(); ++i) setTabOrder(order[i - 1], order[i]);
  const QList<QWidget*> reader = {codeBar_->copyButton(), codeBar_->openLinkButton(), form_.选择框2,
                                  form_.按钮3, form_.编辑框_验证码, form_.编辑框_内容};
  for (int i = 1; i < reader.size(); ++i) setTabOrder(reader[i - 1], reader[i]);
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == form_.超级列表框1 && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && backend_->SelectedRow("超级列表框1") >= 0) {
      OpenMail();
      return true;
    }
  }
  if (event->type() == QEvent::MouseButtonPress &&
      static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
    if (watched == form_.图片框1) {
      HideReader();
      return true;
    }
    if (watched == form_.图片框_yzm) {
      PostCommand("LoadCaptcha", LoadCaptcha);
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void MainWindow::RunOperation(std::string_view name, OperationFunction operation,
                              std::uint64_t readerTicket) {
  // Every operation but the fetch itself uses the mailbox: the readers and
  // the auto-refresh, which run beside the command thread, wait for it too.
  // ShowHtml runs on the window's thread and needs no mailbox: waiting there
  // would hold the window while the fetch waits for it.
  if (operation != FetchInitialMailbox && operation != ShowHtml && !firstMailbox_.WaitReleased())
    return;
  OperationHook hook;
  {
    std::lock_guard lock(hookMutex_);
    hook = operationHook_;
  }
  if (hook) hook(name);
  MailWindow window(*backend_);
  ServiceContext context{window, endpoints_, dataDirectory_, events_.get()};
  if (readerTicket != 0) {
    context.readers = &readers_;
    context.readerTicket = readerTicket;
  }
  operation(context);
}

void MainWindow::PostCommand(std::string_view name, OperationFunction operation, bool exclusive) {
  if (shutDown_) return;
  std::string key(name);
  if (exclusive) {
    if (!exclusiveRunning_.insert(key).second) return;  // already running
    if (!busyCursorShown_) {
      QApplication::setOverrideCursor(Qt::BusyCursor);
      busyCursorShown_ = true;
    }
  }
  commands_.Post([this, key, operation, exclusive, backend = backend_] {
    RunOperation(key, operation);
    if (exclusive) backend->PostToWindowThread([this, key] { FinishExclusiveCommand(key); });
  });
}

void MainWindow::FinishExclusiveCommand(const std::string& name) {
  exclusiveRunning_.erase(name);
  if (exclusiveRunning_.empty() && busyCursorShown_) {
    QApplication::restoreOverrideCursor();
    busyCursorShown_ = false;
  }
}

void MainWindow::CopyAddress() {
  const std::string address =
      backend_->ReadText("编辑框1") + "@" + backend_->ReadText("组合框1");
  if (QClipboard* clipboard = QGuiApplication::clipboard())
    clipboard->setText(QString::fromUtf8(LocalToUtf8(address)));
}

// A mail is likely to be opened soon: the HTML view is readied meanwhile,
// hidden by the user's own time to reach for it.
void MainWindow::ShowMailMenu() {
  if (form_.选择框2->isChecked()) htmlView_->Preload();
  form_.菜单->popup(QCursor::pos() + QPoint(3, 3));
}

void MainWindow::HideReader() { form_.分组框1->hide(); }

// The reader shows at once, before the mail has arrived; its own worker
// fills it. Its turn is taken now, so that the mail opened last wins.
void MainWindow::OpenMail() {
  if (shutDown_) return;
  const std::uint64_t ticket = readers_.Begin();
  latestReader_ = ticket;
  mailReaders_.Start([this, ticket] { RunOperation("ViewMail", ViewMail, ticket); });
  codeBar_->Clear();
  form_.分组框1->show();
  const int row = backend_->SelectedRow("超级列表框1");
  if (row >= 0) form_.mailList->MarkOpened(form_.mailList->CellText(row, 4));
  UpdateTray();
}

void MainWindow::OpenMailById(const QString& mid) {
  const int row = form_.mailList->FindRow(4, mid.toStdString());
  if (row < 0 || shutDown_) return;
  form_.超级列表框1->setCurrentIndex(form_.mailList->index(row, 0));
  showNormal();
  raise();
  activateWindow();
  OpenMail();
}

void MainWindow::SwitchToMailbox(const HistoryEntry& entry) {
  if (shutDown_) return;
  backend_->WriteText("编辑框1", entry.name);
  backend_->WriteText("组合框1", entry.domain);
  backend_->WriteText("编辑框2", entry.cookies);
  strip_->SetEndTime(ParseServiceTime(entry.endTime));
  PostCommand("RefreshInbox", RefreshInbox);
}

void MainWindow::OnSucceeded(Operation operation) {
  strip_->ClearFailure(operation);
  if (operation == Operation::kRefresh) form_.mailList->SetStale(false);
  if (operation == Operation::kChangeMailbox) strip_->SetEndTime(std::nullopt);  // a new mailbox
  UpdateTray();
}

void MainWindow::OnFailed(Operation operation, const OperationFailure& failure) {
  const QString text = OperationFailureText(operation, failure);
  strip_->ShowFailure(operation, text);
  if (operation == Operation::kRefresh) form_.mailList->SetStale(true);
  if (operation == Operation::kViewMail) codeBar_->ShowFailure(text);
}

void MainWindow::OnInboxListed(const Listed& listed) {
  form_.mailList->SetLocalMarks(listed.opened, listed.fetched);
  strip_->SetEndTime(ParseServiceTime(listed.listing.endTime));
  UpdateTray();
  // As the menu does (see ShowMailMenu), as soon as there is a mail to open.
  if (!listed.listing.mails.empty() && form_.选择框2->isChecked()) htmlView_->Preload();
  AnnounceNewMails(listed);
}

void MainWindow::OnMailOpened(std::uint64_t ticket, const std::string& mid, const QString& code,
                              const QString& link) {
  form_.mailList->MarkOpened(mid);
  if (!code.isEmpty()) codes_.insert(QString::fromStdString(mid), code);
  if (ticket == latestReader_) codeBar_->ShowMail(code, link);
  UpdateTray();
}

void MainWindow::AnnounceNewMails(const Listed& listed) {
  if (listed.newMids.empty() || !options_->GetBool(kNotifyOption, true)) return;
  const bool readCodes = options_->GetBool(kReadCodesOption, true);
  const InboxListing& listing = listed.listing;
  const std::string mailbox = MailboxKey(listing.mailboxName, listed.domain);
  const std::unordered_set<std::string_view> fresh(listed.newMids.begin(), listed.newMids.end());
  std::size_t notified = 0;
  for (const ListedMail& mail : listing.mails) {
    if (notified == kNotifiedMailsPerRefresh) break;
    if (!fresh.contains(mail.mid)) continue;
    ++notified;
    MailNotice notice{QString::fromStdString(mail.mid), FromLocal(mail.from), FromLocal(mail.subject), {}};
    if (!readCodes) {
      notifications_->ShowMail(notice);
      continue;
    }
    ReadInBackground(mailbox, listing.mailboxName, listing.cookies, mail.mid,
                     [this, notice, subject = mail.subject](const MailAnswer& read, bool ok) mutable {
                       if (ok) {
                         form_.mailList->MarkFetched(notice.mid.toStdString());
                         notice.code = FromLocal(FindVerificationCode(subject, read.content));
                         if (!notice.code.isEmpty()) codes_.insert(notice.mid, notice.code);
                       }
                       notifications_->ShowMail(notice);
                       UpdateTray();
                     });
  }
  if (listed.newMids.size() > kNotifiedMailsPerRefresh)
    notifications_->ShowSummary(static_cast<int>(listed.newMids.size()));
}

// The same request as the reader's, on a reader's worker, touching nothing
// of the panel, the selection, ReplyLink or html.htm; done runs on the
// window's thread.
void MainWindow::ReadInBackground(const std::string& mailbox, const std::string& name,
                                  const std::string& cookies, const std::string& mid,
                                  std::function<void(const MailAnswer&, bool ok)> done) {
  if (shutDown_) return;
  mailReaders_.Start([this, mailbox, name, cookies, mid, done = std::move(done)] {
    OperationFailure failure;
    auto read = std::make_shared<MailAnswer>(ReadMail(endpoints_, name, cookies, mid, &failure));
    const bool ok = failure.kind == FailureKind::kNone;
    if (ok) seen_->SetMark(mailbox, mid, MailMark::kFetched);
    backend_->PostToWindowThread([done, read, ok] { done(*read, ok); });
  });
}

// The code of the selected mail: known when it was opened or read for a
// notification, else read now.
void MainWindow::CopySelectedCode() {
  const int row = backend_->SelectedRow("超级列表框1");
  if (row < 0) return;
  const std::string mid = form_.mailList->CellText(row, 4);
  if (const auto known = codes_.constFind(QString::fromStdString(mid)); known != codes_.constEnd()) {
    CopyCode(*known);
    return;
  }
  const std::string name = backend_->ReadText("编辑框1");
  const std::string mailbox = MailboxKey(name, backend_->ReadText("组合框1"));
  ReadInBackground(mailbox, name, backend_->ReadText("编辑框2"), mid,
                   [this, mid, subject = form_.mailList->Subject(row)](const MailAnswer& read, bool ok) {
                     const QString code = ok ? FromLocal(FindVerificationCode(subject, read.content)) : QString();
                     if (code.isEmpty()) {
                       strip_->ShowFailure(Operation::kReadNewMail,
                                           QCoreApplication::translate("Mailvane", "复制验证码：邮件中没有找到验证码"));
                       QTimer::singleShot(5000, this, [this] { strip_->ClearFailure(Operation::kReadNewMail); });
                       return;
                     }
                     codes_.insert(QString::fromStdString(mid), code);
                     CopyCode(code);
                   });
}

void MainWindow::CopyCode(const QString& code) {
  if (QClipboard* clipboard = QGuiApplication::clipboard()) clipboard->setText(code);
}

void MainWindow::UpdateTray() {
  if (!tray_) return;
  const QString address =
      FromLocal(backend_->ReadText("编辑框1")) + QLatin1Char('@') + FromLocal(backend_->ReadText("组合框1"));
  tray_->SetMailbox(address, form_.mailList->UnreadCount());
}

void MainWindow::PrepareMailbox() {
  if (shutDown_) return;
  // A config.ini that only says where the service lives holds no mailbox yet.
  if (HoldsSavedMailbox(SettingsPath())) {
    LoadSettings();
    return;
  }
  backend_->WriteSelectedItem("组合框1", 0);
  firstMailbox_.Hold();
  PostCommand("FetchInitialMailbox", FetchInitialMailbox);
  commands_.Post([this] { firstMailbox_.Release(); });
}

void MainWindow::LoadSettings() {
  backend_->WriteText("编辑框1", ReadProfileString(SettingsPath(), SettingsSection(), MailboxNameKey()));
  backend_->WriteText("组合框1", ReadProfileString(SettingsPath(), SettingsSection(), MailDomainKey()));
  backend_->WriteText("编辑框2", ReadProfileString(SettingsPath(), SettingsSection(), CookiesKey()));
  // The restored mailbox enters the history, written off the window's thread.
  commands_.Post([this, name = backend_->ReadText("编辑框1"), domain = backend_->ReadText("组合框1"),
                  cookies = backend_->ReadText("编辑框2")] {
    history_->RecordUse(name, domain, cookies, Events::Now());
  });
}

// Never refuses: a failed write goes unnoticed and the window closes.
void MainWindow::SaveSettings() {
  WriteProfileString(SettingsPath(), SettingsSection(), MailboxNameKey(), backend_->ReadText("编辑框1"));
  WriteProfileString(SettingsPath(), SettingsSection(), MailDomainKey(), backend_->ReadText("组合框1"));
  WriteProfileString(SettingsPath(), SettingsSection(), CookiesKey(), backend_->ReadText("编辑框2"));
}

void MainWindow::ExitCleanup() {
  ReplyLink.Set({});
  CaptchaCookies.Set({});
}

// One worker at most: a click while it lives starts no other; the worker
// itself sees the box ticked again at its next test.
void MainWindow::StartAutoRefresh() {
  if (shutDown_ || autoRefreshRunning_) return;
  if (autoRefreshThread_.joinable()) autoRefreshThread_.join();  // it has ended
  autoRefreshRunning_ = true;
  autoRefreshThread_ = std::thread([this] { AutoRefreshLoop(); });
}

// Tested on the window's thread, together with the running flag, so that a
// click arriving as the worker ends either sees it running or starts a new one.
bool MainWindow::AutoRefreshTicked() {
  bool ticked = false;
  const bool answered = backend_->RunOnWindowThread([this, &ticked] {
    ticked = form_.选择框1->isChecked();
    if (!ticked) autoRefreshRunning_ = false;
  });
  return answered && ticked;
}

void MainWindow::AutoRefreshLoop() {
  if (!AutoRefreshTicked()) return;
  for (;;) {
    RunOperation("RefreshInbox", RefreshInbox);
    if (!AutoRefreshTicked()) return;
    const std::chrono::milliseconds sleep(autoRefreshSleepMs_.load());
    for (int i = 0; i < kAutoRefreshSleeps; ++i)
      if (!stop_.SleepFor(sleep)) return;
  }
}

void MainWindow::setAutoRefreshSleepForTesting(std::chrono::milliseconds sleep) {
  autoRefreshSleepMs_.store(sleep.count());
}

void MainWindow::setOperationHookForTesting(OperationHook hook) {
  std::lock_guard lock(hookMutex_);
  operationHook_ = std::move(hook);
}

void MainWindow::closeEvent(QCloseEvent* event) {
  if (!shutDown_) SaveSettings();
  Shutdown();
  event->accept();
}

// Nothing writes to a control after this: the backend drops every call,
// requests in flight fail at once, and every worker has ended on return.
void MainWindow::Shutdown() {
  if (shutDown_) return;
  shutDown_ = true;
  backend_->Close();
  stop_.Stop();
  firstMailbox_.Stop();
  CancelAllRequests();
  commands_.Stop();
  mailReaders_.JoinAll();
  if (autoRefreshThread_.joinable()) autoRefreshThread_.join();
  if (busyCursorShown_) {
    QApplication::restoreOverrideCursor();
    busyCursorShown_ = false;
  }
  exclusiveRunning_.clear();
  form_.菜单->hide();
}

}  // namespace mailvane
