#pragma once
// Which mails of each mailbox this program has listed, and how far it went
// with each: the base for telling new mail from old across runs. Thread-safe.
#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "store/LatestFileWriter.h"

namespace mailvane {

// What the program knows of one mail it has listed.
enum class MailMark : char {
  kSeen = 's',     // listed
  kFetched = 'f',  // content read in the background
  kOpened = 'o',   // opened in the reader
};

class SeenMailStore {
 public:
  // path: the store's file (in the data directory, e.g. dir + "/seen-mails.txt").
  // Loads it now; a missing or damaged file is an empty store. A file that
  // exists but cannot be read is never overwritten (the store then lives in
  // memory only).
  explicit SeenMailStore(std::string path);

  // mailbox: "name@domain". mids: the MIDs a refresh listed, top first.
  // Returns the MIDs among them that were never seen in this mailbox before,
  // in the given order (each once), and marks all of them seen. The first time
  // a mailbox is listed at all, returns nothing (its current mails count as
  // seen, not new). Only the first kMailsPerMailbox MIDs count: mails
  // further down a longer list are neither new nor kept. Saves when anything
  // changed.
  std::vector<std::string> TakeNew(const std::string& mailbox, const std::vector<std::string>& mids);

  // The mark of a mail; kSeen for one never marked otherwise (also unknown ones).
  MailMark Mark(const std::string& mailbox, const std::string& mid) const;

  // Raises the mark (kSeen < kFetched < kOpened; never lowers it) and saves
  // when it changed. An unknown mail becomes known (it is not new later).
  void SetMark(const std::string& mailbox, const std::string& mid, MailMark mark);

  static constexpr std::size_t kMailsPerMailbox = 1000;  // the newest kept
  static constexpr std::size_t kMailboxes = 100;         // the most recently used kept


 private:
  struct Mailbox {
    std::string name;
    bool listed = false;              // TakeNew has seen it (SetMark alone does not count)
    std::vector<std::string> order;   // most recently listed first
    std::unordered_map<std::string, MailMark> marks;
  };

  // Reads the whole file or nothing: false for a damaged one.
  static bool Parse(std::string_view content, std::vector<Mailbox>* mailboxes);
  Mailbox& Touch(const std::string& mailbox);
  // With mutex_ held: the file's new content, to be written after unlocking.
  LatestFileWriter::Snapshot TakeSnapshot();

  LatestFileWriter writer_;
  bool writable_ = true;
  mutable std::mutex mutex_;
  std::vector<Mailbox> mailboxes_;  // most recently used first
};

}  // namespace mailvane
