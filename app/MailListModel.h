#pragma once
// The rows of the mail list, held as local text (code page 936) and converted
// only for display, so a list of ten thousand rows is filled in one step.
#include <QAbstractTableModel>
#include <string>
#include <unordered_set>
#include <vector>

#include "service/Controls.h"

namespace mailvane {

class MailListModel : public QAbstractTableModel {
 public:
  explicit MailListModel(QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

  static constexpr int kColumns = 5;
  static int ColumnWidth(int column);

  // One model reset; facts, when given, run parallel to rows. The rows are
  // current again (no longer stale).
  void ReplaceRows(std::vector<MailRow> rows, std::vector<MailFacts> facts = {});
  void DeleteAllRows();
  void DeleteRow(int row);                      // out of range: nothing
  std::string CellText(int row, int column) const;  // empty out of range
  int FindRow(int column, const std::string& text) const;  // -1
  std::string Subject(int row) const;

  // Rows from a refresh that has since failed: shown greyed until the next
  // good one replaces them.
  void SetStale(bool stale);
  bool stale() const { return stale_; }

  // A row is shown bold while its mail is unread: the service counts it
  // unread, or only the program's background reading has read it; and it
  // has not been opened in the reader here. MIDs of the shown mailbox.
  void SetLocalMarks(std::unordered_set<std::string> opened, std::unordered_set<std::string> fetched);
  void MarkOpened(const std::string& mid);
  void MarkFetched(const std::string& mid);
  bool IsUnread(int row) const;
  int UnreadCount() const;

 private:
  void RowsChanged();

  std::vector<MailRow> rows_;
  std::vector<MailFacts> facts_;  // parallel to rows_, or empty
  bool stale_ = false;
  std::unordered_set<std::string> opened_;
  std::unordered_set<std::string> fetched_;
};

}  // namespace mailvane
