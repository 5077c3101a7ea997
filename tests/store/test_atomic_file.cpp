// Whole-file reads and atomic replacement, on real files.
#include <sys/stat.h>
#include <unistd.h>

#include "StoreTestDir.h"
#include "store/AtomicFile.h"

namespace mailvane {
namespace {

using AtomicFileTest = testing::StoreTest;

TEST_F(AtomicFileTest, ReadStates) {
  // The content is preset so the test can show that a missing file clears it.
  std::string content = "left over";
  EXPECT_EQ(ReadWholeFile(PathOf("none"), &content), FileState::kMissing);
  EXPECT_EQ(content, "");

  const std::string bytes = testing::AllBytes() + std::string(200000, 'x');  // past one read
  WriteBytes(PathOf("f"), bytes);
  EXPECT_EQ(ReadWholeFile(PathOf("f"), &content), FileState::kRead);
  EXPECT_EQ(content, bytes);

  // A directory counts as kUnreadable rather than kMissing, and the content is cleared again.
  std::filesystem::create_directory(PathOf("dir"));
  EXPECT_EQ(ReadWholeFile(PathOf("dir"), &content), FileState::kUnreadable);
  EXPECT_EQ(content, "");
}

TEST_F(AtomicFileTest, WritesNewFileWithGivenModeAndNothingBeside) {
  ASSERT_TRUE(ReplaceFileAtomically(PathOf("a"), testing::AllBytes()));
  EXPECT_EQ(Bytes(PathOf("a")), testing::AllBytes());
  // Without a mode argument, a new file gets 0600.
  EXPECT_EQ(ModeOf(PathOf("a")), 0600u);
  ASSERT_TRUE(ReplaceFileAtomically(PathOf("b"), "", 0640));
  EXPECT_EQ(Bytes(PathOf("b")), "");
  EXPECT_EQ(ModeOf(PathOf("b")), 0640u);
  // Exactly two entries means no temporary file is left beside the two written.
  EXPECT_EQ(FileCount(), 2u);
}

TEST_F(AtomicFileTest, ReplacedFileKeepsItsModeAndLosesOldBytes) {
  WriteBytes(PathOf("a"), std::string(5000, 'o'));
  ASSERT_EQ(chmod(PathOf("a").c_str(), 0644), 0);
  ASSERT_TRUE(ReplaceFileAtomically(PathOf("a"), "new"));
  EXPECT_EQ(Bytes(PathOf("a")), "new");
  // An existing file's mode of 0644 is kept over the default of 0600.
  EXPECT_EQ(ModeOf(PathOf("a")), 0644u);
  EXPECT_EQ(FileCount(), 1u);
}

TEST_F(AtomicFileTest, OpenReaderKeepsTheOldContent) {
  // Replacement is a rename: a reader that opened the old file reads it whole.
  WriteBytes(PathOf("a"), "old content");
  std::ifstream reader(PathOf("a"), std::ios::binary);
  ASSERT_TRUE(ReplaceFileAtomically(PathOf("a"), "new"));
  std::ostringstream seen;
  seen << reader.rdbuf();
  EXPECT_EQ(seen.str(), "old content");
  EXPECT_EQ(Bytes(PathOf("a")), "new");
}

TEST_F(AtomicFileTest, MissingDirectoriesCreatedOrRefused) {
  const std::string deep = PathOf("x/y/z/file.txt");
  // kFail refuses and creates none of the parent directories. The default creates them, each with
  // mode 0700.
  EXPECT_FALSE(ReplaceFileAtomically(deep, "1", 0600, MissingDirectories::kFail));
  EXPECT_FALSE(std::filesystem::exists(PathOf("x")));
  ASSERT_TRUE(ReplaceFileAtomically(deep, "1"));
  EXPECT_EQ(Bytes(deep), "1");
  EXPECT_EQ(ModeOf(PathOf("x/y")), 0700u);
}

TEST_F(AtomicFileTest, FailureLeavesTheOldFileAndNoTemporary) {
  // A directory in the file's place cannot be renamed over.
  std::filesystem::create_directory(PathOf("taken"));
  WriteBytes(PathOf("taken/inner"), "keep");
  EXPECT_FALSE(ReplaceFileAtomically(PathOf("taken"), "new"));
  EXPECT_EQ(Bytes(PathOf("taken/inner")), "keep");
  // One entry means only "taken" remains and no temporary file is left.
  EXPECT_EQ(FileCount(), 1u);

  // A file in the place of a parent directory.
  WriteBytes(PathOf("plain"), "keep");
  EXPECT_FALSE(ReplaceFileAtomically(PathOf("plain/f"), "new"));
  EXPECT_EQ(Bytes(PathOf("plain")), "keep");

  if (geteuid() == 0) return;  // root writes into read-only directories
  std::filesystem::create_directory(PathOf("ro"));
  WriteBytes(PathOf("ro/f"), "old");
  ASSERT_EQ(chmod(PathOf("ro").c_str(), 0555), 0);
  EXPECT_FALSE(ReplaceFileAtomically(PathOf("ro/f"), "new"));
  // Write permission is restored before the read, and so that TearDown can remove "ro/f"; TearDown
  // adds permissions to the top directory only.
  chmod(PathOf("ro").c_str(), 0755);
  EXPECT_EQ(Bytes(PathOf("ro/f")), "old");
}

}  // namespace
}  // namespace mailvane
