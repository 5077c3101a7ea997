// Every mailbox the program has held, on real files.
#include <set>
#include <thread>

#include "StoreTestDir.h"
#include "store/MailboxHistory.h"

namespace mailvane {
namespace {

class MailboxHistoryTest : public testing::StoreTest {
 protected:
  std::string Path() const { return PathOf("history.txt"); }

  // "name@domain" of each entry, in order.
  static std::vector<std::string> Names(const MailboxHistory& history) {
    std::vector<std::string> names;
    // Joins name and domain with "@" in the order Entries() returns, so one comparison checks both
    // the keys and the order; the same name in two domains gives two distinct strings.
    for (const HistoryEntry& entry : history.Entries()) names.push_back(entry.name + "@" + entry.domain);
    return names;
  }
  using Names_ = std::vector<std::string>;
};

TEST_F(MailboxHistoryTest, UsesOrderAndUpdateEntries) {
  MailboxHistory history(Path());
  EXPECT_TRUE(history.Entries().empty());
  history.RecordUse("a", "x", "c=1", 100);
  history.RecordUse("b", "x", "c=2", 200);
  history.RecordUse("a", "y", "c=3", 300);  // another domain, another mailbox
  history.RecordUse("", "x", "c=4", 400);   // no name: not recorded
  // Newest use comes first: a@y at 300, b@x at 200, a@x at 100. The nameless use at 400 left no
  // entry.
  EXPECT_EQ(Names(history), (Names_{"a@y", "b@x", "a@x"}));

  history.RecordUse("a", "x", "c=5", 500);
  EXPECT_EQ(Names(history), (Names_{"a@x", "a@y", "b@x"}));
  // Using a@x again moved it to the front and replaced its cookies and last-use time (500), but
  // kept its first-use time of 100.
  EXPECT_EQ(history.Entries()[0], (HistoryEntry{"a", "x", "c=5", 100, 500, ""}));

  // The end time is stored as the given text and does not move the entry, unlike a use.
  history.RecordEndTime("b", "x", "2030-01-02 03:04:05");
  history.RecordEndTime("nobody", "x", "2030-01-02 03:04:05");  // only existing entries
  EXPECT_EQ(Names(history), (Names_{"a@x", "a@y", "b@x"}));     // the order stays
  EXPECT_EQ(history.Entries()[2], (HistoryEntry{"b", "x", "c=2", 200, 200, "2030-01-02 03:04:05"}));
  // This use moves b@x to the front with new cookies, so Entries()[0] is now b@x, and it still
  // holds the end time recorded above.
  history.RecordUse("b", "x", "c=6", 600);  // a use keeps the end time
  EXPECT_EQ(history.Entries()[0].endTime, "2030-01-02 03:04:05");

  // Removing a mailbox that is not held changes nothing; removing a@y leaves b@x, then a@x.
  history.Remove("a", "y");
  history.Remove("a", "nowhere");
  EXPECT_EQ(Names(history), (Names_{"b@x", "a@x"}));
}

TEST_F(MailboxHistoryTest, KeepsTheMostRecentlyUsed) {
  MailboxHistory history(Path());
  for (std::size_t i = 0; i <= MailboxHistory::kEntries; ++i)
    history.RecordUse("m" + std::to_string(i), "x", "", std::int64_t(i));
  history.RecordUse("m1", "x", "", 1000);  // m1 used again: m2 is now the oldest
  history.RecordUse("new", "x", "", 1001);
  const std::vector<std::string> names = Names(history);
  ASSERT_EQ(names.size(), MailboxHistory::kEntries);
  EXPECT_EQ(names[0], "new@x");
  EXPECT_EQ(names[1], "m1@x");
  EXPECT_EQ(names.back(), "m3@x");  // m0, then m2, dropped
  // A new instance reading the file gives the same list, so the bound and the order are also what
  // was saved.
  EXPECT_EQ(Names(MailboxHistory(Path())), names);
}

TEST_F(MailboxHistoryTest, PersistsAnyBytesWithMode0600) {
  std::string hugeCookies = testing::AllBytes();
  while (hugeCookies.size() < 1024 * 1024) hugeCookies += hugeCookies;
  // The name ends in a tab, the field separator of the file format (see the good line in
  // DamagedFileIsAnEmptyHistory). The end time holds CR, LF and a backslash, and the first-use
  // time is negative, so escaping and signed numbers must all round-trip.
  const HistoryEntry odd{"\xD3\xCA\\\xCF\xE4\t", testing::AllBytes(), hugeCookies, -5, 1700000000,
                         "\r\n\\"};
  {
    MailboxHistory history(Path());
    history.RecordUse("plain", "x", "c=1", 10);
    // The first use sets firstUsed to -5 with throwaway cookies. The second replaces the cookies
    // and sets lastUsed, so the stored entry matches odd field by field.
    history.RecordUse(odd.name, odd.domain, "first", odd.firstUsed);
    history.RecordUse(odd.name, odd.domain, odd.cookies, odd.lastUsed);
    history.RecordEndTime(odd.name, odd.domain, odd.endTime);
  }
  EXPECT_EQ(ModeOf(Path()), 0600u);
  EXPECT_EQ(FileCount(), 1u);
  const std::vector<HistoryEntry> entries = MailboxHistory(Path()).Entries();
  ASSERT_EQ(entries.size(), 2u);
  // EXPECT_TRUE on == does not print both megabyte-sized entries when it fails, as EXPECT_EQ
  // would.
  EXPECT_TRUE(entries[0] == odd);
  EXPECT_EQ(entries[1], (HistoryEntry{"plain", "x", "c=1", 10, 10, ""}));
}

TEST_F(MailboxHistoryTest, WritesOnlyWhenSomethingChanged) {
  MailboxHistory history(Path());
  history.RecordUse("a", "x", "c=1", 100);
  history.RecordEndTime("a", "x", "t");
  WriteBytes(Path(), "stand-in");  // shows any later write
  history.RecordUse("a", "x", "c=1", 100);
  history.RecordEndTime("a", "x", "t");
  history.Remove("b", "x");
  // The auto-refresh's use every few seconds: the last use moves by minutes.
  history.RecordUse("a", "x", "c=1", 105);
  // One short of the step from the stored last use (100): neither the file nor the in-memory
  // lastUsed changes. The step is therefore measured from the stored time, not from the previous
  // call at 105.
  history.RecordUse("a", "x", "c=1", 100 + MailboxHistory::kLastUseStep - 1);
  EXPECT_EQ(Bytes(Path()), "stand-in");
  EXPECT_EQ(history.Entries()[0].lastUsed, 100);
  // Reaching the step exactly rewrites the file and moves lastUsed to 100 + kLastUseStep.
  history.RecordUse("a", "x", "c=1", 100 + MailboxHistory::kLastUseStep);
  EXPECT_NE(Bytes(Path()), "stand-in");
  EXPECT_EQ(history.Entries()[0].lastUsed, 100 + MailboxHistory::kLastUseStep);

  // New cookies, a clock set back, or another mailbox first are written at once.
  const struct {
    const char* name;
    const char* mailbox;
    const char* cookies;
    std::int64_t now;
  } changes[] = {{"new cookies", "a", "c=2", 161}, {"clock set back", "a", "c=2", 50},
                 {"another mailbox", "b", "", 51}, {"back to the first", "a", "c=2", 52}};
  // Each row resets the marker and makes one use that must save. Changed cookies, a time earlier
  // than the stored one, a new mailbox, and a@x returning at 52 with unchanged cookies all save,
  // because a@x is no longer first.
  for (const auto& change : changes) {
    WriteBytes(Path(), "stand-in");
    history.RecordUse(change.mailbox, "x", change.cookies, change.now);
    EXPECT_NE(Bytes(Path()), "stand-in") << change.name;
  }
}

TEST_F(MailboxHistoryTest, DamagedFileIsAnEmptyHistory) {
  // The header is followed by one entry of six tab-separated fields: name, domain, cookies, first
  // use, last use and an empty end time, ending in LF.
  const std::string good = "mailvane mailbox history 1\na\tx\tc=1\t1\t2\t\n";
  const struct {
    const char* name;
    std::string content;
  } cases[] = {
      {"garbage", "\x01\xFF garbage\n\t\t"},
      {"other first line", "mailvane mailbox history 9\na\tx\tc=1\t1\t2\t\n"},
      {"missing field", good + "b\tx\tc=1\t1\t2\n"},
      {"extra field", good + "b\tx\tc=1\t1\t2\t\t\n"},
      {"time not a number", good + "b\tx\tc=1\t1x\t2\t\n"},
      {"time empty", good + "b\tx\tc=1\t\t2\t\n"},
      {"time too large", good + "b\tx\tc=1\t99999999999999999999\t2\t\n"},
      {"bad escape", good + "b\tx\tc=\\1\t1\t2\t\n"},
      {"empty name", good + "\tx\tc=1\t1\t2\t\n"},
  };
  // Each case appends one bad line to the good text, and the load yields no entries at all. One
  // bad line therefore discards the whole file, including the valid a@x entry before it. The
  // 20-digit time is above the int64 maximum.
  for (const auto& c : cases) {
    WriteBytes(Path(), c.content);
    EXPECT_TRUE(MailboxHistory(Path()).Entries().empty()) << c.name;
  }
  // The good text alone loads, so each failure above comes from the appended line.
  WriteBytes(Path(), good);
  EXPECT_EQ(Names(MailboxHistory(Path())), Names_{"a@x"});
}

TEST_F(MailboxHistoryTest, UnreadableFileIsNeverOverwritten) {
  // A directory at the file's path exists but cannot be read as a file. The history must then keep
  // working in memory and never replace the directory with a saved file.
  std::filesystem::create_directory(Path());
  MailboxHistory history(Path());
  history.RecordUse("a", "x", "c=1", 1);
  EXPECT_EQ(Names(history), Names_{"a@x"});
  EXPECT_TRUE(std::filesystem::is_directory(Path()));
}

// Four threads use, end, remove and read their own ten names each, all in domain x, over one
// shared instance.
TEST_F(MailboxHistoryTest, ConcurrentUseFromThreads) {
  MailboxHistory history(Path());
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 30; ++i) {
        const std::string name = "t" + std::to_string(t) + "n" + std::to_string(i % 10);
        history.RecordUse(name, "x", "c=" + std::to_string(i), i);
        history.RecordEndTime(name, "x", std::to_string(i));
        // At i = 6, 13, 20 and 27 the name just used is removed again.
        if (i % 7 == 6) history.Remove(name, "x");
        (void)history.Entries();
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  const std::vector<HistoryEntry> entries = history.Entries();
  // After the joins no call is running, so the file must equal the memory state; a save of an
  // earlier state must not land after the last one.
  EXPECT_EQ(MailboxHistory(Path()).Entries(), entries);  // the last save holds the last state
  std::set<std::string> names;
  // Each name may appear only once, since every mailbox key here is a name in the same domain x.
  for (const HistoryEntry& entry : entries) EXPECT_TRUE(names.insert(entry.name).second) << entry.name;
}

}  // namespace
}  // namespace mailvane
