#pragma once
// Every mailbox the program has held, with the cookie text that opens it, so
// the user can go back to one. Thread-safe. The file holds cookie texts: it is
// written with mode 0600.
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "store/LatestFileWriter.h"

namespace mailvane {

struct HistoryEntry {
  std::string name;            // mailbox name
  std::string domain;          // mail domain
  std::string cookies;         // cookie text that opens it
  std::int64_t firstUsed = 0;  // seconds since the epoch
  std::int64_t lastUsed = 0;
  std::string endTime;  // the service's end time text as last seen ("" when never seen)

  bool operator==(const HistoryEntry&) const = default;
};

class MailboxHistory {
 public:
  // Loads now; a missing or damaged file is an empty history. A file that
  // exists but cannot be read is never overwritten.
  explicit MailboxHistory(std::string path);

  std::vector<HistoryEntry> Entries() const;  // newest (lastUsed) first

  // Records a use of the mailbox name@domain with its cookie text: a new entry
  // (firstUsed = lastUsed = now) or the existing one updated (cookies
  // replaced, lastUsed = now) and moved to the front. An empty name is not
  // recorded. Keeps at most kEntries (the least recently used dropped). Saves
  // when anything changed; a use of the newest entry, with its cookie text,
  // within kLastUseStep of its last use changes nothing: the auto-refresh
  // records a use every five seconds, the menu shows minutes.
  void RecordUse(const std::string& name, const std::string& domain, const std::string& cookies,
                 std::int64_t now);
  // Only existing entries; their place in the order stays.
  void RecordEndTime(const std::string& name, const std::string& domain, const std::string& endTime);
  void Remove(const std::string& name, const std::string& domain);

  static constexpr std::size_t kEntries = 100;
  static constexpr std::int64_t kLastUseStep = 60;  // seconds

 private:
  std::vector<HistoryEntry>::iterator Find(const std::string& name, const std::string& domain);
  // With mutex_ held: the file's new content, to be written after unlocking.
  LatestFileWriter::Snapshot TakeSnapshot();

  LatestFileWriter writer_;
  bool writable_ = true;
  mutable std::mutex mutex_;
  std::vector<HistoryEntry> entries_;  // newest first
};

}  // namespace mailvane
