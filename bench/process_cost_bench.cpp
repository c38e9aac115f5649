// What the real program costs the machine as a whole process, all its threads summed,
// in the states a musician leaves it in. The built program runs on a pseudo-terminal of
// 80x25 with an instrument on a second pseudo-terminal as its MIDI port.
//
//   process_cost_bench [--seconds N] [PROGRAM]
//
// Each state is measured over N seconds (10 unless given): the processor time (from
// the kernel's schedstat, as a percentage of one core), the wake-ups (context switches)
// a second, and the resident memory at the end and at its peak so far:
//   menu at rest            nothing happens (goal: at most 20 wake-ups a second)
//   receive, waiting        the panel dump, nothing comes (goal: at most 1 %)
//   receive, flowing        an instrument that writes byte by byte at the wire rate,
//                           3125 bytes a second (goal: at most 2 %)
//   send                    the dump just received sent back, the instrument reading
//   flood, menu             a peer writing as fast as the terminal takes it
//   flood, receive          the same during a receive (goal for both: below 10 MB)
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "program_on_pty.h"

namespace {

using vostrika::bench::Fail;
using vostrika::bench::ProcessCounts;
using vostrika::bench::ProgramOnPty;
using Clock = ProgramOnPty::Clock;
using namespace std::chrono_literals;

constexpr int WireBytesPerSecond = 3125;
constexpr std::string_view RequestFile = "; the panel dump only\r\n";
constexpr std::string_view Escape = "\x1B";

struct Figures {
  std::string what;
  double cpuPercent;
  double wakeUpsPerSecond;
  std::size_t residentKilobytes;
  std::size_t peakKilobytes;
  std::string goal;
};

// Keeps `instrument` going for `seconds` and takes the program's counts over that time.
Figures Measure(ProgramOnPty& run, std::string what, double seconds,
                const std::function<void()>& instrument, std::string goal) {
  const ProcessCounts before = run.Counts();
  const auto start = Clock::now();
  const auto end =
      start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
  // The instrument is asked at every turn: the byte-by-byte one keeps its own time.
  run.Pump([&] { return Clock::now() >= end; }, end - start + 10s, what, instrument, 0ms);
  const ProcessCounts after = run.Counts();
  const double wallS = std::chrono::duration<double>(Clock::now() - start).count();
  return {std::move(what),
          100.0 * std::chrono::duration<double>(after.cpu - before.cpu).count() / wallS,
          static_cast<double>(after.wakeUps - before.wakeUps) / wallS,
          after.residentKilobytes,
          after.peakResidentKilobytes,
          std::move(goal)};
}

// Reads and drops what the program sends the instrument; how much.
std::size_t Listen(int instrument) {
  char chunk[4096];
  std::size_t heard = 0;
  for (ssize_t count = 0; (count = read(instrument, chunk, sizeof chunk)) > 0;) {
    heard += static_cast<std::size_t>(count);
  }
  return heard;
}

// An instrument that writes one byte at a time, at the wire rate from its first call on.
std::function<void()> ByteByByte(int instrument) {
  struct State {
    Clock::time_point start{};
    std::uint64_t written = 0;
  };
  auto state = std::make_shared<State>();
  return [instrument, state] {
    if (state->start == Clock::time_point{}) state->start = Clock::now();
    const double elapsedS = std::chrono::duration<double>(Clock::now() - state->start).count();
    const auto due = static_cast<std::uint64_t>(elapsedS * WireBytesPerSecond);
    while (state->written < due) {
      const auto byte = static_cast<std::uint8_t>(0x10 + state->written % 0x60);
      if (write(instrument, &byte, 1) != 1) break;
      ++state->written;
    }
    Listen(instrument);
  };
}

// A peer that writes data bytes as fast as the terminal takes them.
std::function<void()> Flood(int instrument) {
  static const std::vector<std::uint8_t> junk = [] {
    std::vector<std::uint8_t> bytes(4096);
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i % 0x80);
    return bytes;
  }();
  return [instrument] {
    while (write(instrument, junk.data(), junk.size()) > 0) {
    }
    Listen(instrument);
  };
}

// Receive / Send data, Receive Dump, the panel dump; `fromMenu` when no pull-down is
// open yet (the menu keeps the last one open after a command).
void StartPanelDump(ProgramOnPty& run, bool fromMenu) {
  if (fromMenu) {
    run.Type("R");
    run.WaitForScreen("eceive Dump");  // its highlight letter has a colour of its own
  }
  run.Type("R");
  run.WaitForScreen("nitiate Pannel Dump");
  run.Type("\r");
  run.WaitForScreen("Hit any key when ready");
}

// Ends a receive that got nothing: no save prompt follows.
void EndEmptyReceive(ProgramOnPty& run) {
  run.Type(" ");
  // The receive's own pause at its end, and the box going.
  std::this_thread::sleep_for(500ms);
}

// Ends a receive and answers its save prompt: with a name the dump is saved (and the
// status line shows it), with none it is not.
void EndReceive(ProgramOnPty& run, std::string_view name) {
  run.Type(" ");
  run.WaitForScreen("Dump Data In File");
  if (name.empty()) {
    run.Type(Escape);
    std::this_thread::sleep_for(500ms);
    return;
  }
  run.Type(name);
  run.Type("\r");
  run.WaitForScreen(std::string(name) + ".MEX");
}

std::vector<Figures> MeasureAll(const std::string& program, double seconds) {
  ProgramOnPty run(program, RequestFile);
  run.StartAtMenu();
  std::vector<Figures> figures;
  const int instrument = run.Instrument();
  const auto listen = [instrument] { Listen(instrument); };
  figures.push_back(Measure(run, "menu at rest", seconds, listen, "at most 20 wake-ups/s"));

  StartPanelDump(run, true);
  figures.push_back(Measure(run, "receive, waiting", seconds, listen, "at most 1 %"));
  EndEmptyReceive(run);

  StartPanelDump(run, false);
  figures.push_back(
      Measure(run, "receive, flowing", seconds, ByteByByte(instrument), "at most 2 %"));
  EndReceive(run, "FLOW");

  // Send data in buffer, until the instrument has heard the whole dump back.
  const std::uintmax_t dumpBytes = std::filesystem::file_size(run.Directory() / "FLOW.MEX");
  std::uintmax_t heardBack = 0;
  const auto listenToSend = [&] { heardBack += Listen(instrument); };
  run.Type("S");
  figures.push_back(Measure(run, "send", seconds, listenToSend, ""));
  run.Pump([&] { return heardBack >= dumpBytes; }, std::chrono::seconds(dumpBytes / 500 + 30),
           "the end of the send", listenToSend);

  figures.push_back(Measure(run, "flood, menu", seconds, Flood(instrument), "below 10240 kB"));
  StartPanelDump(run, false);
  figures.push_back(Measure(run, "flood, receive", seconds, Flood(instrument), "below 10240 kB"));
  EndReceive(run, "");
  if (run.Quit() != 0) Fail("the program did not end with exit code 0");
  return figures;
}

}  // namespace

int main(int argc, char** argv) {
  double seconds = 10;
  std::string program = VOSTRIKA_PROGRAM;
  for (int i = 1; i < argc; ++i) {
    const std::string_view word = argv[i];
    if (word == "--seconds" && i + 1 < argc) {
      seconds = std::strtod(argv[++i], nullptr);
    } else {
      program = word;
    }
  }
  std::vector<Figures> figures;
  try {
    figures = MeasureAll(program, seconds);
  } catch (const vostrika::bench::BenchFailure& failure) {
    std::fprintf(stderr, "process_cost_bench: %s\n", failure.what.c_str());
    return 1;
  }
  std::printf("process_cost_bench: the whole program, %.0f s in each state\n", seconds);
  std::printf("  %-18s %9s %12s %12s %10s   %s\n", "state", "cpu %", "wake-ups/s", "resident kB",
              "peak kB", "goal");
  for (const Figures& f : figures) {
    std::printf("  %-18s %9.2f %12.1f %12zu %10zu   %s\n", f.what.c_str(), f.cpuPercent,
                f.wakeUpsPerSecond, f.residentKilobytes, f.peakKilobytes, f.goal.c_str());
  }
  return 0;
}
