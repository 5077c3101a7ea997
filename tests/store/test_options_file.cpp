// The program's own options file, on real files.
#include <thread>

#include "StoreTestDir.h"
#include "store/OptionsFile.h"

namespace mailvane {
namespace {

// Fixture pointing every instance in a test at the same options.txt.
class OptionsFileTest : public testing::StoreTest {
 protected:
  std::string Path() const { return PathOf("options.txt"); }
};

TEST_F(OptionsFileTest, ReadsBooleanValues) {
  // One text holds every case: values with spaces, CR and any letter case, a key padded with
  // spaces, a key given twice, a line without "=", and a last line with no LF.
  WriteBytes(Path(),
             "t1=1\nt2=true\nt3= Yes \r\nt4=ON\nf1=0\nf2=False\nf3=no\nf4=off\n"
             "junk=2\nempty=\n = \n  spaced  =1\nfirst=1\nfirst=0\nno equals sign\nlast=1");
  OptionsFile options(Path());
  // "first" reads true, so of two lines with one key the first one counts.
  for (const char* key : {"t1", "t2", "t3", "t4", "spaced", "first", "last"}) {
    EXPECT_TRUE(options.GetBool(key, false)) << key;
  }
  for (const char* key : {"f1", "f2", "f3", "f4"}) EXPECT_FALSE(options.GetBool(key, true)) << key;
  // A value that is not a known true or false word, an empty value, a missing key, and a line
  // without "=" all give the default, whichever default is passed.
  for (const char* key : {"junk", "empty", "missing", "no equals sign"}) {
    EXPECT_TRUE(options.GetBool(key, true)) << key;
    EXPECT_FALSE(options.GetBool(key, false)) << key;
  }
}

TEST_F(OptionsFileTest, SetKeepsOtherLinesAndPersists) {
  WriteBytes(Path(), "# note\nother=\xD6\xD0\\\nflag = yes\n\nflag=0\n");
  {
    OptionsFile options(Path());
    options.SetBool("flag", false);
    options.SetBool("added", true);
    EXPECT_FALSE(options.GetBool("flag", true));
  }
  // Only the first "flag" line is rewritten, compacted to "flag=0". The comment, the blank line,
  // the raw bytes, and the second "flag" line stay as they were, and the new key is appended with
  // LF.
  EXPECT_EQ(Bytes(Path()), "# note\nother=\xD6\xD0\\\nflag=0\n\nflag=0\nadded=1\n");
  OptionsFile again(Path());
  EXPECT_FALSE(again.GetBool("flag", true));
  EXPECT_TRUE(again.GetBool("added", false));
  // Keys containing "=" or a line break, and the empty key, are refused without writing, so the
  // file keeps its bytes.
  again.SetBool("bad=key", true);
  again.SetBool("bad\nkey", true);
  again.SetBool("", true);
  EXPECT_EQ(Bytes(Path()), "# note\nother=\xD6\xD0\\\nflag=0\n\nflag=0\nadded=1\n");
}

TEST_F(OptionsFileTest, NewFileIsPrivateAndMadeInMissingDirectories) {
  const std::string path = PathOf("data/options.txt");
  // The missing directory "data" is created on the first write, and GetBool returns the default
  // before anything is set.
  OptionsFile options(path);
  EXPECT_TRUE(options.GetBool("a", true));
  options.SetBool("a", false);
  EXPECT_EQ(Bytes(path), "a=0\n");
  EXPECT_EQ(ModeOf(path), 0600u);
  WriteBytes(path, "stand-in");  // shows any later write
  // Setting the value already held leaves the marker, so no write happens.
  options.SetBool("a", false);
  EXPECT_EQ(Bytes(path), "stand-in");
}

TEST_F(OptionsFileTest, UnreadableFileIsNeverOverwritten) {
  std::filesystem::create_directory(Path());
  OptionsFile options(Path());
  options.SetBool("a", true);
  EXPECT_TRUE(options.GetBool("a", false));
  EXPECT_TRUE(std::filesystem::is_directory(Path()));
}

TEST_F(OptionsFileTest, ConcurrentUseFromThreads) {
  OptionsFile options(Path());
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      const std::string key = "k" + std::to_string(t);
      for (int i = 0; i < 20; ++i) {
        options.SetBool(key, i % 2 == 1);
        (void)options.GetBool("k0", false);
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  OptionsFile reread(Path());
  // Each thread's last set (i = 19) is true, so the reread file must show all four keys true.
  for (int t = 0; t < 4; ++t) EXPECT_TRUE(reread.GetBool("k" + std::to_string(t), false)) << t;
}

}  // namespace
}  // namespace mailvane
