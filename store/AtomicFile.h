#pragma once
// Whole files read at once and replaced atomically: a crash while writing
// leaves either the old file or the new one, never a mix.
#include <string>
#include <string_view>

namespace mailvane {

enum class FileState { kMissing, kRead, kUnreadable };

// Reads the whole file. content is emptied first; kUnreadable for a path that
// exists but cannot be read as a file (no permission, a directory).
FileState ReadWholeFile(const std::string& path, std::string* content);

// Writes content to a temporary file beside path (mkstemp), fsyncs it, renames
// it over path, syncs the directory: a crash leaves the old file or the new
// one whole. A file that existed keeps its mode; a new file gets newFileMode.
// Creates missing parent directories (mode 0700: they hold private data).
// False on failure (the temporary file is removed).
bool ReplaceFileAtomically(const std::string& path, std::string_view content,
                           unsigned newFileMode = 0600);

// The same, for callers whose directory must already exist.
enum class MissingDirectories { kCreate, kFail };
bool ReplaceFileAtomically(const std::string& path, std::string_view content, unsigned newFileMode,
                           MissingDirectories missing);

}  // namespace mailvane
