// Snapshots written outside a store's lock: the last one taken stays on disk.
#include "StoreTestDir.h"
#include "store/LatestFileWriter.h"

namespace mailvane {
namespace {

using LatestFileWriterTest = testing::StoreTest;

TEST_F(LatestFileWriterTest, OlderSnapshotArrivingLateIsNotWritten) {
  LatestFileWriter writer(PathOf("f"), 0640);
  const LatestFileWriter::Snapshot first = writer.Take("first");
  const LatestFileWriter::Snapshot second = writer.Take("second");
  writer.Write(second);
  writer.Write(first);
  EXPECT_EQ(Bytes(PathOf("f")), "second");
  EXPECT_EQ(ModeOf(PathOf("f")), 0640u);
  writer.Write(LatestFileWriter::Snapshot{});  // nothing to write
  writer.Write(writer.Take(""));
  EXPECT_EQ(Bytes(PathOf("f")), "");
}

}  // namespace
}  // namespace mailvane
