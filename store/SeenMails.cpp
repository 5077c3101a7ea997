/*
 * Keeps, for each mailbox, the MIDs it has listed and their marks, bounded to kMailboxes mailboxes
 * and kMailsPerMailbox mails each, and mirrors them to a tab-separated file. The constructor
 * parses the whole file or drops it, then trims it to the bounds. Mark, SetMark and TakeNew find a
 * mailbox by name under mutex_. SetMark and TakeNew also move it to the front through Touch,
 * rebuild the content in TakeSnapshot while still locked, and write it after unlocking. Each
 * mailbox's order and marks hold the same MIDs, so every removal erases from both.
 */
#include "store/SeenMails.h"

#include <algorithm>
#include <unordered_set>

#include "store/AtomicFile.h"
#include "store/FieldEscape.h"

namespace mailvane {
namespace {

// The file: this first line, then per mailbox (most recently used first)
//   "b" TAB listed (0/1) TAB mailbox
// followed by its mails (most recently listed first)
//   "m" TAB mark TAB mid
// with texts escaped (store/FieldEscape.h).
constexpr std::string_view kFirstLine = "mailvane seen mails 1";

// The enum's chars are 's', 'f' and 'o', and 'o' < 's', so comparing the raw chars would rank
// kOpened below kSeen; SetMark uses these ranks instead.
int Rank(MailMark mark) {
  switch (mark) {
    case MailMark::kSeen: return 0;
    case MailMark::kFetched: return 1;
    case MailMark::kOpened: return 2;
  }
  return 0;
}

// The field must be exactly one of the three enum chars; "ss" or "x" gives nullopt, and Parse then
// rejects the whole file.
std::optional<MailMark> MarkFromChar(std::string_view field) {
  if (field.size() != 1) return std::nullopt;
  for (MailMark mark : {MailMark::kSeen, MailMark::kFetched, MailMark::kOpened})
    if (field[0] == static_cast<char>(mark)) return mark;
  return std::nullopt;
}

}  // namespace

SeenMailStore::SeenMailStore(std::string path) : writer_(path, 0600) {
  std::string content;
  const FileState state = ReadWholeFile(path, &content);
  writable_ = state != FileState::kUnreadable;
  // A damaged file can leave mailboxes half filled by Parse, hence the clear.
  if (state != FileState::kRead || !Parse(content, &mailboxes_)) {
    mailboxes_.clear();
    return;
  }
  // Trimming keeps the front: the most recently used mailboxes, and in each mailbox the most
  // recently listed mails.
  if (mailboxes_.size() > kMailboxes) mailboxes_.resize(kMailboxes);
  for (Mailbox& box : mailboxes_) {
    while (box.order.size() > kMailsPerMailbox) {
      box.marks.erase(box.order.back());
      box.order.pop_back();
    }
  }
}

bool SeenMailStore::Parse(std::string_view content, std::vector<Mailbox>* mailboxes) {
  const std::vector<std::string_view> lines = SplitLines(content);
  // The first line must match the format line exactly; any other version counts as damaged.
  if (lines.empty() || lines[0] != kFirstLine) return false;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const std::vector<std::string_view> fields = SplitFields(lines[i]);
    if (fields.size() != 3) return false;
    if (fields[0] == "b") {
      std::optional<std::string> name = Unescaped(fields[2]);
      if (!name || (fields[1] != "0" && fields[1] != "1")) return false;
      // A mailbox named twice makes the whole file damaged.
      for (const auto& box : *mailboxes)
        if (box.name == *name) return false;
      mailboxes->push_back({std::move(*name), fields[1] == "1", {}, {}});
    } else if (fields[0] == "m") {
      const std::optional<MailMark> mark = MarkFromChar(fields[1]);
      std::optional<std::string> mid = Unescaped(fields[2]);
      // An "m" line before any "b" line has no mailbox to belong to, and fails.
      if (mailboxes->empty() || !mark || !mid) return false;
      Mailbox& box = mailboxes->back();
      // A MID repeated within one mailbox fails, so order and marks stay one to one.
      if (!box.marks.emplace(*mid, *mark).second) return false;
      box.order.push_back(std::move(*mid));
    } else {
      return false;
    }
  }
  return true;
}

std::vector<std::string> SeenMailStore::TakeNew(const std::string& mailbox,
                                                const std::vector<std::string>& mids) {
  std::unique_lock lock(mutex_);
  // Taken before Touch: when the mailbox was not already at the front, moving it there changes the
  // file's order, so a save is due.
  const bool wasFirst = mailboxes_.empty() || mailboxes_.front().name != mailbox;
  Mailbox& box = Touch(mailbox);
  // On a mailbox's first listing its MIDs are still recorded as kSeen, but none is returned as
  // fresh.
  const bool firstSight = !box.listed;

  std::vector<std::string> fresh;
  std::vector<std::string> order;
  // The views point into mids, which outlives this function.
  std::unordered_set<std::string_view> listed;
  for (const std::string& mid : mids) {
    // Only the newest the store can keep: older mails of a longer list would
    // otherwise be forgotten and count as new at every listing.
    if (order.size() == kMailsPerMailbox) break;
    // Repeats in mids are skipped: ["a","b","a"] gives the order a, b.
    if (!listed.insert(mid).second) continue;
    order.push_back(mid);
    // emplace leaves a known MID's mark as it was, so a kOpened mail stays kOpened and is not
    // fresh. Example: order [x,y] and mids [y,z] give fresh [z] and order [y,z,x].
    if (box.marks.emplace(mid, MailMark::kSeen).second && !firstSight) fresh.push_back(mid);
  }
  // The listed mails first, in their order, then the others as they were: the
  // mails dropped at the bound are the ones not listed for longest.
  for (const std::string& mid : box.order)
    if (!listed.contains(mid)) order.push_back(mid);
  // Only the older mails appended after the listed ones can exceed the bound, since the listed
  // ones stop at kMailsPerMailbox.
  while (order.size() > kMailsPerMailbox) {
    box.marks.erase(order.back());
    order.pop_back();
  }
  // A newly marked MID always changes order, so this also catches any change to marks.
  const bool changed = wasFirst || firstSight || order != box.order;
  box.order = std::move(order);
  box.listed = true;
  if (changed) {
    const LatestFileWriter::Snapshot snapshot = TakeSnapshot();
    lock.unlock();
    writer_.Write(snapshot);
  }
  return fresh;
}

// Reading never calls Touch, so it never reorders mailboxes or saves.
MailMark SeenMailStore::Mark(const std::string& mailbox, const std::string& mid) const {
  std::lock_guard lock(mutex_);
  for (const Mailbox& box : mailboxes_) {
    if (box.name != mailbox) continue;
    const auto found = box.marks.find(mid);
    return found == box.marks.end() ? MailMark::kSeen : found->second;
  }
  return MailMark::kSeen;
}

void SeenMailStore::SetMark(const std::string& mailbox, const std::string& mid, MailMark mark) {
  std::unique_lock lock(mutex_);
  for (const Mailbox& box : mailboxes_) {
    if (box.name != mailbox) continue;
    const auto found = box.marks.find(mid);
    // Returns without touching the mailbox or saving when the mark is already as high; a missing
    // mailbox or MID falls through.
    if (found != box.marks.end() && Rank(found->second) >= Rank(mark)) return;  // nothing to raise
  }
  Mailbox& box = Touch(mailbox);
  const auto [place, added] = box.marks.emplace(mid, mark);
  if (added) {
    // A mail first known through SetMark goes to the front, as the most recent; the bound then
    // drops the oldest mail with its mark.
    box.order.insert(box.order.begin(), mid);
    if (box.order.size() > kMailsPerMailbox) {
      box.marks.erase(box.order.back());
      box.order.pop_back();
    }
  } else {
    place->second = mark;
  }
  const LatestFileWriter::Snapshot snapshot = TakeSnapshot();
  lock.unlock();
  writer_.Write(snapshot);
}

// Moves the mailbox to the front, adding it (and dropping the least recently
// used beyond the bound) when new.
SeenMailStore::Mailbox& SeenMailStore::Touch(const std::string& mailbox) {
  // Touch is reached only from TakeNew and SetMark, both of which hold mutex_.
  auto found = std::find_if(mailboxes_.begin(), mailboxes_.end(),
                            [&](const Mailbox& box) { return box.name == mailbox; });
  if (found == mailboxes_.end()) {
    mailboxes_.insert(mailboxes_.begin(), Mailbox{mailbox, false, {}, {}});
    // The new mailbox is at the front, so pop_back always drops another, the least recently used.
    if (mailboxes_.size() > kMailboxes) mailboxes_.pop_back();
  } else {
    // Rotating moves the found mailbox to the front and keeps the others in order: [a,b,c] with c
    // found becomes [c,a,b].
    std::rotate(mailboxes_.begin(), found, found + 1);
  }
  return mailboxes_.front();
}

LatestFileWriter::Snapshot SeenMailStore::TakeSnapshot() {
  // When the file must not be overwritten, no content is built and a default snapshot is returned.
  if (!writable_) return {};
  std::string content(kFirstLine);
  content += '\n';
  for (const Mailbox& box : mailboxes_) {
    content += box.listed ? "b\t1\t" : "b\t0\t";
    AppendEscaped(content, box.name);
    content += '\n';
    for (const std::string& mid : box.order) {
      content += "m\t";
      // at() relies on every MID in order having an entry in marks.
      content += static_cast<char>(box.marks.at(mid));
      content += '\t';
      AppendEscaped(content, mid);
      content += '\n';
    }
  }
  return writer_.Take(std::move(content));
}

}  // namespace mailvane
