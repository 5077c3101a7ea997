#pragma once
// The program's own options: "key=value" lines (LF). Lines it does not know,
// other keys included, are kept as they were when it saves. Thread-safe.
#include <mutex>
#include <string>
#include <vector>

#include "store/LatestFileWriter.h"

namespace mailvane {

class OptionsFile {
 public:
  // Loads now; a missing file has no options. A file that exists but cannot
  // be read is never overwritten.
  explicit OptionsFile(std::string path);

  // "1", "true", "yes", "on" are true; "0", "false", "no", "off" false (ASCII
  // case ignored); anything else, or a missing key, gives fallback.
  bool GetBool(const std::string& key, bool fallback) const;
  // Stored as key=1 or key=0; saves at once, atomically, when the line changed.
  // Keys with "=", CR or LF are not stored.
  void SetBool(const std::string& key, bool value);

 private:
  std::string ValueOf(const std::string& key) const;  // of the first line with key

  LatestFileWriter writer_;
  bool writable_ = true;
  mutable std::mutex mutex_;
  std::vector<std::string> lines_;  // without their line feeds
};

}  // namespace mailvane
