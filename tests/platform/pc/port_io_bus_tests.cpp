#include <grp.h>

#include "platform/pc/port_io_bus.h"
#if defined(__x86_64__) || defined(__i386__)
#include <sys/io.h>
#endif
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <thread>

#include "platform/pc/mpu401.h"
#include "platform/time/real_clock.h"

namespace vostrika::platform {
namespace {

using mpu401::DataPort;
using mpu401::StatusPort;

constexpr auto Settle = std::chrono::milliseconds(30);
constexpr auto Patience = std::chrono::seconds(2);

// A card as the machine's ports would show it: the emulated MPU-401, whose heard bytes
// are in its input as soon as it is looked at. It notes every port the bus reaches.
struct CardModel {
  std::mutex mutex;
  mpu401::Device device;
  std::vector<std::uint16_t> portsReached;

  void Hear(const std::vector<std::uint8_t>& bytes) {
    std::lock_guard lock(mutex);
    device.Hear(bytes, Instant{0});
  }
  CardPorts Ports() {
    return {[this](std::uint16_t port) {
              std::lock_guard lock(mutex);
              portsReached.push_back(port);
              while (device.Tick(Instant::max() / 2)) {
              }
              return device.Read(port);
            },
            [this](std::uint16_t port, std::uint8_t value) {
              std::lock_guard lock(mutex);
              portsReached.push_back(port);
              device.Write(port, value);
            }};
  }
};

// The handler on vector 0Ah, run by the polling thread: takes the byte and, unless told
// otherwise, ends the interrupt.
struct HandlerRecord {
  std::mutex mutex;
  std::vector<std::uint8_t> bytes;
  int entries = 0;
  bool endsInterrupt = true;
};
HandlerRecord record;

void RecordingHandler() {
  const std::uint8_t byte = PortIn(DataPort);
  std::lock_guard lock(record.mutex);
  ++record.entries;
  record.bytes.push_back(byte);
  if (record.endsInterrupt) PortOut(pic::CommandPort, pic::EndOfInterrupt);
}

class PortIoBusTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallClock(clock);
    InstallBus(bus);
    SetInterruptVector(pic::VectorOf(pic::MidiLine), RecordingHandler);
    std::lock_guard lock(record.mutex);
    record.bytes.clear();
    record.entries = 0;
    record.endsInterrupt = true;
  }
  void TearDown() override {
    bus.StopInterruptPolling();
    ResetInterruptVectorsForTesting();
  }

  static void SetMasked(bool masked) {
    const std::uint8_t mask = PortIn(pic::MaskPort);
    const std::uint8_t bit = pic::LineBit(pic::MidiLine);
    PortOut(pic::MaskPort, masked ? mask | bit : mask & static_cast<std::uint8_t>(~bit));
  }
  static std::vector<std::uint8_t> Handled() {
    std::lock_guard lock(record.mutex);
    return record.bytes;
  }
  static int Entries() {
    std::lock_guard lock(record.mutex);
    return record.entries;
  }
  // The handled bytes once there are `count`, or what there is after a while.
  static std::vector<std::uint8_t> HandledWhenThere(std::size_t count) {
    const auto giveUp = std::chrono::steady_clock::now() + Patience;
    while (Handled().size() < count && std::chrono::steady_clock::now() < giveUp) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return Handled();
  }

  RealClock clock;
  CardModel card;
  PortIoBus bus{card.Ports()};
};

TEST_F(PortIoBusTest, InputReachesTheHandlerOnlyWhileTheLineIsOpenAndInterruptsEnabled) {
  PortOut(StatusPort, mpu401::UartModeCommand);
  ASSERT_EQ(PortIn(DataPort), mpu401::Acknowledge);
  bus.StartInterruptPolling();

  card.Hear({0x90, 0x40, 0x7F});
  std::this_thread::sleep_for(Settle);
  EXPECT_TRUE(Handled().empty()) << "IRQ 2 is masked as the machine starts";
  SetMasked(false);
  EXPECT_EQ(HandledWhenThere(3), (std::vector<std::uint8_t>{0x90, 0x40, 0x7F}));

  DisableInterrupts();
  card.Hear({0xF8});
  std::this_thread::sleep_for(Settle);
  EXPECT_EQ(Handled().size(), 3u) << "no handler runs while interrupts are disabled";
  EnableInterrupts();
  EXPECT_EQ(HandledWhenThere(4), (std::vector<std::uint8_t>{0x90, 0x40, 0x7F, 0xF8}));
  bus.StopInterruptPolling();

  // The controller is the bus's own: the card sees its two ports and nothing else.
  EXPECT_EQ(PortIn(pic::MaskPort) & pic::LineBit(pic::MidiLine), 0);
  std::lock_guard lock(card.mutex);
  EXPECT_TRUE(
      std::all_of(card.portsReached.begin(), card.portsReached.end(),
                  [](std::uint16_t port) { return port == DataPort || port == StatusPort; }));
}

TEST_F(PortIoBusTest, AnInterruptNotEndedIsNotTakenAgainUntilItIsEnded) {
  record.endsInterrupt = false;
  PortOut(StatusPort, mpu401::UartModeCommand);
  ASSERT_EQ(PortIn(DataPort), mpu401::Acknowledge);
  SetMasked(false);
  bus.StartInterruptPolling();

  card.Hear({0xC0, 0x05});
  EXPECT_EQ(HandledWhenThere(1), std::vector<std::uint8_t>{0xC0});
  std::this_thread::sleep_for(Settle);
  EXPECT_EQ(Entries(), 1);
  PortOut(pic::CommandPort, pic::EndOfInterrupt);
  EXPECT_EQ(HandledWhenThere(2), (std::vector<std::uint8_t>{0xC0, 0x05}));
}

struct Refusal {
  int systemAnswer = 0;  // errno of the machine's own refusal of the ports
  std::string error;
};

// What Open says, from a process that has given up root.
Refusal RefusalWithoutRoot(const std::string& portArgument) {
  int channel[2];
  if (pipe(channel) != 0) return {0, "no pipe"};
  const pid_t child = fork();
  if (child == 0) {
    close(channel[0]);
    constexpr uid_t Nobody = 65534;
    if (getuid() == 0 &&
        (setgroups(0, nullptr) != 0 || setgid(Nobody) != 0 || setuid(Nobody) != 0)) {
      _exit(2);
    }
#if defined(__x86_64__) || defined(__i386__)
    const int systemAnswer = ioperm(DataPort, 2, 1) == 0 ? 0 : errno;
#else
    const int systemAnswer = 0;
#endif
    std::string error;
    const bool opened = PortIoBus::Open(portArgument, error) != nullptr;
    const std::string answer = std::to_string(systemAnswer) + " " + (opened ? "opened" : error);
    [[maybe_unused]] const ssize_t written = write(channel[1], answer.data(), answer.size());
    _exit(0);
  }
  close(channel[1]);
  std::string answer;
  char chunk[256];
  ssize_t count = 0;
  while ((count = read(channel[0], chunk, sizeof chunk)) > 0) {
    answer.append(chunk, static_cast<std::size_t>(count));
  }
  close(channel[0]);
  waitpid(child, nullptr, 0);
  const std::size_t blank = answer.find(' ');
  if (blank == std::string::npos) return {0, answer};
  return {std::stoi(answer.substr(0, blank)), answer.substr(blank + 1)};
}

TEST(PortIoBusOpen, IsRefusedWithTheSystemsReasonWhereThePortsCannotBeHad) {
  struct Case {
    std::string portArgument;
    std::string error;  // empty: the machine's own reason
  };
  const std::vector<Case> cases = {
      {"io:330", ""},
      {"io:300", "cannot open MIDI port io:300: the interface is reached at 330h only (io:330)"},
      {"io:", "cannot open MIDI port io:: the interface is reached at 330h only (io:330)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.portArgument);
    EXPECT_TRUE(NamesPortIo(c.portArgument));
    const Refusal refusal = RefusalWithoutRoot(c.portArgument);
    std::string expected = c.error;
    if (expected.empty()) {
#if defined(__x86_64__) || defined(__i386__)
      ASSERT_NE(refusal.systemAnswer, 0) << "a process without root got the ports";
      expected =
          std::string("cannot open MIDI port io:330: no access to the I/O ports 330h-331h (") +
          std::strerror(refusal.systemAnswer) +
          (refusal.systemAnswer == EPERM
               ? "; port I/O needs root (CAP_SYS_RAWIO) and a kernel without lockdown)"
               : ")");
#else
      expected = "cannot open MIDI port io:330: port I/O needs an x86 machine";
#endif
    }
    EXPECT_EQ(refusal.error, expected);
  }
  EXPECT_FALSE(NamesPortIo("hw:0,0"));
}

}  // namespace
}  // namespace vostrika::platform
