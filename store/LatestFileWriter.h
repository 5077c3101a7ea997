#pragma once
// Saves a store's file outside the store's own lock, so a reader of the store
// never waits for a disk sync, while the content last taken is the content
// left on disk, whatever order the saving threads arrive in.
#include <cstdint>
#include <mutex>
#include <string>

namespace mailvane {

class LatestFileWriter {
 public:
  struct Snapshot {
    std::uint64_t number = 0;  // 0: nothing to write
    std::string content;
  };

  LatestFileWriter(std::string path, unsigned newFileMode);

  // With the store's lock held: numbers the content in the store's order.
  Snapshot Take(std::string content) { return {++taken_, std::move(content)}; }
  // Without it: writes atomically unless a later snapshot was written already.
  void Write(const Snapshot& snapshot);

 private:
  const std::string path_;
  const unsigned newFileMode_;
  std::uint64_t taken_ = 0;  // guarded by the store's lock
  std::mutex writeMutex_;
  std::uint64_t written_ = 0;
};

}  // namespace mailvane
