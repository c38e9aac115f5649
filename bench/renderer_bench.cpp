// What drawing costs a receive loop: a 12-character byte counter rewritten into the
// screen model after every byte, FlushScreenIfDue after each, drawn through ncurses
// onto a pseudo-terminal whose other side is read (and its bytes counted) by a thread,
// as a terminal emulator would.
#include <benchmark/benchmark.h>
#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <stdexcept>
#include <thread>

#include "platform/terminal/ncurses_terminal.h"
#include "platform/terminal/renderer.h"
#include "platform/time/clock.h"
#include "platform/time/real_clock.h"
#include "screenkit/fast_write.h"

namespace vostrika {
namespace {

using namespace std::chrono_literals;

constexpr int CounterUpdates = 100'000;
constexpr int CounterColumn = 30;
constexpr int CounterRow = 12;
// A MIDI byte lasts 320 us on the wire (31250 baud, 10 bits).
constexpr auto MidiByteTime = 320us;
constexpr int PacedUpdates = 10'000;

class CountingPseudoTerminal {
 public:
  CountingPseudoTerminal() {
    winsize size{};
    size.ws_col = platform::ScreenColumns;
    size.ws_row = platform::ScreenRows;
    if (openpty(&master_, &slave_, nullptr, nullptr, &size) != 0)
      throw std::runtime_error("openpty");
    reader_ = std::jthread([this](std::stop_token stop) {
      char buffer[65536];
      while (!stop.stop_requested()) {
        pollfd watch{master_, POLLIN, 0};
        if (poll(&watch, 1, 10) <= 0) continue;
        const ssize_t got = read(master_, buffer, sizeof buffer);
        if (got > 0) bytes_.fetch_add(static_cast<std::uint64_t>(got));
      }
    });
  }
  ~CountingPseudoTerminal() {
    reader_.request_stop();
    reader_.join();
    close(slave_);
    close(master_);
  }
  CountingPseudoTerminal(const CountingPseudoTerminal&) = delete;
  CountingPseudoTerminal& operator=(const CountingPseudoTerminal&) = delete;

  int Slave() const { return slave_; }
  // The bytes read so far, once the terminal side has been quiet for a moment.
  std::uint64_t SettledBytes() const {
    std::uint64_t before = bytes_.load();
    for (;;) {
      std::this_thread::sleep_for(30ms);
      const std::uint64_t now = bytes_.load();
      if (now == before) return now;
      before = now;
    }
  }

 private:
  int master_ = -1;
  int slave_ = -1;
  std::atomic<std::uint64_t> bytes_{0};
  std::jthread reader_;
};

// The program's terminal on a pseudo-terminal, showing the usual blue background.
struct Setup {
  Setup() {
    setenv("LC_ALL", "C.UTF-8", 1);
    platform::InstallClock(clock);
    std::string error;
    if (!terminal.Open(error)) throw std::runtime_error(error);
    platform::InstallTerminal(terminal);
    screenkit::FillBackground(1, 1, platform::ScreenColumns, platform::ScreenRows);
    platform::FlushScreen();
  }
  ~Setup() {
    static platform::HeadlessTerminal headless;
    platform::InstallTerminal(headless);
    terminal.Close();
  }

  platform::RealClock clock;
  CountingPseudoTerminal pty;
  platform::NcursesTerminal terminal{pty.Slave(), pty.Slave(), "tmux-256color"};
};

void WriteCounter(int value) {
  char text[13];
  std::snprintf(text, sizeof text, "%12d", value);
  screenkit::WriteAt(CounterColumn, CounterRow, 15, 4, text);
}

double Seconds(platform::Instant span) {
  return std::chrono::duration<double>(span).count();
}

// CPU time of the loop's own thread (the pseudo-terminal's reader not counted).
double ThreadCpuSeconds() {
  timespec used{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &used);
  return static_cast<double>(used.tv_sec) + static_cast<double>(used.tv_nsec) * 1e-9;
}

void SetFigures(benchmark::State& state, int updates, platform::Instant elapsed,
                std::uint64_t bytes) {
  state.counters["us_per_update"] = Seconds(elapsed) * 1e6 / updates;
  state.counters["terminal_bytes_per_s"] = static_cast<double>(bytes) / Seconds(elapsed);
  state.counters["terminal_bytes"] = static_cast<double>(bytes);
}

// As fast as the loop can go: the renderer's cost per update in the worst case.
void BM_CounterUpdates(benchmark::State& state) {
  Setup setup;
  for (auto _ : state) {
    const std::uint64_t bytesBefore = setup.pty.SettledBytes();
    const platform::Instant start = platform::Now();
    for (int i = 0; i < CounterUpdates; ++i) {
      WriteCounter(i);
      platform::FlushScreenIfDue();
    }
    platform::FlushScreen();
    const platform::Instant elapsed = platform::Now() - start;
    SetFigures(state, CounterUpdates, elapsed, setup.pty.SettledBytes() - bytesBefore);
  }
}
BENCHMARK(BM_CounterUpdates)->Iterations(5)->Unit(benchmark::kMillisecond);

// One update per MIDI byte at the wire's speed, as a receive of a long dump makes
// them: what the terminal is sent per second, and the loop thread's CPU time per
// update (its 320 us sleeps included).
void BM_CounterUpdatesAtMidiRate(benchmark::State& state) {
  Setup setup;
  for (auto _ : state) {
    const std::uint64_t bytesBefore = setup.pty.SettledBytes();
    const platform::Instant start = platform::Now();
    const double cpuBefore = ThreadCpuSeconds();
    for (int i = 0; i < PacedUpdates; ++i) {
      WriteCounter(i);
      platform::FlushScreenIfDue();
      setup.clock.SleepUntil(start + MidiByteTime * (i + 1));
    }
    platform::FlushScreen();
    const double cpuSeconds = ThreadCpuSeconds() - cpuBefore;
    const platform::Instant elapsed = platform::Now() - start;
    SetFigures(state, PacedUpdates, elapsed, setup.pty.SettledBytes() - bytesBefore);
    state.counters["loop_cpu_us_per_update"] = cpuSeconds * 1e6 / PacedUpdates;
  }
}
BENCHMARK(BM_CounterUpdatesAtMidiRate)->Iterations(1)->Unit(benchmark::kMillisecond);

// Every cell changed and drawn again: the cost and the size on the wire of a whole screen.
void BM_FullRedraw(benchmark::State& state) {
  Setup setup;
  const std::uint64_t bytesBefore = setup.pty.SettledBytes();
  std::int64_t redraws = 0;
  for (auto _ : state) {
    const std::uint8_t shade = redraws % 2 == 0 ? 176 : 177;
    screenkit::FillRegion(1, 1, platform::ScreenColumns, platform::ScreenRows, 15, 1, shade);
    platform::FlushScreen();
    ++redraws;
  }
  state.counters["terminal_bytes_per_redraw"] =
      static_cast<double>(setup.pty.SettledBytes() - bytesBefore) / static_cast<double>(redraws);
}
BENCHMARK(BM_FullRedraw)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vostrika

BENCHMARK_MAIN();
