#pragma once
// The icon in the desktop's tray, where one exists: the address and the
// number of unread mails as its tooltip, and a menu with the everyday
// commands. Closing the window still ends the program.
#include <QSystemTrayIcon>
#include <functional>

namespace mailvane {

class OptionsFile;

struct TrayActions {
  std::function<void()> copyAddress;
  std::function<void()> refresh;
  std::function<void()> toggleWindow;
};

class TrayIcon : public QSystemTrayIcon {
 public:
  TrayIcon(QObject* parent, TrayActions actions, OptionsFile* options);

  void SetMailbox(const QString& address, int unread);
};

}  // namespace mailvane
