/*
 * Keeps the options file as its raw lines and edits them in place. The constructor reads and
 * splits the file once. GetBool reads a value through ValueOf and FindKey, so only the first line
 * with a key counts. SetBool replaces that same line, or appends one, then hands the joined lines
 * to the writer after releasing mutex_. Every other line is written back exactly as it was read.
 */
#include "store/OptionsFile.h"

#include <string_view>

#include "store/AtomicFile.h"
#include "store/FieldEscape.h"

namespace mailvane {
namespace {

// Spaces and tabs go from both ends, and a trailing CR goes too, so a line "k=on\r" still yields
// "on".
std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
    text.remove_suffix(1);
  return text;
}

// Only A to Z change, so "TRUE" becomes "true"; every other byte, including those of a multibyte
// character, passes unchanged.
std::string AsciiLower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return lower;
}

// The index of the first line "key=..." (blanks around the key ignored), or -1.
std::ptrdiff_t FindKey(const std::vector<std::string>& lines, std::string_view key) {
  // Lines without "=" never match, and the trimmed key is compared exactly, so " Key =x" matches
  // "Key" but not "key".
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::size_t equals = lines[i].find('=');
    if (equals != std::string::npos && TrimBlanks(std::string_view(lines[i]).substr(0, equals)) == key)
      return static_cast<std::ptrdiff_t>(i);
  }
  return -1;
}

}  // namespace

OptionsFile::OptionsFile(std::string path) : writer_(path, 0600) {
  std::string content;
  const FileState state = ReadWholeFile(path, &content);
  // Only kUnreadable blocks saving; any other state keeps writable_ set, so a later SetBool can
  // create the file.
  writable_ = state != FileState::kUnreadable;
  for (std::string_view line : SplitLines(content)) lines_.emplace_back(line);
}

std::string OptionsFile::ValueOf(const std::string& key) const {
  const std::ptrdiff_t at = FindKey(lines_, key);
  if (at < 0) return {};
  const std::string& line = lines_[static_cast<std::size_t>(at)];
  // The caller holds mutex_. The value is whatever follows the first "=", trimmed, so "k = on "
  // gives "on".
  return std::string(TrimBlanks(std::string_view(line).substr(line.find('=') + 1)));
}

bool OptionsFile::GetBool(const std::string& key, bool fallback) const {
  std::lock_guard lock(mutex_);
  // A missing key gives the empty string, which is in neither list and so falls through to
  // fallback.
  const std::string value = AsciiLower(ValueOf(key));
  if (value == "1" || value == "true" || value == "yes" || value == "on") return true;
  if (value == "0" || value == "false" || value == "no" || value == "off") return false;
  return fallback;
}

void OptionsFile::SetBool(const std::string& key, bool value) {
  // Such a key could not be read back (or would split the line).
  if (key.empty() || key.find_first_of("=\r\n") != std::string::npos) return;
  std::unique_lock lock(mutex_);
  std::string line = key + (value ? "=1" : "=0");
  const std::ptrdiff_t at = FindKey(lines_, key);
  if (at >= 0) {
    std::string& old = lines_[static_cast<std::size_t>(at)];
    // An identical line means nothing changed, so nothing is saved.
    if (old == line) return;
    old = std::move(line);
  } else {
    lines_.push_back(std::move(line));
  }
  // When the file is not writable the change still lives in lines_, so GetBool sees it for this
  // run.
  if (!writable_) return;
  std::string content;
  // Every line, the last included, ends with LF.
  for (const std::string& kept : lines_) content += kept + '\n';
  const LatestFileWriter::Snapshot snapshot = writer_.Take(std::move(content));
  lock.unlock();
  writer_.Write(snapshot);
}

}  // namespace mailvane
