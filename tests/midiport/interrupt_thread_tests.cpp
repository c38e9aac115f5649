// The input side as the real program runs it: the interrupt thread feeds the interface
// and runs the handler while the main thread reads the ring. Built with
// -DVOSTRIKA_TSAN=ON, ThreadSanitizer watches every access of both.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "midiport/input_ring.h"
#include "midiport/start_midi_port.h"
#include "platform/dos/program_end.h"
#include "platform/dos/program_parameters.h"
#include "platform/links/scripted_link.h"
#include "platform/pc/emulated_bus.h"
#include "platform/pc/interrupt_thread.h"
#include "platform/time/real_clock.h"
#include "support/test_host.h"

namespace vostrika::midiport {
namespace {

constexpr std::uint8_t Acknowledge = 0xFE;
// Stored byte number i of the stream; never FEh.
std::uint8_t StreamByte(std::uint32_t i) {
  return static_cast<std::uint8_t>(i % 251);
}

// The real clock, a scripted peer on it, and the emulated interface with its interrupt
// thread, in place of the test host's single-threaded machine.
class ThreadedMachine {
 public:
  // Input at wire speed, or as fast as the handler takes it (the interface loses
  // nothing either way; only the ring's own rules decide what is kept).
  ThreadedMachine(testing::TestHost& host, bool fasterThanWire) : host_(host) {
    bus.Device().SetFaults({.inputFasterThanWire = fasterThanWire});
    platform::InstallClock(clock);
    platform::InstallBus(bus);
    platform::SetProgramParameters({"/NM"});
    StartMidiPort();
    interrupts.emplace(bus);
  }
  ~ThreadedMachine() {
    platform::RunEndActions();
    interrupts.reset();
    platform::InstallBus(host_.bus);
    platform::InstallClock(host_.clock);
  }

  // Plays stream bytes first..first+count-1, with an acknowledge after every 100th.
  void Play(std::uint32_t first, std::uint32_t count) {
    std::vector<std::uint8_t> bytes;
    for (std::uint32_t i = first; i < first + count; ++i) {
      bytes.push_back(StreamByte(i));
      if (i % 100 == 0) bytes.push_back(Acknowledge);
    }
    link.Play(clock.Now(), std::move(bytes));
  }

  testing::TestHost& host_;
  platform::RealClock clock;
  platform::ScriptedLink link{clock};
  platform::EmulatedBus bus{link};
  std::optional<platform::InterruptThread> interrupts;
};

TEST(InputRingWithInterruptThread, TheReaderGets260000BytesInOrder) {
  constexpr std::uint32_t Total = 260'000;
  constexpr std::uint32_t Chunk = 5'000;
  // The reader lets the producer run at most this far ahead: well inside the ring.
  constexpr std::uint32_t Lead = 20'000;
  testing::TestHost host;
  ThreadedMachine machine(host, true);
  const auto giveUpAt = std::chrono::steady_clock::now() + std::chrono::minutes(2);

  std::uint32_t played = 0;
  std::uint32_t consumed = 0;
  std::uint16_t position = 0;
  while (consumed < Total) {
    while (played < Total && played - consumed < Lead) {
      machine.Play(played, Chunk);
      played += Chunk;
    }
    if (InputRing.writeIndex.load(std::memory_order_acquire) == position) {
      ASSERT_LT(std::chrono::steady_clock::now(), giveUpAt) << consumed << " bytes arrived";
      std::this_thread::yield();
      continue;
    }
    position = position == InputRingSize ? 1 : static_cast<std::uint16_t>(position + 1);
    ASSERT_EQ(InputRing.At(position), StreamByte(consumed)) << "byte " << consumed;
    ++consumed;
    ASSERT_LT(InputRing.storedSinceReset.load(std::memory_order_acquire) - consumed, InputRingSize)
        << "overrun";
  }
  EXPECT_EQ(InputRing.storedSinceReset.load(), Total);
}

// A reset while input streams in: the next byte stored lands at position 1, and the
// count of bytes stored agrees with writeIndex.
TEST(InputRingWithInterruptThread, AResetWhileBytesArriveStartsTheRingAgain) {
  constexpr std::uint32_t Burst = 200;  // 64 ms on the wire
  constexpr std::uint32_t Rounds = 10;
  testing::TestHost host;
  ThreadedMachine machine(host, false);
  for (std::uint32_t round = 0; round < Rounds; ++round) {
    SCOPED_TRACE(round);
    ResetInputRing();
    machine.Play(round * Burst, Burst);
    // Reset somewhere in the burst, later in each round.
    const std::uint32_t resetAfter = round * (Burst / Rounds);
    while (InputRing.storedSinceReset.load(std::memory_order_acquire) < resetAfter) {
      std::this_thread::yield();
    }
    ResetInputRing();
    // Wait until the burst is through: writeIndex stands still for 20 ms.
    std::uint16_t last = 0xFFFF;
    while (InputRing.writeIndex.load(std::memory_order_acquire) != last) {
      last = InputRing.writeIndex.load(std::memory_order_acquire);
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    const std::uint16_t stored = InputRing.writeIndex.load(std::memory_order_acquire);
    ASSERT_LE(stored, Burst - resetAfter);
    EXPECT_EQ(InputRing.storedSinceReset.load(), stored);
    for (std::uint16_t p = 2; p <= stored; ++p) {
      ASSERT_EQ(InputRing.At(p), StreamByte(InputRing.At(1) + p - 1u)) << "position " << p;
    }
  }
}

}  // namespace
}  // namespace vostrika::midiport
