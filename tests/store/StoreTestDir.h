#pragma once
// A temporary directory for one test, removed after it, and whole-file helpers.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace mailvane::testing {

class StoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "mailvane-store-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    directory_ = pattern;
  }
  void TearDown() override {
    std::filesystem::permissions(directory_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add);
    std::filesystem::remove_all(directory_);
  }

  std::string PathOf(const std::string& name) const { return (directory_ / name).string(); }

  static void WriteBytes(const std::string& path, const std::string& content) {
    std::ofstream(path, std::ios::binary) << content;
  }
  static std::string Bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
  }
  static unsigned ModeOf(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0xFFFFFFFF;
  }
  // Entries of the directory: a store leaves no temporary files behind.
  std::size_t FileCount() const {
    return std::distance(std::filesystem::directory_iterator(directory_),
                         std::filesystem::directory_iterator());
  }

  std::filesystem::path directory_;
};

// Every byte value, twice over, with the store's own separators among them.
inline std::string AllBytes() {
  std::string text;
  for (int round = 0; round < 2; ++round)
    for (int byte = 0; byte < 256; ++byte) text += static_cast<char>(byte);
  return text + "\\t\\\\\t\r\n\\";
}

}  // namespace mailvane::testing
