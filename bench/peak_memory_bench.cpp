// The peak resident memory of the real program through a 260,000-byte receive and its
// save. The built program runs on a pseudo-terminal of 80x25 with an instrument on a
// second pseudo-terminal as its MIDI port; keys are typed when the screen asks for them.
//
//   peak_memory_bench [--fast] [PROGRAM]
//
// The instrument answers the request with 260,000 bytes of exclusive messages at the
// MIDI wire rate, 3125 bytes a second, as an instrument on a cable sends them (the run
// takes about 90 s); with --fast as quickly as the program takes them in, as a software
// peer can. Prints the program's resident memory once it has started and its peak over
// the whole run (goal: below 10 MB), and whether the saved file holds the whole dump.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <thread>

#include "program_on_pty.h"

namespace {

namespace fs = std::filesystem;
using vostrika::bench::ProgramOnPty;
using Clock = ProgramOnPty::Clock;
using namespace std::chrono_literals;

constexpr std::size_t DumpBytes = 260'000;
constexpr int WireBytesPerSecond = 3125;
constexpr std::size_t GoalKilobytes = 10 * 1024;
// The receive has taken everything in once the screen has not changed for this long.
constexpr auto ScreenQuiet = 2s;
constexpr auto StepTimeout = 30s;
constexpr auto ReceiveTimeout = 300s;
constexpr std::string_view Request = "\xF0\x7D\x10\x01\xF7";

// Exclusive messages of 1000 bytes: F0, data bytes below 80h, F7.
std::string Dump() {
  std::string dump(DumpBytes, '\0');
  for (std::size_t i = 0; i < DumpBytes; ++i) {
    const bool last = i % 1000 == 999 || i + 1 == DumpBytes;
    dump[i] = i % 1000 == 0 ? '\xF0' : last ? '\xF7' : static_cast<char>((i * 7) & 0x7F);
  }
  return dump;
}

// The instrument: it hears the request, then answers it with the dump, at the wire rate
// unless fast.
class Instrument {
 public:
  Instrument(int descriptor, bool fast) : descriptor_(descriptor), fast_(fast) {}

  void Turn() {
    Listen();
    Play();
  }
  bool Played() const { return played_ == dump_.size(); }
  const std::string& Answer() const { return dump_; }

 private:
  void Listen() {
    char chunk[256];
    const ssize_t count = read(descriptor_, chunk, sizeof chunk);
    if (count <= 0) return;
    heard_.append(chunk, static_cast<std::size_t>(count));
    if (!requested_ && heard_.find(Request) != std::string::npos) {
      requested_ = true;
      playStarted_ = Clock::now();
    }
  }
  void Play() {
    if (!requested_ || Played()) return;
    std::size_t due = dump_.size();
    if (!fast_) {
      const double elapsed = std::chrono::duration<double>(Clock::now() - playStarted_).count();
      due = std::min(dump_.size(), static_cast<std::size_t>(elapsed * WireBytesPerSecond));
    }
    if (due <= played_) return;
    const ssize_t written = write(descriptor_, dump_.data() + played_, due - played_);
    if (written > 0) played_ += static_cast<std::size_t>(written);
  }

  int descriptor_;
  bool fast_;
  const std::string dump_ = Dump();
  std::string heard_;
  bool requested_ = false;
  std::size_t played_ = 0;
  Clock::time_point playStarted_;
};

struct Figures {
  std::size_t startupKilobytes = 0;
  std::size_t peakBeforeQuitKilobytes = 0;
  std::size_t peakKilobytes = 0;
  bool savedWhole = false;
  double seconds = 0;
};

Figures ReceiveAndSave(const std::string& program, bool fast) {
  const auto started = Clock::now();
  ProgramOnPty run(program, "; the instrument\r\n\"Big dump\" F0 7D 10 01 F7\r\n");
  run.StartAtMenu();
  Figures figures;
  figures.startupKilobytes = run.Counts().residentKilobytes;
  Instrument instrument(run.Instrument(), fast);
  const auto turn = [&instrument] { instrument.Turn(); };
  run.Type("R");
  std::this_thread::sleep_for(300ms);
  run.Type("R");
  run.WaitForScreen("ig dump");  // its highlight letter has a colour of its own
  run.Type("B");                 // moves to the entry of that highlight letter
  std::this_thread::sleep_for(300ms);
  run.Type("\r");
  run.Pump([&] { return instrument.Played() && Clock::now() - run.LastOutput() > ScreenQuiet; },
           ReceiveTimeout, "the receive to take the whole dump", turn);
  run.Type(" ");
  run.WaitForScreen("Dump Data In File");
  run.Type("BIG\r");
  const fs::path saved = run.Directory() / "BIG.MEX";
  run.Pump(
      [&] {
        std::error_code error;
        return fs::file_size(saved, error) == DumpBytes && !error;
      },
      StepTimeout, "the dump file");
  std::this_thread::sleep_for(500ms);
  figures.peakBeforeQuitKilobytes = run.Counts().peakResidentKilobytes;
  std::string bytes(DumpBytes, '\0');
  std::ifstream(saved, std::ios::binary)
      .read(bytes.data(), static_cast<std::streamsize>(DumpBytes));
  figures.savedWhole = bytes == instrument.Answer();
  if (run.Quit() != 0) vostrika::bench::Fail("the program did not end with exit code 0");
  figures.peakKilobytes = run.PeakAtEndKilobytes();
  figures.seconds = std::chrono::duration<double>(Clock::now() - started).count();
  return figures;
}

}  // namespace

int main(int argc, char** argv) {
  bool fast = false;
  std::string program = VOSTRIKA_PROGRAM;
  for (int i = 1; i < argc; ++i) {
    const std::string_view word = argv[i];
    if (word == "--fast") {
      fast = true;
    } else {
      program = word;
    }
  }
  Figures run;
  try {
    run = ReceiveAndSave(program, fast);
  } catch (const vostrika::bench::BenchFailure& failure) {
    std::fprintf(stderr, "peak_memory_bench: %s\n", failure.what.c_str());
    return 1;
  }
  std::printf("peak_memory_bench: a %zu-byte receive and save, the instrument %s\n", DumpBytes,
              fast ? "as fast as the program takes it" : "at the MIDI wire rate");
  std::printf("  resident after start-up   %6zu kB\n", run.startupKilobytes);
  std::printf("  peak resident, saved      %6zu kB\n", run.peakBeforeQuitKilobytes);
  std::printf("  peak resident, whole run  %6zu kB   (goal: below %zu kB) %s\n", run.peakKilobytes,
              GoalKilobytes, run.peakKilobytes < GoalKilobytes ? "met" : "NOT MET");
  std::printf("  dump saved whole          %s\n", run.savedWhole ? "yes" : "NO");
  std::printf("  run time                  %6.1f s\n", run.seconds);
  return run.savedWhole ? 0 : 1;
}
