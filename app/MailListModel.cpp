/*
 * A read-only five-column table model over MailRow rows kept as local-code-page strings, converted
 * to UTF-8 in data() only for the cells a view asks for. A parallel facts_ vector, or none,
 * supplies subjects for tooltips and the service's unread flag. The opened_ and fetched_ sets of
 * mail ids hold marks made in this program, and IsUnread combines them into the bold font. stale_
 * greys every row. ReplaceRows resets the whole model, while changes of marks or staleness send
 * one dataChanged over the whole table.
 */
#include "app/MailListModel.h"

#include <QColor>
#include <QCoreApplication>
#include <QFont>
#include <QPalette>
#include <QGuiApplication>
#include <QTextDocument>

#include "text/CodePage.h"

namespace mailvane {

namespace {

struct ColumnInfo {
  // Stored untranslated; headerData translates it each time the header asks.
  const char* title;  // UTF-8, the source text of its translation
  int width;
  Qt::Alignment alignment;
};

// One entry per column, indexed by column number. Column 4 is the MID that IsUnread and the marks
// key on.
constexpr ColumnInfo kColumnInfo[MailListModel::kColumns] = {
    {QT_TRANSLATE_NOOP("Mailvane", "序号"), 40, Qt::AlignLeft | Qt::AlignVCenter},
    {QT_TRANSLATE_NOOP("Mailvane", "接受的邮箱"), 120, Qt::AlignCenter},
    {QT_TRANSLATE_NOOP("Mailvane", "邮件接收的时间"), 150, Qt::AlignLeft | Qt::AlignVCenter},
    {QT_TRANSLATE_NOOP("Mailvane", "发送的邮箱地址"), 150, Qt::AlignLeft | Qt::AlignVCenter},
    {QT_TRANSLATE_NOOP("Mailvane", "MID"), 88, Qt::AlignLeft | Qt::AlignVCenter},
};

bool ValidColumn(int column) { return column >= 0 && column < MailListModel::kColumns; }

}  // namespace

MailListModel::MailListModel(QObject* parent) : QAbstractTableModel(parent) {}

int MailListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int MailListModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : kColumns;
}

QVariant MailListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount() || !ValidColumn(index.column())) return {};
  // Converted on every request and never cached, so only the visible cells pay for the conversion.
  if (role == Qt::DisplayRole)
    return QString::fromUtf8(LocalToUtf8(rows_[index.row()][index.column()]));
  if (role == Qt::TextAlignmentRole)
    return QVariant::fromValue(kColumnInfo[index.column()].alignment);
  if (role == Qt::ToolTipRole) {
    // The subject comes from facts_, so rows given without facts have no tooltip.
    const std::string subject = Subject(index.row());
    if (subject.empty()) return {};
    // A tooltip that starts with markup would be rendered: plain text only.
    return Qt::convertFromPlainText(QString::fromUtf8(LocalToUtf8(subject)), Qt::WhiteSpaceNormal);
  }
  if (role == Qt::FontRole && IsUnread(index.row())) {
    QFont font;
    font.setBold(true);
    return font;
  }
  // Stale rows take the palette's disabled text colour; bold for unread still applies to them.
  if (role == Qt::ForegroundRole && stale_)
    return QGuiApplication::palette().color(QPalette::Disabled, QPalette::Text);
  return {};
}

QVariant MailListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || !ValidColumn(section)) return {};
  if (role == Qt::DisplayRole)
    return QCoreApplication::translate("Mailvane", kColumnInfo[section].title);
  if (role == Qt::TextAlignmentRole) return QVariant::fromValue(kColumnInfo[section].alignment);
  return {};
}

int MailListModel::ColumnWidth(int column) {
  return ValidColumn(column) ? kColumnInfo[column].width : 0;
}

void MailListModel::ReplaceRows(std::vector<MailRow> rows, std::vector<MailFacts> facts) {
  beginResetModel();
  rows_ = std::move(rows);
  facts_ = std::move(facts);
  // Facts that do not match the rows one for one are dropped whole. Ten rows with nine facts give
  // no tooltips and no bold at all, because IsUnread needs facts even for the local marks.
  if (facts_.size() != rows_.size()) facts_.clear();
  stale_ = false;
  endResetModel();
}

// Passes empty rows and empty facts, which also clears the stale flag.
void MailListModel::DeleteAllRows() { ReplaceRows({}); }

void MailListModel::DeleteRow(int row) {
  if (row < 0 || row >= rowCount()) return;
  beginRemoveRows({}, row, row);
  rows_.erase(rows_.begin() + row);
  // facts_ loses the same index only when present, which keeps the two vectors aligned.
  if (!facts_.empty()) facts_.erase(facts_.begin() + row);
  endRemoveRows();
}

std::string MailListModel::CellText(int row, int column) const {
  if (row < 0 || row >= rowCount() || !ValidColumn(column)) return {};
  return rows_[row][column];
}

// Finds the first row whose cell equals text byte for byte, so text must be in the local code page
// as well.
int MailListModel::FindRow(int column, const std::string& text) const {
  if (!ValidColumn(column)) return -1;
  for (size_t i = 0; i < rows_.size(); ++i)
    if (rows_[i][column] == text) return static_cast<int>(i);
  return -1;
}

}  // namespace mailvane

namespace mailvane {

std::string MailListModel::Subject(int row) const {
  // Bounded by facts_ rather than rows_, so rows without facts give an empty subject.
  if (row < 0 || row >= static_cast<int>(facts_.size())) return {};
  return facts_[row].subject;
}

void MailListModel::SetStale(bool stale) {
  // Returns without a signal when nothing changes.
  if (stale_ == stale) return;
  stale_ = stale;
  RowsChanged();
}

// Both sets are replaced whole and are not checked against the rows shown.
void MailListModel::SetLocalMarks(std::unordered_set<std::string> opened,
                                  std::unordered_set<std::string> fetched) {
  opened_ = std::move(opened);
  fetched_ = std::move(fetched);
  RowsChanged();
}

void MailListModel::MarkOpened(const std::string& mid) {
  // insert reports false for a mid already marked, which avoids a repaint of the whole table.
  if (opened_.insert(mid).second) RowsChanged();
}

void MailListModel::MarkFetched(const std::string& mid) {
  if (fetched_.insert(mid).second) RowsChanged();
}

bool MailListModel::IsUnread(int row) const {
  if (row < 0 || row >= static_cast<int>(facts_.size())) return false;
  const std::string& mid = rows_[row][4];
  // An opened mark outranks both other sources: a mail the service counts unread but opened here
  // is not bold.
  if (opened_.count(mid)) return false;
  return facts_[row].unread || fetched_.count(mid);
}

int MailListModel::UnreadCount() const {
  int count = 0;
  // Counts only rows that have facts, so a model without facts reports zero.
  for (int row = 0; row < static_cast<int>(facts_.size()); ++row) count += IsUnread(row);
  return count;
}

void MailListModel::RowsChanged() {
  // Without rows, index(rowCount() - 1, ...) would be invalid, so nothing is sent.
  if (rows_.empty()) return;
  emit dataChanged(index(0, 0), index(rowCount() - 1, kColumns - 1));
}

}  // namespace mailvane
