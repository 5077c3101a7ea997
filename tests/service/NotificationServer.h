#pragma once
// A desktop notification service for the tests: a private session bus
// (dbus-daemon, started once per test process and ended with it) with a
// server on it that records each Notify call and can send ActionInvoked as a
// user's click on a notification would.
#include <QDBusConnection>
#include <QObject>
#include <QStringList>
#include <QVariantMap>
#include <vector>

namespace mailvane {

// Starts the bus and points this process's session bus at it; must run
// before anything in the process uses the session bus. False when no
// dbus-daemon could be started.
bool StartPrivateSessionBus();

class NotificationServer : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

 public:
  struct Call {
    QString appName;
    QString icon;
    QString summary;
    QString body;
    QStringList actions;
    QVariantMap hints;
    uint id = 0;
  };

  NotificationServer();
  ~NotificationServer() override;
  // Registers the service name on the private bus; false when taken.
  bool Register();

  const std::vector<Call>& calls() const { return calls_; }
  void InvokeAction(uint id, const QString& action);

 public slots:
  uint Notify(const QString& appName, uint replacesId, const QString& appIcon, const QString& summary,
              const QString& body, const QStringList& actions, const QVariantMap& hints,
              int expireTimeout);
  QStringList GetCapabilities();
  void CloseNotification(uint id);

 signals:
  void ActionInvoked(uint id, const QString& actionKey);
  void NotificationClosed(uint id, uint reason);

 private:
  QDBusConnection connection_;
  std::vector<Call> calls_;
  uint nextId_ = 1;
};

}  // namespace mailvane
