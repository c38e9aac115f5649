/*
 * Checks how a dump grows from one segment of 65,000 bytes to four, and how it is walked, labelled
 * and emptied. Receive feeds a known byte pattern through StoreArrivingByte into the global
 * DumpBuffer, and Walked joins the chain's pieces again for comparison with that pattern. TestHost
 * and TakePrimarySegment come first in each round, since slot 0 must exist before a byte can be
 * stored.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "store/dump_buffer.h"
#include "support/test_host.h"

namespace vostrika::store {
namespace {

using testing::TestHost;

// The byte arriving at position n (counted from 1) of a dump: varied enough that a piece
// out of place shows.
std::uint8_t ByteAt(std::uint32_t position) {
  // The period 251 does not divide 65,000, so neighbouring segments begin with different values:
  // position 1 gives 1, position 65,001 gives 243. Segments joined in the wrong order therefore
  // show.
  return static_cast<std::uint8_t>(position % 251);
}

// The growth rule a receive follows: a byte for a full segment starts the next one and
// lands at its index 0. False when no segment is left for it.
bool StoreArrivingByte(std::uint8_t byte) {
  ++DumpBuffer.ByteCount;
  if (DumpBuffer.ByteCount == SegmentSize + 1) {
    // Set before a segment is asked for, so a refusal leaves the count at 1 with the full segment
    // still current: the 260,001st byte takes it from 65,000 to 65,001 to 1.
    DumpBuffer.ByteCount = 1;
    if (!StartNextSegment()) return false;
  }
  DumpBuffer.Current()[DumpBuffer.ByteCount - 1u] = byte;
  return true;
}

// Appends to what the buffer holds, though the pattern restarts at position 1 on each call.
// ASSERT_TRUE returns from this function only, so the calling test goes on after a failure.
void Receive(std::uint32_t count) {
  for (std::uint32_t position = 1; position <= count; ++position) {
    ASSERT_TRUE(StoreArrivingByte(ByteAt(position))) << position;
  }
}

std::vector<std::uint8_t> Walked() {
  std::vector<std::uint8_t> joined;
  for (const auto piece : ChainPieces()) joined.insert(joined.end(), piece.begin(), piece.end());
  return joined;
}

TEST(DumpBuffer, GrowsBySegmentAndWalksInArrivalOrder) {
  struct Case {
    std::uint32_t bytes;
    int currentSegment;
    std::uint16_t byteCount;
    std::vector<std::size_t> pieceSizes;
  };
  // A segment is opened by the byte that needs it, not by the one that fills the last: 65,000
  // bytes stay in slot 0, and one more puts a single byte in slot 1.
  const Case cases[] = {
      {1, 0, 1, {1}},
      {65000, 0, 65000, {65000}},
      {65001, 1, 1, {65000, 1}},
      {130001, 2, 1, {65000, 65000, 1}},
      {200000, 3, 5000, {65000, 65000, 65000, 5000}},
      {260000, 3, 65000, {65000, 65000, 65000, 65000}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    TestHost host;
    TakePrimarySegment();
    Receive(c.bytes);
    EXPECT_EQ(DumpBuffer.CurrentSegment, c.currentSegment);
    EXPECT_EQ(DumpBuffer.ByteCount, c.byteCount);
    EXPECT_EQ(TotalBytes(), c.bytes);
    for (int slot = 1; slot < SegmentSlots; ++slot) {
      EXPECT_EQ(static_cast<bool>(DumpBuffer.Slot(slot)), slot <= c.currentSegment) << slot;
    }
    std::vector<std::size_t> sizes;
    for (const auto piece : ChainPieces()) sizes.push_back(piece.size());
    EXPECT_EQ(sizes, c.pieceSizes);
    const std::vector<std::uint8_t> joined = Walked();
    ASSERT_EQ(joined.size(), c.bytes);
    // Stops at the first wrong byte, as one shifted piece would otherwise report thousands.
    for (std::uint32_t position = 1; position <= c.bytes; ++position) {
      if (joined[position - 1] != ByteAt(position)) {
        ADD_FAILURE() << "byte " << position << " out of place";
        break;
      }
    }
  }
}

TEST(DumpBuffer, The65001stByteStartsSlot1AtIndex0) {
  TestHost host;
  TakePrimarySegment();
  Receive(65001);
  ASSERT_TRUE(DumpBuffer.Slot(1));
  EXPECT_EQ((*DumpBuffer.Slot(1))[0], ByteAt(65001));
  EXPECT_EQ((*DumpBuffer.Slot(0))[64999], ByteAt(65000));
}

TEST(DumpBuffer, The260001stByteFindsNoSegment) {
  TestHost host;
  TakePrimarySegment();
  Receive(260000);
  EXPECT_FALSE(StoreArrivingByte(0xF7));
  EXPECT_EQ(DumpBuffer.CurrentSegment, 3);
  EXPECT_EQ(DumpBuffer.ByteCount, 1);
  // What the receive then does: the extra segments go, slot 0 is current.
  ReleaseExtraSegments();
  EXPECT_EQ(DumpBuffer.CurrentSegment, 0);
  EXPECT_EQ(DumpBuffer.ByteCount, 1);
  EXPECT_EQ(TotalBytes(), 1u);
  for (int slot = 1; slot < SegmentSlots; ++slot) EXPECT_FALSE(DumpBuffer.Slot(slot)) << slot;
  EXPECT_TRUE(DumpBuffer.Slot(0));
}

TEST(DumpBuffer, ResetEmptiesAndGivesTheExtraSegmentsBack) {
  TestHost host;
  TakePrimarySegment();
  Receive(200000);
  SetBufferLabel("SYNTH.MEX");
  // The 5,000 bytes were counted in slot 3; the same count now applies to slot 0.
  ReleaseExtraSegments();
  EXPECT_EQ(DumpBuffer.ByteCount, 5000);  // unchanged
  EXPECT_EQ(DumpBuffer.BufferLabel, "SYNTH.MEX");
  EXPECT_FALSE(BufferIsEmpty());

  // Slot 0 still counts 5,000 bytes, so 70,000 more make 75,000 and end in slot 1.
  Receive(70000);
  EXPECT_EQ(DumpBuffer.CurrentSegment, 1);
  ResetBuffer();
  EXPECT_TRUE(BufferIsEmpty());
  EXPECT_EQ(TotalBytes(), 0u);
  EXPECT_EQ(DumpBuffer.BufferLabel, "<EMPTY>");
  EXPECT_EQ(DumpBuffer.CurrentSegment, 0);
  for (int slot = 1; slot < SegmentSlots; ++slot) EXPECT_FALSE(DumpBuffer.Slot(slot)) << slot;
  EXPECT_TRUE(ChainPieces().empty());
}

TEST(DumpBuffer, TheLabelIsCutTo12CharactersAndSaysNothingOfTheBytes) {
  TestHost host;
  TakePrimarySegment();
  SetBufferLabel("ABCDEFGHI.SYX");
  EXPECT_EQ(DumpBuffer.BufferLabel, "ABCDEFGHI.SY");
  Receive(10);
  SetBufferLabel(EmptyLabel);  // as a cancelled save leaves it
  EXPECT_FALSE(BufferIsEmpty());
  EXPECT_EQ(Walked().size(), 10u);
}

}  // namespace
}  // namespace vostrika::store
