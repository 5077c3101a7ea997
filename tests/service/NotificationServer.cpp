#include "tests/service/NotificationServer.h"

#include <QProcess>
#include <QStandardPaths>
#include <cstdlib>
#include <memory>

namespace mailvane {

namespace {

// The one daemon for the process; StopDaemon ends it at exit.
QProcess* daemon = nullptr;

void StopDaemon() {
  if (!daemon) return;
  daemon->kill();
  // Bounded so a daemon that ignores the kill cannot hang process exit.
  daemon->waitForFinished(2000);
  delete daemon;
  daemon = nullptr;
}

}  // namespace

bool StartPrivateSessionBus() {
  // A later call reuses the daemon and only reports whether it still runs.
  if (daemon) return daemon->state() == QProcess::Running;
  const QString program = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
  if (program.isEmpty()) return false;
  daemon = new QProcess();
  daemon->start(program, {QStringLiteral("--session"), QStringLiteral("--nofork"),
                          QStringLiteral("--nopidfile"), QStringLiteral("--print-address=1")});
  if (!daemon->waitForStarted(5000)) return false;
  std::atexit(&StopDaemon);
  QByteArray address;
  // --print-address=1 writes the address and a newline to stdout; up to 50 reads of 100 ms give it
  // about 5 s to appear.
  for (int i = 0; i < 50 && !address.contains('\n'); ++i) {
    daemon->waitForReadyRead(100);
    address += daemon->readAllStandardOutput();
  }
  address = address.trimmed();
  if (address.isEmpty()) return false;
  // Session bus connections opened after this in the process go to the private daemon.
  qputenv("DBUS_SESSION_BUS_ADDRESS", address);
  return true;
}

// A named connection of its own, kept apart from the default session bus connection.
NotificationServer::NotificationServer()
    : connection_(QDBusConnection::connectToBus(QDBusConnection::SessionBus,
                                                QStringLiteral("test-notification-server"))) {}

NotificationServer::~NotificationServer() {
  connection_.unregisterObject(QStringLiteral("/org/freedesktop/Notifications"));
  connection_.unregisterService(QStringLiteral("org.freedesktop.Notifications"));
  QDBusConnection::disconnectFromBus(QStringLiteral("test-notification-server"));
}

// Stops at the first failure; an object already registered when the name is taken stays until the
// destructor removes it.
bool NotificationServer::Register() {
  return connection_.isConnected() &&
         connection_.registerObject(QStringLiteral("/org/freedesktop/Notifications"), this,
                                    QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals) &&
         connection_.registerService(QStringLiteral("org.freedesktop.Notifications"));
}

void NotificationServer::InvokeAction(uint id, const QString& action) { emit ActionInvoked(id, action); }

uint NotificationServer::Notify(const QString& appName, uint, const QString& appIcon,
                                const QString& summary, const QString& body,
                                const QStringList& actions, const QVariantMap& hints, int) {
  // replacesId and expireTimeout are ignored, so every call gets a fresh id.
  calls_.push_back(Call{appName, appIcon, summary, body, actions, hints, nextId_});
  return nextId_++;
}

QStringList NotificationServer::GetCapabilities() {
  return {QStringLiteral("actions"), QStringLiteral("body"), QStringLiteral("body-markup")};
}

void NotificationServer::CloseNotification(uint id) { emit NotificationClosed(id, 3); }

}  // namespace mailvane
