#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "midiport/input_interrupt.h"
#include "midiport/input_ring.h"
#include "midiport/start_midi_port.h"
#include "platform/pc/mpu401.h"
#include "port_test_support.h"
#include "support/test_host.h"

namespace vostrika::midiport {
namespace {

using platform::Milliseconds;
using testing::TestHost;

// Input played on the link is heard from the next millisecond on.
platform::Instant Soon(TestHost& host) {
  return host.clock.Now() + Milliseconds(1);
}

std::vector<std::uint8_t> RingBytes(std::uint16_t first, std::uint16_t last) {
  std::vector<std::uint8_t> bytes;
  for (std::uint32_t position = first; position <= last; ++position) {
    bytes.push_back(InputRing.At(static_cast<std::uint16_t>(position)));
  }
  return bytes;
}

TEST(InputInterrupt, StoresEveryByteButFeAndEndsEveryInterrupt) {
  TestHost host;
  StartMidiPort();
  RecordingBus bus(host.bus, host.clock);
  const std::vector<std::uint8_t> arriving = {0xF0, 0xFE, 0x43, 0xFE, 0xFE, 0xF8,
                                              0xFF, 0x00, 0xFA, 0xFE, 0xF7};
  host.link.Play(Soon(host), arriving);
  host.clock.Advance(Milliseconds(10));

  const std::vector<std::uint8_t> stored = {0xF0, 0x43, 0xF8, 0xFF, 0x00, 0xFA, 0xF7};
  EXPECT_EQ(InputRing.writeIndex.load(), stored.size());
  EXPECT_EQ(InputRing.storedSinceReset.load(), stored.size());
  EXPECT_EQ(RingBytes(1, static_cast<std::uint16_t>(stored.size())), stored);
  EXPECT_EQ(bus.Count(true, ControllerCommandPort), static_cast<long>(arriving.size()));
  for (const PortAccess& end : bus.Writes(ControllerCommandPort)) {
    EXPECT_EQ(end.value, EndOfInterrupt);
  }
}

TEST(InputInterrupt, AnInterruptWithNothingWaitingStoresNothingAndStillEnds) {
  TestHost host;
  StartMidiPort();
  RecordingBus bus(host.bus, host.clock);
  MidiInputInterrupt();
  ASSERT_EQ(bus.log.size(), 2u);
  EXPECT_FALSE(bus.log[0].write);
  EXPECT_EQ(bus.log[0].port, StatusPort);
  EXPECT_TRUE(bus.log[1].write);
  EXPECT_EQ(bus.log[1].port, ControllerCommandPort);
  EXPECT_EQ(bus.log[1].value, EndOfInterrupt);
  EXPECT_EQ(InputRing.writeIndex.load(), 0);

  host.link.Play(Soon(host), {0x42});
  host.clock.Advance(Milliseconds(2));
  EXPECT_EQ(InputRing.writeIndex.load(), 1) << "the controller takes the next interrupt";
  EXPECT_EQ(InputRing.At(1), 0x42);
}

TEST(InputInterrupt, The65001stByteLandsAtPosition1) {
  TestHost host;
  StartMidiPort();
  host.Device().SetFaults({.inputFasterThanWire = true});
  std::vector<std::uint8_t> stream(InputRingSize + 1u);
  for (std::size_t i = 0; i < stream.size(); ++i) stream[i] = static_cast<std::uint8_t>(i % 251);
  stream.back() = 0xAA;
  host.link.Play(Soon(host), stream);
  host.clock.Advance(Milliseconds(2));

  EXPECT_EQ(InputRing.writeIndex.load(), 1);
  EXPECT_EQ(InputRing.storedSinceReset.load(), InputRingSize + 1u);
  EXPECT_EQ(InputRing.At(1), 0xAA);
  EXPECT_EQ(InputRing.At(2), stream[1]) << "only the oldest byte is overwritten";
  EXPECT_EQ(InputRing.At(InputRingSize), stream[InputRingSize - 1u]);
}

TEST(InputInterrupt, AResetWhileBytesKeepArrivingMakesTheNextOneLandAtPosition1) {
  TestHost host;
  StartMidiPort();
  // One byte on the wire after another, as an instrument sends them: 32 ms for them all.
  std::vector<std::uint8_t> stream(100);
  std::vector<platform::Instant> sentAt(stream.size());
  for (std::size_t i = 0; i < stream.size(); ++i) {
    stream[i] = static_cast<std::uint8_t>(i + 1);
    sentAt[i] = Soon(host) + platform::mpu401::WireByteTime * static_cast<std::int64_t>(i);
    host.link.Play(sentAt[i], {stream[i]});
  }
  host.clock.Advance(Milliseconds(10));
  const std::uint16_t beforeReset = InputRing.writeIndex.load();
  ASSERT_GT(beforeReset, 0);
  ASSERT_LT(beforeReset, stream.size());

  ResetInputRing();
  EXPECT_EQ(InputRing.writeIndex.load(), 0);
  host.clock.Advance(Milliseconds(40));

  const auto firstAfter = static_cast<std::size_t>(
      std::upper_bound(sentAt.begin(), sentAt.end(), host.clock.Now() - Milliseconds(40)) -
      sentAt.begin());
  const auto afterReset = static_cast<std::uint16_t>(stream.size() - firstAfter);
  EXPECT_EQ(InputRing.writeIndex.load(), afterReset);
  EXPECT_EQ(InputRing.storedSinceReset.load(), afterReset);
  EXPECT_EQ(RingBytes(1, afterReset),
            std::vector<std::uint8_t>(stream.begin() + static_cast<std::ptrdiff_t>(firstAfter),
                                      stream.end()));
  EXPECT_FALSE(InputLostBeforeRing());
}

// A peer faster than the wire leaves bytes on their way in (on the interface's wire, in
// the link) when the reset comes: none of them reaches the ring after it.
TEST(InputInterrupt, AResetDropsWhatWaitsBelowTheRing) {
  TestHost host;
  StartMidiPort();
  host.link.Play(Soon(host), std::vector<std::uint8_t>(500, 0x11));
  host.clock.Advance(Milliseconds(10));
  ASSERT_GT(InputRing.writeIndex.load(), 0);

  ResetInputRing();
  host.link.Play(host.clock.Now() + Milliseconds(5), {0xF0, 0x22, 0xF7});
  host.clock.Advance(Milliseconds(200));

  EXPECT_EQ(InputRing.writeIndex.load(), 3);
  EXPECT_EQ(RingBytes(1, 3), (std::vector<std::uint8_t>{0xF0, 0x22, 0xF7}));
}

}  // namespace
}  // namespace vostrika::midiport
