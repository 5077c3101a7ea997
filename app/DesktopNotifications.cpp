/*
 * Shows new-mail and summary notices through the session bus's notification service, and falls
 * back to the tray icon's message when the bus is not connected or the Notify call returns an
 * error. Send subscribes once to the service's ActionInvoked and NotificationClosed signals, then
 * calls Notify without waiting. The id in the reply is kept in shown_ with its MailNotice, so a
 * later action can be matched back to a mail id or a code. OnClosed drops that entry. A tray
 * message carries no id, so a click on it goes by trayNotice_, the notice last shown in the tray.
 */
#include "app/DesktopNotifications.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QSystemTrayIcon>
#include <QVariantMap>

namespace mailvane {

namespace {

constexpr const char* kPath = "/org/freedesktop/Notifications";
constexpr const char* kInterface = "org.freedesktop.Notifications";
constexpr const char* kDefaultAction = "default";
constexpr const char* kCopyCodeAction = "copy-code";
constexpr const char* kDesktopId = "io.github.mailvane.Mailvane";

// Notification servers may read a body as markup: a stranger's subject must
// not become a link or an image that loads from the net.
QString EscapeMarkup(const QString& text) { return text.toHtmlEscaped(); }

// The subject comes first, then the translated code line on a line of its own when a code was
// found. A subject "Welcome" with code "4821" gives "Welcome", a newline, then the code line. With
// no subject the code line stands alone, and with neither the body is empty.
QString Body(const MailNotice& notice) {
  QString body = notice.subject;
  if (!notice.code.isEmpty()) {
    if (!body.isEmpty()) body += QLatin1Char('\n');
    body += QCoreApplication::translate("Mailvane", "验证码：%1").arg(notice.code);
  }
  return body;
}

}  // namespace

const char* const DesktopNotifications::kService = "org.freedesktop.Notifications";

DesktopNotifications::DesktopNotifications(QObject* parent) : QObject(parent) {}

void DesktopNotifications::SetTray(QSystemTrayIcon* tray) {
  tray_ = tray;
  if (tray_)
    connect(tray_, &QSystemTrayIcon::messageClicked, this, [this] {
      if (!trayNotice_.mid.isEmpty()) emit OpenMailRequested(trayNotice_.mid);
    });
}

void DesktopNotifications::ShowMail(const MailNotice& notice) {
  // The sender is the title line. With no sender, a translated "new mail" title takes its place.
  const QString summary =
      notice.sender.isEmpty() ? QCoreApplication::translate("Mailvane", "新邮件") : notice.sender;
  Send(summary, Body(notice), notice);
}

// The empty notice means Send offers no actions and keeps no mail id, so clicks on a summary open
// nothing.
void DesktopNotifications::ShowSummary(int newMails) {
  Send(QStringLiteral("Mailvane"),
       QCoreApplication::translate("Mailvane", "%1 封新邮件").arg(newMails), MailNotice{});
}

void DesktopNotifications::Send(const QString& summary, const QString& body,
                                const MailNotice& notice) {
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) {
    ShowInTray(summary, body, notice);
    return;
  }
  // Subscribes on the first Send that finds a connected bus, not in the constructor. The flag
  // keeps later sends from adding the same subscription again.
  if (!connected_) {
    connected_ = true;
    bus.connect(kService, kPath, kInterface, QStringLiteral("ActionInvoked"), this,
                SLOT(OnActionInvoked(uint, QString)));
    bus.connect(kService, kPath, kInterface, QStringLiteral("NotificationClosed"), this,
                SLOT(OnClosed(uint, uint)));
  }
  // The actions list alternates key and label. Under the freedesktop notification protocol, the
  // "default" key is the one a click on the notification itself invokes.
  QStringList actions;
  if (!notice.mid.isEmpty())
    actions << QLatin1String(kDefaultAction) << QCoreApplication::translate("Mailvane", "打开");
  if (!notice.code.isEmpty())
    actions << QLatin1String(kCopyCodeAction) << QCoreApplication::translate("Mailvane", "复制验证码");
  QVariantMap hints;
  hints.insert(QStringLiteral("desktop-entry"), QLatin1String(kDesktopId));
  hints.insert(QStringLiteral("category"), QStringLiteral("email.arrived"));
  QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Notify"));
  // The arguments of Notify, in order: app name, replaces-id 0 (a new notification), icon named by
  // the desktop id, summary, escaped body, actions, hints, and timeout -1 (the server's default).
  call << QStringLiteral("Mailvane") << uint(0) << QLatin1String(kDesktopId) << summary
       << EscapeMarkup(body) << actions << hints << int(-1);
  // Never waits on the window's thread: the answer (the id, or no service)
  // comes back later.
  auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, 5000), this);
  connect(watcher, &QDBusPendingCallWatcher::finished, this,
          [this, watcher, summary, body, notice] {
            watcher->deleteLater();
            QDBusPendingReply<uint> reply = *watcher;
            if (reply.isError()) {
              ShowInTray(summary, body, notice);
              return;
            }
            // The notice stays findable by its id until the server reports the notification
            // closed.
            shown_.insert(reply.value(), notice);
          });
}

void DesktopNotifications::ShowInTray(const QString& summary, const QString& body,
                                      const MailNotice& notice) {
  // With no tray, a hidden tray or no message support, the notice is dropped without an error.
  if (!tray_ || !tray_->isVisible() || !QSystemTrayIcon::supportsMessages()) return;
  // Replaced on each tray message, so a click opens only the mail of the latest one.
  trayNotice_ = notice;
  tray_->showMessage(summary, body, QSystemTrayIcon::Information);
}

void DesktopNotifications::OnActionInvoked(uint id, const QString& action) {
  const auto found = shown_.constFind(id);
  if (found == shown_.constEnd()) return;  // another program's notification
  // An action acts only when the notice holds the matching field. A "copy-code" action on a notice
  // with an empty code emits nothing.
  if (action == QLatin1String(kDefaultAction) && !found->mid.isEmpty())
    emit OpenMailRequested(found->mid);
  else if (action == QLatin1String(kCopyCodeAction) && !found->code.isEmpty())
    emit CopyCodeRequested(found->code);
}

// The close reason is ignored: every close frees the entry.
void DesktopNotifications::OnClosed(uint id, uint) { shown_.remove(id); }

}  // namespace mailvane
