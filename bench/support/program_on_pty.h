// The built program as a user runs it, for the benchmarks that measure the whole
// process: on a pseudo-terminal of 80x25, with an instrument on a second
// pseudo-terminal as its MIDI port, in a directory of its own with a request file. The
// benchmark types keys when the screen shows a text and plays the instrument's part.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace vostrika::bench {

struct BenchFailure {
  std::string what;
};

// What the kernel counts for a process, summed over all its threads.
struct ProcessCounts {
  std::chrono::nanoseconds cpu{0};  // time on a processor (schedstat)
  std::uint64_t wakeUps = 0;        // context switches, voluntary and not
  std::size_t residentKilobytes = 0;
  std::size_t peakResidentKilobytes = 0;
};

class ProgramOnPty {
 public:
  using Clock = std::chrono::steady_clock;

  ProgramOnPty(std::string program, std::string_view requestFile);
  ~ProgramOnPty();
  ProgramOnPty(const ProgramOnPty&) = delete;
  ProgramOnPty& operator=(const ProgramOnPty&) = delete;

  // Starts the program on the instrument's terminal, and waits for the menu.
  void StartAtMenu();
  void Type(std::string_view keys);
  // Keeps the screen read and calls `instrument` (the peer's part, which may read and
  // write Instrument()) until `done`; fails after `timeout`. Between two calls it waits
  // for output of the program up to `pollWait` (0: an instrument that paces itself
  // finely).
  void Pump(const std::function<bool()>& done, Clock::duration timeout, const std::string& what,
            const std::function<void()>& instrument = {},
            std::chrono::milliseconds pollWait = std::chrono::milliseconds(10));
  // Until the screen shows `text` (written since the last wait that found one).
  void WaitForScreen(std::string_view text, const std::function<void()>& instrument = {});
  // When the program last wrote to its terminal.
  Clock::time_point LastOutput() const { return lastOutput_; }
  // Quits through the menu and waits for the end; its exit code. Afterwards
  // PeakAtEndKilobytes is the peak resident memory of the whole run.
  int Quit();
  std::size_t PeakAtEndKilobytes() const { return peakAtEndKilobytes_; }

  ProcessCounts Counts() const;
  int Instrument() const { return instrument_; }
  const std::filesystem::path& Directory() const { return directory_; }

 private:
  bool Drain();

  std::string program_;
  std::filesystem::path directory_;
  pid_t pid_ = -1;
  int terminal_ = -1;
  int instrument_ = -1;
  std::string screen_;
  Clock::time_point lastOutput_;
  std::size_t peakAtEndKilobytes_ = 0;
};

[[noreturn]] void Fail(const std::string& what);

}  // namespace vostrika::bench
