/*
 * Builds the drop-down of the small arrow button beside the domain box. The menu is emptied and
 * refilled from actions_.entries() each time it is about to show, so the history and the option
 * ticks match the present state. Each entry gets a switch action in the menu and a removal action
 * in a submenu, and both call back through MailboxMenuActions with their own copy of the entry.
 * The two checkable options read and write the options file directly under their keys.
 */
#include "app/MailboxMenu.h"

#include <QCoreApplication>
#include <QDateTime>

#include "service/TimeLeft.h"
#include "store/OptionsFile.h"
#include "text/CodePage.h"

namespace mailvane {

namespace {

QString FromLocal(const std::string& text) { return QString::fromUtf8(LocalToUtf8(text)); }

}  // namespace

QString HistoryLine(const HistoryEntry& entry, qint64 now) {
  QString line = FromLocal(entry.name) + QLatin1Char('@') + FromLocal(entry.domain);
  const QString used = QDateTime::fromSecsSinceEpoch(entry.lastUsed).toString(QStringLiteral("yyyy-MM-dd HH:mm"));
  line += QLatin1String("  ") + QCoreApplication::translate("Mailvane", "最后使用 %1").arg(used);
  // The expired mark is added only when the end time parses and is not later than now, so an end
  // equal to now counts as expired. An end time that does not parse adds nothing.
  if (const auto end = ParseServiceTime(entry.endTime); end && *end <= now)
    line += QLatin1String("  ") + QCoreApplication::translate("Mailvane", "（已过期）");
  return line;
}

MailboxMenu::MailboxMenu(QWidget* window, MailboxMenuActions actions, OptionsFile* options)
    : QToolButton(window), actions_(std::move(actions)), options_(options) {
  setObjectName(QStringLiteral("mailboxMenuButton"));
  // Beside the domain box, in the gap before the buttons column.
  setGeometry(449, 6, 14, 20);
  setArrowType(Qt::DownArrow);
  setAutoRaise(true);
  setToolTip(QCoreApplication::translate("Mailvane", "邮箱历史与选项"));
  // A press opens the menu at once; the button has no click action of its own.
  setPopupMode(QToolButton::InstantPopup);
  menu_ = new QMenu(this);
  menu_->setObjectName(QStringLiteral("mailboxMenu"));
  menu_->setToolTipsVisible(true);
  setMenu(menu_);
  // Rebuilt just before every showing, never kept between openings.
  connect(menu_, &QMenu::aboutToShow, this, [this] { Rebuild(); });
}

void MailboxMenu::Rebuild() {
  menu_->clear();
  // Read once, so every line is judged against the same moment.
  const qint64 now = QDateTime::currentSecsSinceEpoch();
  const std::vector<HistoryEntry> entries = actions_.entries();
  QAction* title = menu_->addSection(QCoreApplication::translate("Mailvane", "邮箱历史"));
  title->setObjectName(QStringLiteral("historyTitle"));
  // A disabled placeholder line, so an empty history still shows something under its title.
  if (entries.empty()) {
    menu_->addAction(QCoreApplication::translate("Mailvane", "（无）"))->setEnabled(false);
  }
  QMenu* removal = nullptr;
  for (const HistoryEntry& entry : entries) {
    QAction* use = menu_->addAction(HistoryLine(entry, now));
    use->setObjectName(QStringLiteral("historyEntry"));
    use->setToolTip(QCoreApplication::translate("Mailvane", "切换到此邮箱"));
    // The entry is captured by value, so the action stays valid after the entries vector is gone.
    connect(use, &QAction::triggered, this, [this, entry] { actions_.switchTo(entry); });
    // The removal submenu is made on the first entry only, so an empty history shows no removal
    // submenu.
    if (!removal) {
      removal = new QMenu(QCoreApplication::translate("Mailvane", "从历史中删除"), menu_);
      removal->setObjectName(QStringLiteral("historyRemoval"));
    }
    QAction* remove = removal->addAction(FromLocal(entry.name) + QLatin1Char('@') + FromLocal(entry.domain));
    remove->setObjectName(QStringLiteral("historyRemove"));
    connect(remove, &QAction::triggered, this, [this, entry] { actions_.remove(entry); });
  }
  if (removal) menu_->addMenu(removal);

  menu_->addSeparator();
  QAction* notify = menu_->addAction(QCoreApplication::translate("Mailvane", "新邮件通知"));
  notify->setObjectName(QStringLiteral("notifyOption"));
  notify->setCheckable(true);
  // An option that is absent from the file reads as on.
  notify->setChecked(options_->GetBool(kNotifyOption, true));
  // Each toggle is written to the options file at once; there is no separate save.
  connect(notify, &QAction::toggled, this, [this](bool on) { options_->SetBool(kNotifyOption, on); });
  QAction* read = menu_->addAction(QCoreApplication::translate("Mailvane", "在通知中显示验证码"));
  read->setObjectName(QStringLiteral("readCodesOption"));
  read->setCheckable(true);
  read->setChecked(options_->GetBool(kReadCodesOption, true));
  read->setToolTip(QCoreApplication::translate("Mailvane", "新邮件到达时在后台读取其内容，找出验证码"));
  connect(read, &QAction::toggled, this, [this](bool on) { options_->SetBool(kReadCodesOption, on); });
  menu_->addSeparator();
  QAction* about = menu_->addAction(
      QCoreApplication::translate("Mailvane", "关于 Mailvane %1").arg(QStringLiteral(MAILVANE_VERSION)));
  // Disabled: the version line only informs and triggers nothing.
  about->setEnabled(false);
}

}  // namespace mailvane
