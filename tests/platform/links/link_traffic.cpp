#include "link_traffic.h"

#include <algorithm>
#include <thread>

namespace vostrika::testing {

namespace {
constexpr std::uint8_t DataMask = 0x7F;
constexpr std::uint8_t TimingClock = 0xF8;
constexpr std::uint8_t ActiveSensing = 0xFE;
constexpr auto RetryPause = std::chrono::microseconds(200);
constexpr auto WaitStep = std::chrono::milliseconds(20);
// Message sizes of a dump, in turn: short ones, one event of the sequencer, a bank,
// and one far longer than a JACK event may be.
constexpr std::size_t DumpMessageLengths[] = {12, 256, 257, 4104, 1000, 20000, 71, 65000};
}  // namespace

std::vector<std::uint8_t> ExclusiveMessage(std::size_t length, int seed) {
  std::vector<std::uint8_t> message{0xF0, 0x7D};
  for (std::size_t index = 0; index + 3 < length; ++index) {
    message.push_back(
        static_cast<std::uint8_t>((index * 13 + static_cast<std::size_t>(seed)) & DataMask));
  }
  message.push_back(0xF7);
  return message;
}

std::vector<std::uint8_t> DumpOfMessages(std::size_t length, int seed) {
  // A remainder shorter than this is not left behind a message: it could not be one.
  constexpr std::size_t ShortestTail = 4;
  std::vector<std::uint8_t> dump;
  for (std::size_t turn = 0; dump.size() < length; ++turn) {
    if (turn % 3 == 1) dump.push_back(turn % 2 == 0 ? TimingClock : ActiveSensing);
    const std::size_t rest = length - dump.size();
    if (rest < 3) {
      dump.insert(dump.end(), rest, TimingClock);
      break;
    }
    std::size_t size = std::min(DumpMessageLengths[turn % std::size(DumpMessageLengths)], rest);
    if (rest - size < ShortestTail) size = rest;
    const auto message = ExclusiveMessage(size, seed + static_cast<int>(turn));
    dump.insert(dump.end(), message.begin(), message.end());
  }
  return dump;
}

bool SendAll(platform::MidiLink& link, const std::vector<std::uint8_t>& bytes,
             std::size_t chunkBytes, std::chrono::microseconds pause,
             std::chrono::milliseconds patience) {
  for (std::size_t index = 0; index < bytes.size(); ++index) {
    const auto giveUp = std::chrono::steady_clock::now() + patience;
    while (!link.Send(bytes[index])) {
      if (std::chrono::steady_clock::now() > giveUp) return false;
      std::this_thread::sleep_for(RetryPause);
    }
    if (chunkBytes > 0 && (index + 1) % chunkBytes == 0) std::this_thread::sleep_for(pause);
  }
  return true;
}

std::vector<std::uint8_t> ReceiveAll(platform::MidiLink& link, std::size_t count,
                                     std::chrono::milliseconds quiet) {
  std::vector<std::uint8_t> bytes;
  auto lastGrowth = std::chrono::steady_clock::now();
  while (bytes.size() < count) {
    const std::size_t before = bytes.size();
    link.WaitForInput(platform::Now() + WaitStep);
    link.Receive(bytes, count - bytes.size());
    const auto now = std::chrono::steady_clock::now();
    if (bytes.size() != before) {
      lastGrowth = now;
    } else if (now - lastGrowth > quiet) {
      break;
    }
  }
  return bytes;
}

std::vector<StampedLink::Stamped> StampedLink::Sent() {
  std::lock_guard lock(mutex_);
  return sent_;
}

bool StampedLink::Send(std::uint8_t byte) {
  const platform::Instant at = platform::Now();
  if (!Inner().Send(byte)) return false;
  std::lock_guard lock(mutex_);
  sent_.push_back({byte, at});
  return true;
}

}  // namespace vostrika::testing
