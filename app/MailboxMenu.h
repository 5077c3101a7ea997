#pragma once
// The small button beside the domain box: the mailboxes this program has
// held (one click to open the list, one to switch back), their removal, the
// new-mail options and the program's version.
#include <QMenu>
#include <QToolButton>
#include <functional>

#include "store/MailboxHistory.h"

namespace mailvane {

class OptionsFile;

struct MailboxMenuActions {
  std::function<std::vector<HistoryEntry>()> entries;
  std::function<void(const HistoryEntry&)> switchTo;
  std::function<void(const HistoryEntry&)> remove;
};

// Option keys of the program's options file.
inline constexpr const char* kNotifyOption = "notify-new-mail";
inline constexpr const char* kReadCodesOption = "read-codes-of-new-mail";

class MailboxMenu : public QToolButton {
 public:
  MailboxMenu(QWidget* window, MailboxMenuActions actions, OptionsFile* options);

  QMenu* menu() const { return menu_; }
  // The list as the menu shows it, rebuilt each time it opens.
  void Rebuild();

 private:
  MailboxMenuActions actions_;
  OptionsFile* options_;
  QMenu* menu_;
};

// One history entry as a line: address, last use, expiry when known.
QString HistoryLine(const HistoryEntry& entry, qint64 now);

}  // namespace mailvane
