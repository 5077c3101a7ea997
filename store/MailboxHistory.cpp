/*
 * Keeps a capped, newest-first list of mailboxes keyed by name and domain, loaded once from a line
 * file and rewritten whole after each change. Each mutator edits entries_ under mutex_ and takes a
 * numbered snapshot before unlocking, then writes outside the lock, so readers never wait on disk.
 * An existing file that cannot be read disables saving.
 */
#include "store/MailboxHistory.h"

#include <algorithm>
#include <charconv>
#include <optional>

#include "store/AtomicFile.h"
#include "store/FieldEscape.h"

namespace mailvane {
namespace {

// The file: this first line, then one line per entry, newest first:
//   name TAB domain TAB cookies TAB firstUsed TAB lastUsed TAB endTime
// with texts escaped (store/FieldEscape.h) and times in decimal.
constexpr std::string_view kFirstLine = "mailvane mailbox history 1";

// Accepts only a whole decimal integer: "12x", "" and out-of-range values give nullopt rather than
// a partial number.
std::optional<std::int64_t> Seconds(std::string_view field) {
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value);
  if (field.empty() || error != std::errc() || end != field.data() + field.size()) return std::nullopt;
  return value;
}

std::optional<HistoryEntry> ParseEntry(std::string_view line) {
  const std::vector<std::string_view> fields = SplitFields(line);
  // Exactly six fields; an extra tab, which escaped texts never contain, makes the line invalid.
  if (fields.size() != 6) return std::nullopt;
  std::optional<std::string> name = Unescaped(fields[0]);
  std::optional<std::string> domain = Unescaped(fields[1]);
  std::optional<std::string> cookies = Unescaped(fields[2]);
  const std::optional<std::int64_t> firstUsed = Seconds(fields[3]);
  const std::optional<std::int64_t> lastUsed = Seconds(fields[4]);
  std::optional<std::string> endTime = Unescaped(fields[5]);
  if (!name || name->empty() || !domain || !cookies || !firstUsed || !lastUsed || !endTime)
    return std::nullopt;
  return HistoryEntry{std::move(*name), std::move(*domain), std::move(*cookies), *firstUsed, *lastUsed,
                      std::move(*endTime)};
}

// The whole file or nothing: a damaged file is an empty history.
std::vector<HistoryEntry> ParseHistory(std::string_view content) {
  const std::vector<std::string_view> lines = SplitLines(content);
  // A missing or different first line, an empty file included, yields no entries.
  if (lines.empty() || lines[0] != kFirstLine) return {};
  std::vector<HistoryEntry> entries;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    std::optional<HistoryEntry> entry = ParseEntry(lines[i]);
    if (!entry) return {};
    entries.push_back(std::move(*entry));
  }
  return entries;
}

}  // namespace

MailboxHistory::MailboxHistory(std::string path) : writer_(path, 0600) {  // cookie texts open mailboxes
  std::string content;
  const FileState state = ReadWholeFile(path, &content);
  // A missing file starts empty but is still saved later.
  writable_ = state != FileState::kUnreadable;
  if (state == FileState::kRead) entries_ = ParseHistory(content);
  // A file with more than kEntries lines keeps only the first ones, which are the newest in file
  // order.
  if (entries_.size() > kEntries) entries_.resize(kEntries);
}

std::vector<HistoryEntry> MailboxHistory::Entries() const {
  std::lock_guard lock(mutex_);
  return entries_;
}

void MailboxHistory::RecordUse(const std::string& name, const std::string& domain,
                               const std::string& cookies, std::int64_t now) {
  if (name.empty()) return;
  std::unique_lock lock(mutex_);
  auto found = Find(name, domain);
  // Skips the write when the entry is already first, has the same cookies and was last used less
  // than kLastUseStep ago; a clock that went back (now < lastUsed) always writes.
  const bool unchanged = found == entries_.begin() && found != entries_.end() &&
                         found->cookies == cookies && now >= found->lastUsed &&
                         now - found->lastUsed < kLastUseStep;
  if (unchanged) return;
  if (found == entries_.end()) {
    entries_.insert(entries_.begin(), HistoryEntry{name, domain, cookies, now, now, {}});
    // Dropping the back removes the least recently used entry.
    if (entries_.size() > kEntries) entries_.pop_back();
  } else {
    found->cookies = cookies;
    found->lastUsed = now;
    // Moves the found entry to the front and shifts the entries before it back by one, keeping
    // their order.
    std::rotate(entries_.begin(), found, found + 1);
  }
  // Numbering here keeps snapshot order equal to change order.
  const LatestFileWriter::Snapshot snapshot = TakeSnapshot();
  lock.unlock();
  writer_.Write(snapshot);
}

void MailboxHistory::RecordEndTime(const std::string& name, const std::string& domain,
                                   const std::string& endTime) {
  std::unique_lock lock(mutex_);
  auto found = Find(name, domain);
  // No change, no write: an unknown entry or an unchanged end time returns early.
  if (found == entries_.end() || found->endTime == endTime) return;
  found->endTime = endTime;
  const LatestFileWriter::Snapshot snapshot = TakeSnapshot();
  lock.unlock();
  writer_.Write(snapshot);
}

void MailboxHistory::Remove(const std::string& name, const std::string& domain) {
  std::unique_lock lock(mutex_);
  auto found = Find(name, domain);
  if (found == entries_.end()) return;
  entries_.erase(found);
  const LatestFileWriter::Snapshot snapshot = TakeSnapshot();
  lock.unlock();
  writer_.Write(snapshot);
}

std::vector<HistoryEntry>::iterator MailboxHistory::Find(const std::string& name,
                                                         const std::string& domain) {
  return std::find_if(entries_.begin(), entries_.end(), [&](const HistoryEntry& entry) {
    return entry.name == name && entry.domain == domain;
  });
}

LatestFileWriter::Snapshot MailboxHistory::TakeSnapshot() {
  // Number 0 tells the writer to skip, so an unreadable file is left untouched.
  if (!writable_) return {};
  std::string content(kFirstLine);
  content += '\n';
  for (const HistoryEntry& entry : entries_) {
    AppendEscaped(content, entry.name);
    content += '\t';
    AppendEscaped(content, entry.domain);
    content += '\t';
    AppendEscaped(content, entry.cookies);
    // Times are written as plain decimal so that Seconds reads them back exactly.
    content += '\t' + std::to_string(entry.firstUsed) + '\t' + std::to_string(entry.lastUsed) + '\t';
    AppendEscaped(content, entry.endTime);
    content += '\n';
  }
  return writer_.Take(std::move(content));
}

}  // namespace mailvane
