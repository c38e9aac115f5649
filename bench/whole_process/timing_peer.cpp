// The instrument's side of scripts/run-benchmarks' whole-process timing figures, on a
// pseudo-terminal in raw mode (its path is the first line printed), under real-time
// scheduling at a priority above the program's where the system grants it, so that a
// busy machine delays the program and not the measurement.
//
//   timing_peer acknowledge lone|message COUNT
//       waits for the program's request, then COUNT times, 300 ms apart, sends an F7
//       alone or a 71-byte exclusive message at the wire rate (three bytes every 960 us)
//       and waits for the acknowledge (5 bytes); prints the median and the longest time
//       in milliseconds from writing the F7 to reading the acknowledge's first byte
//   timing_peer drain
//       reads whatever comes, until it is ended
//   timing_peer read PATH
//       reads PATH with a blocking read of up to 4 KB at a time, until it is ended: the
//       least a program that takes a stream can cost
//   timing_peer bank FILE MESSAGES
//       writes MESSAGES exclusive messages of 71 bytes to FILE (a bank to send)
//   timing_peer naive PATH FILE BLOCK_DELAY_MS
//       sends FILE to PATH as a naive writer does: a byte, a 1 ms sleep, and the block
//       delay's sleep after each F7
//   timing_peer gaps TIMES BLOCK_DELAY_MS
//       from the one-byte writes that write_times noted (the descriptor written most):
//       the send's duration against its nominal schedule (1 ms a byte, the block delay
//       after each F7) and the shortest gap after a byte other than F7, in milliseconds
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sched.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "sysex/midi_bytes.h"

namespace {

using vostrika::sysex::midi::EndOfExclusive;
using vostrika::sysex::midi::StartOfExclusive;
using Clock = std::chrono::steady_clock;
using std::chrono::microseconds;
using std::chrono::milliseconds;

constexpr std::size_t AcknowledgeBytes = 5;
constexpr std::size_t MessageBytes = 71;
constexpr std::size_t PacketBytes = 3;
constexpr auto PacketTime = microseconds(960);
constexpr auto MessageSpacing = milliseconds(300);
constexpr auto Patience = std::chrono::seconds(5);
constexpr int PeerPriority = 30;

int Usage() {
  std::cerr << "usage: see the top of timing_peer.cpp\n";
  return 2;
}

double Ms(Clock::duration span) {
  return std::chrono::duration<double, std::milli>(span).count();
}

void AskForRealTime() {
  sched_param param{};
  param.sched_priority = PeerPriority;
  if (sched_setscheduler(0, SCHED_FIFO, &param) != 0) {
    std::cerr << "timing_peer: normal scheduling (real-time refused)\n";
  }
}

// A raw pseudo-terminal whose other end stays open here, so that reading never ends
// with the program's close; returns the leader's descriptor and prints the path.
int OpenTerminal() {
  int leader = -1;
  int follower = -1;
  if (openpty(&leader, &follower, nullptr, nullptr, nullptr) != 0) return -1;
  termios raw{};
  tcgetattr(follower, &raw);
  cfmakeraw(&raw);
  tcsetattr(follower, TCSANOW, &raw);
  std::cout << ttyname(follower) << std::endl;
  return leader;
}

// The next byte within `patience`, and when it was read; nothing after that.
bool ReadByte(int leader, std::uint8_t& byte, Clock::time_point& at, Clock::duration patience) {
  pollfd watched{leader, POLLIN, 0};
  const auto timeoutMs = static_cast<int>(std::chrono::ceil<milliseconds>(patience).count());
  if (poll(&watched, 1, timeoutMs) <= 0) return false;
  at = Clock::now();
  return read(leader, &byte, 1) == 1;
}

bool WriteAll(int descriptor, const std::uint8_t* bytes, std::size_t count) {
  while (count > 0) {
    const ssize_t written = write(descriptor, bytes, count);
    if (written <= 0) return false;
    bytes += written;
    count -= static_cast<std::size_t>(written);
  }
  return true;
}

std::vector<std::uint8_t> Message(int seed) {
  std::vector<std::uint8_t> message{StartOfExclusive, 0x7D, 0x10};
  for (std::size_t i = message.size(); i + 1 < MessageBytes; ++i) {
    message.push_back(static_cast<std::uint8_t>((i * 7 + static_cast<std::size_t>(seed)) & 0x7F));
  }
  message.push_back(EndOfExclusive);
  return message;
}

// Sends the message at the wire rate; when its F7 was written.
Clock::time_point SendAtWireRate(int leader, const std::vector<std::uint8_t>& message) {
  auto due = Clock::now();
  Clock::time_point endWritten{};
  for (std::size_t at = 0; at < message.size(); at += PacketBytes) {
    std::this_thread::sleep_until(due);
    const std::size_t count = std::min(PacketBytes, message.size() - at);
    endWritten = Clock::now();
    WriteAll(leader, message.data() + at, count);
    due += PacketTime;
  }
  return endWritten;
}

int Acknowledge(const std::string& kind, int count) {
  if ((kind != "lone" && kind != "message") || count <= 0) return Usage();
  AskForRealTime();
  const int leader = OpenTerminal();
  if (leader < 0) return 1;
  // The request ends with an F7: the program is in its receive loop.
  std::uint8_t byte = 0;
  Clock::time_point at;
  do {
    if (!ReadByte(leader, byte, at, std::chrono::seconds(30))) {
      std::cerr << "timing_peer: no request came\n";
      return 1;
    }
  } while (byte != EndOfExclusive);
  std::vector<double> latencies;
  auto next = Clock::now() + MessageSpacing;
  for (int i = 0; i < count; ++i) {
    std::this_thread::sleep_until(next);
    next += MessageSpacing;
    Clock::time_point endWritten;
    if (kind == "lone") {
      endWritten = Clock::now();
      WriteAll(leader, &EndOfExclusive, 1);
    } else {
      endWritten = SendAtWireRate(leader, Message(i));
    }
    Clock::time_point first{};
    for (std::size_t got = 0; got < AcknowledgeBytes; ++got) {
      if (!ReadByte(leader, byte, at, Patience)) {
        std::cerr << "timing_peer: no acknowledge came\n";
        return 1;
      }
      if (got == 0) first = at;
    }
    latencies.push_back(Ms(first - endWritten));
  }
  std::sort(latencies.begin(), latencies.end());
  std::printf("%.4f %.4f %zu\n", latencies[latencies.size() / 2], latencies.back(),
              latencies.size());
  return 0;
}

// Normal scheduling: a peer above the program's priority would take the processor
// from it in the middle of its sends, which an instrument behind a cable never does.
int Drain() {
  const int leader = OpenTerminal();
  if (leader < 0) return 1;
  std::uint8_t chunk[4096];
  while (read(leader, chunk, sizeof chunk) > 0) {
  }
  return 0;
}

int Read(const std::string& path) {
  const int device = open(path.c_str(), O_RDONLY | O_NOCTTY);
  if (device < 0) return 1;
  std::uint8_t chunk[4096];
  while (read(device, chunk, sizeof chunk) > 0) {
  }
  return 0;
}

int Bank(const std::string& path, int messages) {
  std::ofstream out(path, std::ios::binary);
  for (int i = 0; i < messages; ++i) {
    const std::vector<std::uint8_t> message = Message(i);
    out.write(reinterpret_cast<const char*>(message.data()),
              static_cast<std::streamsize>(message.size()));
  }
  return out ? 0 : 1;
}

int Naive(const std::string& path, const std::string& file, int blockDelayMs) {
  std::ifstream in(file, std::ios::binary);
  const std::vector<char> bytes{std::istreambuf_iterator<char>(in),
                                std::istreambuf_iterator<char>()};
  const int device = open(path.c_str(), O_WRONLY | O_NOCTTY);
  if (device < 0) return 1;
  for (const char value : bytes) {
    const auto byte = static_cast<std::uint8_t>(value);
    if (write(device, &byte, 1) != 1) return 1;
    if (byte == EndOfExclusive) usleep(static_cast<useconds_t>(blockDelayMs) * 1000);
    usleep(1000);
  }
  close(device);
  return 0;
}

int Gaps(const std::string& times, int blockDelayMs) {
  struct Stamp {
    std::int64_t ns;
    unsigned byte;
  };
  std::map<int, std::vector<Stamp>> byDescriptor;
  std::ifstream in(times);
  int descriptor = 0;
  Stamp stamp{};
  while (in >> descriptor >> stamp.ns >> stamp.byte) byDescriptor[descriptor].push_back(stamp);
  const auto most = std::max_element(
      byDescriptor.begin(), byDescriptor.end(),
      [](const auto& a, const auto& b) { return a.second.size() < b.second.size(); });
  if (most == byDescriptor.end() || most->second.size() < 2) {
    std::cerr << "timing_peer: no writes were noted\n";
    return 1;
  }
  const std::vector<Stamp>& sent = most->second;
  std::int64_t nominalNs = 0;
  std::int64_t shortestNs = INT64_MAX;
  std::int64_t longestNs = 0;
  for (std::size_t i = 1; i < sent.size(); ++i) {
    const bool afterEnd = sent[i - 1].byte == EndOfExclusive;
    nominalNs += 1'000'000 + (afterEnd ? std::int64_t{blockDelayMs} * 1'000'000 : 0);
    if (afterEnd) continue;
    shortestNs = std::min(shortestNs, sent[i].ns - sent[i - 1].ns);
    longestNs = std::max(longestNs, sent[i].ns - sent[i - 1].ns);
  }
  const double ratio =
      static_cast<double>(sent.back().ns - sent.front().ns) / static_cast<double>(nominalNs);
  std::printf("%.5f %.5f %.3f %zu\n", ratio, static_cast<double>(shortestNs) / 1e6,
              static_cast<double>(longestNs) / 1e6, sent.size());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> words(argv + 1, argv + argc);
  if (words.size() == 3 && words[0] == "acknowledge") {
    return Acknowledge(words[1], std::stoi(words[2]));
  }
  if (words.size() == 1 && words[0] == "drain") return Drain();
  if (words.size() == 2 && words[0] == "read") return Read(words[1]);
  if (words.size() == 3 && words[0] == "bank") return Bank(words[1], std::stoi(words[2]));
  if (words.size() == 4 && words[0] == "naive") {
    return Naive(words[1], words[2], std::stoi(words[3]));
  }
  if (words.size() == 3 && words[0] == "gaps") return Gaps(words[1], std::stoi(words[2]));
  return Usage();
}
