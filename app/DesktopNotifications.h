#pragma once
// New-mail notifications on the desktop: through the freedesktop
// notification service on the session bus, else as the tray icon's message
// where a tray exists, else not at all (and no error).
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>

class QSystemTrayIcon;

namespace mailvane {

struct MailNotice {
  QString mid;
  QString sender;
  QString subject;
  QString code;  // empty when none was found
};

class DesktopNotifications : public QObject {
  Q_OBJECT

 public:
  explicit DesktopNotifications(QObject* parent = nullptr);

  // Where messages go when the bus has no notification service; may be null.
  void SetTray(QSystemTrayIcon* tray);

  void ShowMail(const MailNotice& notice);
  void ShowSummary(int newMails);

  static const char* const kService;  // "org.freedesktop.Notifications"

 signals:
  void OpenMailRequested(const QString& mid);  // the notification's default action
  void CopyCodeRequested(const QString& code);

 private slots:
  void OnActionInvoked(uint id, const QString& action);
  void OnClosed(uint id, uint reason);

 private:
  void Send(const QString& summary, const QString& body, const MailNotice& notice);
  void ShowInTray(const QString& summary, const QString& body, const MailNotice& notice);

  QPointer<QSystemTrayIcon> tray_;
  QHash<uint, MailNotice> shown_;  // by notification id, until closed
  MailNotice trayNotice_;          // what a click on the tray's message opens
  bool connected_ = false;
};

}  // namespace mailvane
