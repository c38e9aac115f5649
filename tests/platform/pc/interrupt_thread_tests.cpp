#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <numeric>
#include <thread>

#include "platform/links/device_path_link.h"
#include "platform/pc/interrupt_thread.h"
#include "platform/time/real_clock.h"
#include "pty_peer.h"
#include "support/test_host.h"

namespace vostrika::platform {
namespace {

using mpu401::DataPort;
using mpu401::StatusPort;

constexpr std::size_t Capacity = 1024;
constexpr int WaitAttempts = 200;

// What the handler has taken: each byte stored before the count is published.
struct Received {
  std::array<std::atomic<std::uint8_t>, Capacity> bytes{};
  std::atomic<std::size_t> count{0};
};
Received received;

void StoringHandler() {
  if ((PortIn(StatusPort) & mpu401::InputEmpty) == 0) {
    const std::size_t at = received.count.load(std::memory_order_relaxed);
    received.bytes[at % Capacity].store(PortIn(DataPort), std::memory_order_relaxed);
    received.count.store(at + 1, std::memory_order_release);
  }
  PortOut(pic::CommandPort, pic::EndOfInterrupt);
}

std::size_t WaitForCount(std::size_t count) {
  for (int attempt = 0; attempt < WaitAttempts; ++attempt) {
    const std::uint64_t mark = InputMark();
    if (received.count.load(std::memory_order_acquire) >= count) break;
    WaitForInput(50, mark);
  }
  return received.count.load(std::memory_order_acquire);
}

std::vector<std::uint8_t> ReceivedBytes() {
  const std::size_t count = received.count.load(std::memory_order_acquire);
  std::vector<std::uint8_t> bytes;
  for (std::size_t i = 0; i < count; ++i) bytes.push_back(received.bytes[i % Capacity].load());
  return bytes;
}

TEST(InterruptThread, DeliversPtyInputToTheHandlerAndHoldsOffWhileInterruptsAreDisabled) {
  testing::TestHost host;  // fresh system records; its clock and bus are replaced here
  RealClock clock;
  InstallClock(clock);
  testing::PtyPeer peer;
  std::string error;
  const auto link = DevicePathLink::Open(peer.Path(), error);
  ASSERT_NE(link, nullptr) << error;
  EmulatedBus bus(*link);
  bus.Device().SetFaults({.inputFasterThanWire = true});  // a pty is no wire
  InstallBus(bus);
  received.count.store(0);
  SetInterruptVector(pic::VectorOf(pic::MidiLine), StoringHandler);
  PortOut(StatusPort, mpu401::UartModeCommand);
  ASSERT_EQ(PortIn(DataPort), mpu401::Acknowledge);
  PortOut(pic::MaskPort, pic::StartMask & static_cast<std::uint8_t>(~pic::LineBit(pic::MidiLine)));

  InterruptThread thread(bus);
  std::vector<std::uint8_t> sent(300);
  std::iota(sent.begin(), sent.end(), std::uint8_t{0});
  peer.Write(sent);
  EXPECT_EQ(WaitForCount(sent.size()), sent.size());
  EXPECT_EQ(ReceivedBytes(), sent);

  DisableInterrupts();
  peer.Write({0xF7});
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(received.count.load(), sent.size()) << "a byte was delivered with interrupts off";
  EnableInterrupts();
  EXPECT_EQ(WaitForCount(sent.size() + 1), sent.size() + 1);

  PortOut(DataPort, 0xF0);
  EXPECT_EQ(peer.Read(1), std::vector<std::uint8_t>{0xF0});
  thread.Stop();
}

}  // namespace
}  // namespace vostrika::platform
