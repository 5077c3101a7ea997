#include "store/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace mailvane {
namespace {

bool WriteAll(int fd, std::string_view content) {
  while (!content.empty()) {
    const ssize_t written = write(fd, content.data(), content.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    content.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

// The directory part of path, with its slash ("" for a bare file name).
std::string DirectoryOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

void SyncDirectory(const std::string& directory) {
  const int fd = open(directory.empty() ? "." : directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

// mkdir -p for the directories above path. A directory made here is synced
// into its parent, so the file renamed into it later survives a crash too.
void CreateParentDirectories(const std::string& path) {
  const std::string directory = DirectoryOf(path);
  for (std::size_t slash = directory.find('/', 1); slash != std::string::npos;
       slash = directory.find('/', slash + 1)) {
    const std::string prefix = directory.substr(0, slash);
    if (mkdir(prefix.c_str(), 0700) == 0) SyncDirectory(DirectoryOf(prefix));
  }
}

}  // namespace

FileState ReadWholeFile(const std::string& path, std::string* content) {
  content->clear();
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT ? FileState::kMissing : FileState::kUnreadable;
  char buffer[65536];
  for (;;) {
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {  // a directory fails here (EISDIR)
      close(fd);
      content->clear();
      return FileState::kUnreadable;
    }
    if (got == 0) break;
    content->append(buffer, static_cast<std::size_t>(got));
  }
  close(fd);
  return FileState::kRead;
}

bool ReplaceFileAtomically(const std::string& path, std::string_view content, unsigned newFileMode) {
  return ReplaceFileAtomically(path, content, newFileMode, MissingDirectories::kCreate);
}

bool ReplaceFileAtomically(const std::string& path, std::string_view content, unsigned newFileMode,
                           MissingDirectories missing) {
  if (missing == MissingDirectories::kCreate) CreateParentDirectories(path);
  std::string temporary = path + ".XXXXXX";
  const int fd = mkstemp(temporary.data());  // mode 0600 until set below
  if (fd < 0) return false;
  struct stat old {};
  const mode_t mode = stat(path.c_str(), &old) == 0 ? old.st_mode & 07777 : newFileMode & 07777;
  if (mode != 0600) (void)fchmod(fd, mode);  // on failure the file stays private
  bool ok = WriteAll(fd, content) && fsync(fd) == 0;
  ok = close(fd) == 0 && ok;
  ok = ok && rename(temporary.c_str(), path.c_str()) == 0;
  if (!ok) {
    unlink(temporary.c_str());
    return false;
  }
  SyncDirectory(DirectoryOf(path));
  return true;
}

}  // namespace mailvane
