/*
 * Builds the tray icon's context menu from the given actions and shows the mailbox in its tooltip.
 * The notify entry is a checkbox bound to kNotifyOption in options. It is re-read each time the
 * menu is about to show and written back each time it is toggled. A plain click on the icon
 * (Trigger) runs toggleWindow, as the menu entry does.
 */
#include "app/TrayIcon.h"

#include <QCoreApplication>
#include <QMenu>

#include "app/AppIcon.h"
#include "app/MailboxMenu.h"
#include "store/OptionsFile.h"

namespace mailvane {

TrayIcon::TrayIcon(QObject* parent, TrayActions actions, OptionsFile* options)
    : QSystemTrayIcon(AppIcon(), parent) {
  auto* menu = new QMenu();
  // The menu has no parent, so it is deleted along with the icon through the icon's destroyed
  // signal.
  connect(this, &QObject::destroyed, menu, [menu] { delete menu; });
  menu->addAction(QCoreApplication::translate("Mailvane", "复制邮箱"), actions.copyAddress);
  menu->addAction(QCoreApplication::translate("Mailvane", "刷新邮箱"), actions.refresh);
  QAction* notify = menu->addAction(QCoreApplication::translate("Mailvane", "新邮件通知"));
  notify->setCheckable(true);
  connect(menu, &QMenu::aboutToShow, notify,
          [notify, options] { notify->setChecked(options->GetBool(kNotifyOption, true)); });
  connect(notify, &QAction::toggled, notify, [options](bool on) { options->SetBool(kNotifyOption, on); });
  menu->addAction(QCoreApplication::translate("Mailvane", "显示/隐藏窗口"), actions.toggleWindow);
  menu->addSeparator();
  menu->addAction(QCoreApplication::translate("Mailvane", "关于 Mailvane %1")
                      .arg(QStringLiteral(MAILVANE_VERSION)))
      ->setEnabled(false);
  setContextMenu(menu);
  connect(this, &QSystemTrayIcon::activated, this, [toggle = actions.toggleWindow](ActivationReason why) {
    if (why == QSystemTrayIcon::Trigger) toggle();
  });
}

void TrayIcon::SetMailbox(const QString& address, int unread) {
  setToolTip(QStringLiteral("Mailvane\n") + address + QLatin1Char('\n') +
             QCoreApplication::translate("Mailvane", "未读邮件：%1").arg(unread));
}

}  // namespace mailvane
