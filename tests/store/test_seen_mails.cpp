// Which mails of a mailbox were seen and how far each went, on real files.
#include <set>
#include <thread>

#include "StoreTestDir.h"
#include "store/SeenMails.h"

namespace mailvane {
namespace {

using Mids = std::vector<std::string>;

class SeenMailsTest : public testing::StoreTest {
 protected:
  std::string Path() const { return PathOf("seen-mails.txt"); }
};

TEST_F(SeenMailsTest, FirstListingGivesNothingThenOnlyNewMailsInOrder) {
  SeenMailStore store(Path());
  EXPECT_EQ(store.TakeNew("a@x", {"3", "2", "1"}), Mids{});
  EXPECT_EQ(store.TakeNew("a@x", {"3", "2", "1"}), Mids{});
  EXPECT_EQ(store.TakeNew("a@x", {"5", "4", "3", "2", "1"}), (Mids{"5", "4"}));
  EXPECT_EQ(store.TakeNew("a@x", {"6", "6", "5"}), Mids{"6"});  // each once
  // A deleted mail is not new when it shows up again.
  EXPECT_EQ(store.TakeNew("a@x", {"6", "5"}), Mids{});
  EXPECT_EQ(store.TakeNew("a@x", {"6", "5", "1"}), Mids{});
  // Another mailbox starts on its own first listing, whatever it shares.
  EXPECT_EQ(store.TakeNew("b@x", {"6", "7"}), Mids{});
  EXPECT_EQ(store.TakeNew("b@x", {"8", "6"}), Mids{"8"});
  // An empty first listing still counts as the first.
  EXPECT_EQ(store.TakeNew("c@x", {}), Mids{});
  EXPECT_EQ(store.TakeNew("c@x", {"1"}), Mids{"1"});
}

TEST_F(SeenMailsTest, MarksOnlyRise) {
  SeenMailStore store(Path());
  store.TakeNew("a@x", {"1", "2"});
  EXPECT_EQ(store.Mark("a@x", "1"), MailMark::kSeen);
  EXPECT_EQ(store.Mark("a@x", "unknown"), MailMark::kSeen);
  EXPECT_EQ(store.Mark("nobody@x", "1"), MailMark::kSeen);

  store.SetMark("a@x", "1", MailMark::kFetched);
  EXPECT_EQ(store.Mark("a@x", "1"), MailMark::kFetched);
  store.SetMark("a@x", "1", MailMark::kOpened);
  EXPECT_EQ(store.Mark("a@x", "1"), MailMark::kOpened);
  for (MailMark lower : {MailMark::kFetched, MailMark::kSeen}) {
    store.SetMark("a@x", "1", lower);
    EXPECT_EQ(store.Mark("a@x", "1"), MailMark::kOpened);
  }
  store.SetMark("a@x", "2", MailMark::kOpened);
  EXPECT_EQ(store.Mark("a@x", "2"), MailMark::kOpened);
  // A listing keeps the marks.
  store.TakeNew("a@x", {"3", "2", "1"});
  EXPECT_EQ(store.Mark("a@x", "1"), MailMark::kOpened);
  EXPECT_EQ(store.Mark("a@x", "3"), MailMark::kSeen);
}

TEST_F(SeenMailsTest, MarkedMailIsNotNewButMarkAloneIsNoFirstListing) {
  SeenMailStore store(Path());
  store.SetMark("a@x", "9", MailMark::kOpened);
  EXPECT_EQ(store.TakeNew("a@x", {"9", "8"}), Mids{});  // still the first listing
  store.SetMark("a@x", "10", MailMark::kFetched);
  EXPECT_EQ(store.TakeNew("a@x", {"11", "10", "9"}), Mids{"11"});
}

TEST_F(SeenMailsTest, PersistsAcrossInstancesWithAnyBytes) {
  const std::string odd = testing::AllBytes();
  const std::string gbkBox = "\xD3\xCA\\\xCF\xE4@x";  // a trail byte that is a backslash
  {
    SeenMailStore store(Path());
    store.TakeNew(odd, {"1"});
    store.TakeNew(gbkBox, {"1", odd});
    store.SetMark(gbkBox, odd, MailMark::kOpened);
    store.SetMark(odd, "1", MailMark::kFetched);
  }
  EXPECT_EQ(ModeOf(Path()), 0600u);
  EXPECT_EQ(FileCount(), 1u);
  SeenMailStore again(Path());
  EXPECT_EQ(again.Mark(gbkBox, odd), MailMark::kOpened);
  EXPECT_EQ(again.Mark(odd, "1"), MailMark::kFetched);
  EXPECT_EQ(again.TakeNew(gbkBox, {"2", odd, "1"}), Mids{"2"});
  EXPECT_EQ(again.TakeNew(odd, {"1", odd}), Mids{odd});
}

TEST_F(SeenMailsTest, WritesOnlyWhenSomethingChanged) {
  SeenMailStore store(Path());
  store.TakeNew("a@x", {"2", "1"});
  store.SetMark("a@x", "1", MailMark::kOpened);
  const std::string saved = Bytes(Path());
  WriteBytes(Path(), "stand-in");  // shows any later write
  store.TakeNew("a@x", {"2", "1"});
  store.SetMark("a@x", "1", MailMark::kFetched);
  store.SetMark("a@x", "2", MailMark::kSeen);
  EXPECT_EQ(Bytes(Path()), "stand-in");
  store.TakeNew("a@x", {"3", "2", "1"});
  EXPECT_NE(Bytes(Path()), "stand-in");
  EXPECT_NE(Bytes(Path()), saved);
}

// A mailbox listing more mails than the store keeps: the older ones must not
// come back as new at every listing.
TEST_F(SeenMailsTest, ALongerListThanTheBoundGivesOnlyReallyNewMails) {
  SeenMailStore store(Path());
  Mids listing;
  for (std::size_t i = 0; i < SeenMailStore::kMailsPerMailbox + 500; ++i)
    listing.push_back("m" + std::to_string(i));
  EXPECT_EQ(store.TakeNew("a@x", listing), Mids{});
  EXPECT_EQ(store.TakeNew("a@x", listing), Mids{});
  listing.insert(listing.begin(), "fresh");
  EXPECT_EQ(store.TakeNew("a@x", listing), Mids{"fresh"});
  EXPECT_EQ(store.TakeNew("a@x", listing), Mids{});
}

TEST_F(SeenMailsTest, KeepsTheNewestMailsAndMostRecentMailboxes) {
  constexpr std::size_t kMails = SeenMailStore::kMailsPerMailbox;
  {
    SeenMailStore store(Path());
    store.TakeNew("a@x", {"old"});
    store.SetMark("a@x", "old", MailMark::kOpened);
    Mids listing;
    for (std::size_t i = 0; i < kMails; ++i) listing.push_back("m" + std::to_string(i));
    EXPECT_EQ(store.TakeNew("a@x", listing).size(), kMails);
    // "old" was the one not listed for longest: dropped, so it is new again.
    EXPECT_EQ(store.Mark("a@x", "old"), MailMark::kSeen);

    // A still listed mail is kept however many newer ones come.
    store.SetMark("a@x", "m0", MailMark::kOpened);
    for (int round = 0; round < 3; ++round) {
      Mids newer;
      for (std::size_t i = 1; i < kMails; ++i) newer.push_back(std::to_string(round) + "n" + std::to_string(i));
      newer.push_back("m0");
      EXPECT_EQ(store.TakeNew("a@x", newer).size(), kMails - 1);
    }
    EXPECT_EQ(store.Mark("a@x", "m0"), MailMark::kOpened);

    for (std::size_t i = 0; i < SeenMailStore::kMailboxes; ++i)
      store.TakeNew("box" + std::to_string(i) + "@x", {"1"});
    // "a@x" is now the least recently used beyond the bound.
  }
  SeenMailStore again(Path());
  EXPECT_EQ(again.TakeNew("box0@x", {"2", "1"}), Mids{"2"});  // kept
  EXPECT_EQ(again.TakeNew("a@x", {"m0", "fresh"}), Mids{});  // a first listing again
  EXPECT_EQ(again.TakeNew("a@x", {"m0", "fresh", "3"}), Mids{"3"});
  EXPECT_EQ(Bytes(Path()).find("box1@x"), std::string::npos);  // dropped with the last listing
}

TEST_F(SeenMailsTest, OversizedFileIsTrimmedOnLoad) {
  std::string content = "mailvane seen mails 1\nb\t1\ta@x\n";
  for (std::size_t i = 0; i < SeenMailStore::kMailsPerMailbox + 5; ++i)
    content += "m\to\t" + std::to_string(i) + "\n";
  WriteBytes(Path(), content);
  SeenMailStore store(Path());
  EXPECT_EQ(store.Mark("a@x", "0"), MailMark::kOpened);
  EXPECT_EQ(store.Mark("a@x", std::to_string(SeenMailStore::kMailsPerMailbox - 1)), MailMark::kOpened);
  EXPECT_EQ(store.Mark("a@x", std::to_string(SeenMailStore::kMailsPerMailbox)), MailMark::kSeen);
}

TEST_F(SeenMailsTest, DamagedFileIsAnEmptyStore) {
  const std::string good = "mailvane seen mails 1\nb\t1\ta@x\nm\to\t1\n";
  const struct {
    const char* name;
    std::string content;
  } cases[] = {
      {"garbage", "\x01\xFF garbage\n\n\t\t"},
      {"empty", ""},
      {"other first line", "mailvane seen mails 2\nb\t1\ta@x\nm\to\t1\n"},
      {"mail before any mailbox", "mailvane seen mails 1\nm\to\t1\nb\t1\ta@x\n"},
      {"unknown mark", good + "m\tx\t2\n"},
      {"bad escape", good + "m\ts\t2\\q\n"},
      {"escape cut off", good + "m\ts\t2\\"},
      {"extra field", good + "m\ts\t2\t3\n"},
      {"missing field", good + "m\ts\n"},
      {"blank line", good + "\n"},
      {"bad listed flag", good + "b\t2\tc@x\n"},
      {"mailbox twice", good + "b\t1\ta@x\n"},
      {"mail twice", good + "m\ts\t1\n"},
  };
  for (const auto& c : cases) {
    WriteBytes(Path(), c.content);
    SeenMailStore store(Path());
    EXPECT_EQ(store.Mark("a@x", "1"), MailMark::kSeen) << c.name;
    EXPECT_EQ(store.TakeNew("a@x", {"2", "1"}), Mids{}) << c.name;  // a first listing
    SeenMailStore reread(Path());  // the damaged file was replaced by a whole one
    EXPECT_EQ(reread.TakeNew("a@x", {"3", "2", "1"}), Mids{"3"}) << c.name;
  }
  WriteBytes(Path(), good);  // and the good one loads (no CR, last line with its LF)
  EXPECT_EQ(SeenMailStore(Path()).Mark("a@x", "1"), MailMark::kOpened);
}

TEST_F(SeenMailsTest, UnreadableFileIsNeverOverwritten) {
  std::filesystem::create_directory(Path());  // exists, cannot be read as a file
  SeenMailStore store(Path());
  EXPECT_EQ(store.TakeNew("a@x", {"1"}), Mids{});
  EXPECT_EQ(store.TakeNew("a@x", {"2", "1"}), Mids{"2"});  // works in memory
  EXPECT_TRUE(std::filesystem::is_directory(Path()));
  EXPECT_EQ(FileCount(), 1u);
}

TEST_F(SeenMailsTest, ConcurrentUseFromThreads) {
  constexpr int kThreads = 4;
  constexpr int kRounds = 50;
  SeenMailStore store(Path());
  std::vector<std::vector<std::string>> fresh(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      const std::string own = "own" + std::to_string(t) + "@x";
      store.TakeNew(own, {});
      for (int i = 0; i < kRounds; ++i) {
        const std::string mid = std::to_string(i);
        for (const std::string& m : store.TakeNew(own, {mid})) fresh[t].push_back(m);
        // A mailbox all threads share: each mail is new to exactly one of them.
        for (const std::string& m : store.TakeNew("shared@x", {mid})) fresh[t].push_back("shared" + m);
        store.SetMark("shared@x", mid, t % 2 ? MailMark::kOpened : MailMark::kFetched);
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  std::multiset<std::string> sharedNew;
  for (int t = 0; t < kThreads; ++t) {
    std::size_t own = 0;
    for (const std::string& m : fresh[t]) m.starts_with("shared") ? (void)sharedNew.insert(m) : (void)++own;
    EXPECT_EQ(own, std::size_t{kRounds});
  }
  // The first listing of the shared mailbox gave nothing; every later mail once.
  EXPECT_GE(sharedNew.size(), std::size_t{kRounds - 1});
  for (const std::string& m : sharedNew) EXPECT_EQ(sharedNew.count(m), 1u) << m;
  SeenMailStore reread(Path());
  for (int i = 0; i < kRounds; ++i)
    EXPECT_NE(reread.Mark("shared@x", std::to_string(i)), MailMark::kSeen) << i;
  EXPECT_EQ(FileCount(), 1u);
}

}  // namespace
}  // namespace mailvane
