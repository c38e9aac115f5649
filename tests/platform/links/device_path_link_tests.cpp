#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cstring>
#include <numeric>
#include <thread>

#include "platform/links/device_path_link.h"
#include "platform/ports/open_midi_link.h"
#include "pty_peer.h"
#include "support/test_host.h"

namespace vostrika::platform {
namespace {

using testing::PtyPeer;

constexpr int ReceiveAttempts = 20;

std::vector<std::uint8_t> EveryByteValue() {
  std::vector<std::uint8_t> bytes(256);
  std::iota(bytes.begin(), bytes.end(), std::uint8_t{0});
  return bytes;
}

// What the link receives until `count` bytes have come or it stays quiet.
std::vector<std::uint8_t> ReceiveFrom(MidiLink& link, std::size_t count) {
  std::vector<std::uint8_t> bytes;
  for (int attempt = 0; attempt < ReceiveAttempts && bytes.size() < count; ++attempt) {
    link.WaitForInput(Now() + Milliseconds(100));
    link.Receive(bytes, count - bytes.size());
  }
  return bytes;
}

std::unique_ptr<DevicePathLink> OpenOrFail(const std::string& path) {
  std::string error;
  auto link = DevicePathLink::Open(path, error);
  EXPECT_NE(link, nullptr) << error;
  return link;
}

class DevicePathLinkTest : public ::testing::Test {
 protected:
  testing::TestHost host;  // the clock for the waits, and a directory for files
  PtyPeer peer;
};

TEST_F(DevicePathLinkTest, EveryByteValuePassesBothWaysUnchanged) {
  auto link = OpenOrFail(peer.Path());
  ASSERT_NE(link, nullptr);
  EXPECT_TRUE(link->Connected());

  const std::vector<std::uint8_t> bytes = EveryByteValue();
  for (const std::uint8_t byte : bytes) ASSERT_TRUE(link->Send(byte));
  EXPECT_EQ(peer.Read(bytes.size()), bytes) << "0Ah must not become 0Dh 0Ah";

  peer.Write(bytes);
  EXPECT_EQ(ReceiveFrom(*link, bytes.size()), bytes) << "nor 0Dh 0Ah, nor 03h a signal";
}

TEST_F(DevicePathLinkTest, TheTerminalSettingsComeBackWhenTheLinkCloses) {
  const int observer = open(peer.Path().c_str(), O_RDWR | O_NOCTTY);
  ASSERT_GE(observer, 0);
  const auto lineMode = [observer] {
    termios settings{};
    tcgetattr(observer, &settings);
    return (settings.c_lflag & ICANON) != 0;
  };
  ASSERT_TRUE(lineMode());
  {
    auto link = OpenOrFail(peer.Path());
    EXPECT_FALSE(lineMode());
  }
  EXPECT_TRUE(lineMode());
  close(observer);
}

TEST_F(DevicePathLinkTest, APeerThatClosesLeavesTheLinkNotConnectedWithoutBlocking) {
  auto link = OpenOrFail(peer.Path());
  ASSERT_NE(link, nullptr);
  peer.Write({0xF0, 0x7D});
  const auto received = ReceiveFrom(*link, 2);
  peer.Close();
  // As the interrupt thread finds it: its wait ends, the read sees the hang-up.
  std::vector<std::uint8_t> more;
  link->WaitForInput(Now() + Milliseconds(20));
  link->Receive(more, 256);

  EXPECT_EQ(received, (std::vector<std::uint8_t>{0xF0, 0x7D}));
  EXPECT_TRUE(more.empty());
  EXPECT_FALSE(link->Connected());
  EXPECT_FALSE(link->Send(0xF7));
}

// The interface takes what it has room for; a peer that writes more fills the
// kernel's buffer and is held back there, and a discard empties it.
TEST_F(DevicePathLinkTest, APeerIsHeldBackInTheKernelAndADiscardDropsWhatWaits) {
  auto link = OpenOrFail(peer.Path());
  ASSERT_NE(link, nullptr);
  const std::vector<std::uint8_t> flood(4 * 1024 * 1024, 0x11);
  const std::size_t written = peer.Offer(flood);
  EXPECT_GT(written, 0u);
  EXPECT_LT(written, flood.size()) << "the writer was never held back";

  std::vector<std::uint8_t> taken;
  link->Receive(taken, 100);
  EXPECT_EQ(taken.size(), 100u);

  link->DiscardInput();
  const std::vector<std::uint8_t> next = {0xF0, 0x01, 0xF7};
  peer.Write(next);
  EXPECT_EQ(ReceiveFrom(*link, next.size()), next) << "only what came after the discard";
}

// A FIFO is output only, and the program never its own reader: one that no program
// reads is refused at the open; with a reader the bytes go to it and none come back;
// a reader that goes away leaves the link not connected, and no SIGPIPE ends the
// program (this test's process would die of it).
TEST_F(DevicePathLinkTest, AFifoTakesTheBytesSentForItsReaderAndHandsNoneBack) {
  const std::string path = (host.Directory() / "midi-out").string();
  ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
  std::string error;
  EXPECT_EQ(DevicePathLink::Open(path, error), nullptr);
  EXPECT_EQ(error, "no program reads FIFO " + path);

  const int reader = open(path.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  auto link = OpenOrFail(path);
  ASSERT_NE(link, nullptr);
  EXPECT_TRUE(link->Send(0x90));
  EXPECT_TRUE(link->Send(0x0A));
  std::uint8_t captured[2] = {};
  EXPECT_EQ(read(reader, captured, sizeof captured), 2);
  EXPECT_EQ(captured[0], 0x90);
  EXPECT_EQ(captured[1], 0x0A);

  ASSERT_TRUE(link->Send(0xF8));
  std::vector<std::uint8_t> input;
  link->Receive(input, 256);
  EXPECT_TRUE(input.empty()) << "the link read its own output back";

  close(reader);
  EXPECT_FALSE(link->Send(0xF0));
  EXPECT_FALSE(link->Connected());
}

TEST_F(DevicePathLinkTest, InterruptEndsAWaitInProgressOrTheNextOne) {
  auto link = OpenOrFail(peer.Path());
  ASSERT_NE(link, nullptr);
  const auto waitEndsEarly = [&link] {
    const auto before = std::chrono::steady_clock::now();
    link->WaitForInput(Now() + std::chrono::seconds(30));
    return std::chrono::steady_clock::now() - before < std::chrono::seconds(20);
  };
  link->Interrupt();
  EXPECT_TRUE(waitEndsEarly()) << "an interrupt before the wait";
  std::jthread interrupter([&link] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    link->Interrupt();
  });
  EXPECT_TRUE(waitEndsEarly()) << "an interrupt during the wait";
}

// A link that hands each byte to the system notes when it left for the pacing: bytes
// paced 1 ms from those times reach the system (the moment inside each call where the
// byte goes) never closer together than the pause less the slack, however long the
// thread was held up on its way into a call; and calls that take as long as the system
// takes for a byte (here 15 us) cost the schedule nothing.
TEST(DepartureTimes, PacedBytesReachTheSystemNoCloserThanThePauseLessTheSlack) {
  using std::chrono::microseconds;
  const Instant pause = Milliseconds(1);
  const struct {
    const char* what;
    Instant heldUp;  // from the call's start to the byte reaching the system
    Instant work;    // from there to the call's end
  } calls[] = {
      {"on time", microseconds(1), microseconds(14)},
      {"held up 40 us", microseconds(40), microseconds(14)},
      {"on time", microseconds(1), microseconds(14)},
      {"the system slower", microseconds(1), microseconds(200)},
      {"on time", microseconds(1), microseconds(18)},
      {"held up 2 ms", Milliseconds(2), microseconds(14)},
      {"on time", microseconds(1), microseconds(14)},
  };
  DepartureTimes departures;
  Instant callBegan{0};
  Instant lastReached{0};
  for (std::size_t i = 0; i < std::size(calls); ++i) {
    SCOPED_TRACE(calls[i].what);
    const Instant reached = callBegan + calls[i].heldUp;
    const Instant left = departures.Of(callBegan, reached + calls[i].work);
    if (i > 0) {
      EXPECT_GE(reached - lastReached, pause - SentByteSlack);
    }
    if (calls[i].heldUp == microseconds(1) && calls[i].work <= microseconds(18)) {
      EXPECT_EQ(left, callBegan) << "a call on time: its start";
    }
    lastReached = reached;
    callBegan = left + pause;
  }
}

TEST(OpenMidiLink, NamesAndRefusals) {
  testing::TestHost host;
  PtyPeer peer;
  testing::WriteFile(host.Directory() / "notes.txt", "not a port");
  const std::string regular = (host.Directory() / "notes.txt").string();
  const std::string missing = (host.Directory() / "midiC9D9").string();
  struct Case {
    std::string portArgument;
    bool opens;
    bool connected;
    std::string errorPart;
  };
  const std::vector<Case> cases = {
      {"none", true, false, ""},
      {"demo", true, true, ""},
      {"demo:fast,quiet", true, true, ""},
      {"demo:loud", false, false, "loud"},
      {peer.Path(), true, true, ""},
      {missing, false, false, missing + ": " + std::strerror(ENOENT)},
      {regular, false, false, regular + ": not a character device"},
      {host.Directory().string(), false, false, host.Directory().string() + ": not a"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("portArgument '" + c.portArgument + "'");
    std::string error;
    const auto link = OpenMidiLink(c.portArgument, error);
    ASSERT_EQ(link != nullptr, c.opens) << error;
    if (link) {
      EXPECT_EQ(link->Connected(), c.connected);
      EXPECT_TRUE(error.empty());
    } else {
      EXPECT_NE(error.find(c.errorPart), std::string::npos) << error;
    }
  }
}

}  // namespace
}  // namespace vostrika::platform
