#include "store/LatestFileWriter.h"

#include "store/AtomicFile.h"

namespace mailvane {

LatestFileWriter::LatestFileWriter(std::string path, unsigned newFileMode)
    : path_(std::move(path)), newFileMode_(newFileMode) {}

void LatestFileWriter::Write(const Snapshot& snapshot) {
  if (snapshot.number == 0) return;
  std::lock_guard lock(writeMutex_);
  if (snapshot.number <= written_) return;  // older than what is on disk
  written_ = snapshot.number;
  // A failed write leaves the file as it was; the next change writes again.
  ReplaceFileAtomically(path_, snapshot.content, newFileMode_);
}

}  // namespace mailvane
