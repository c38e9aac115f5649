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
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr std::size_t DumpBytes = 260'000;
constexpr int WireBytesPerSecond = 3125;
constexpr std::size_t GoalKilobytes = 10 * 1024;
constexpr unsigned short TerminalColumns = 80;
constexpr unsigned short TerminalRows = 25;
// The receive has taken everything in once the screen has not changed for this long.
constexpr auto ScreenQuiet = 2s;
constexpr auto StepTimeout = 30s;
constexpr auto ReceiveTimeout = 300s;
constexpr std::string_view Request = "\xF0\x7D\x10\x01\xF7";
constexpr std::string_view Escape = "\x1B";

struct Failure {
  std::string what;
};

[[noreturn]] void Fail(const std::string& what) {
  throw Failure{what};
}

// Exclusive messages of 1000 bytes: F0, data bytes below 80h, F7.
std::string Dump() {
  std::string dump(DumpBytes, '\0');
  for (std::size_t i = 0; i < DumpBytes; ++i) {
    const bool last = i % 1000 == 999 || i + 1 == DumpBytes;
    dump[i] = i % 1000 == 0 ? '\xF0' : last ? '\xF7' : static_cast<char>((i * 7) & 0x7F);
  }
  return dump;
}

void MakeRaw(int descriptor) {
  termios settings{};
  if (tcgetattr(descriptor, &settings) != 0) Fail("not a terminal");
  cfmakeraw(&settings);
  tcsetattr(descriptor, TCSANOW, &settings);
}

void SetNonBlocking(int descriptor) {
  fcntl(descriptor, F_SETFL, fcntl(descriptor, F_GETFL) | O_NONBLOCK);
}

// A field of /proc/PID/status in kB, 0 when it is not there.
std::size_t StatusKilobytes(pid_t pid, std::string_view field) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(field, 0) == 0)
      return std::strtoull(line.c_str() + field.size() + 1, nullptr, 10);
  }
  return 0;
}

class Run {
 public:
  Run(std::string program, bool fast) : program_(std::move(program)), fast_(fast) {
    char pattern[] = "/tmp/peak-memory-bench-XXXXXX";
    if (mkdtemp(pattern) == nullptr) Fail("no directory to run in");
    directory_ = pattern;
    std::ofstream(directory_ / "vostrika.drq")
        << "; the instrument\r\n\"Big dump\" F0 7D 10 01 F7\r\n";
  }
  ~Run() {
    if (pid_ > 0 && waitpid(pid_, nullptr, WNOHANG) == 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    std::error_code ignored;
    fs::remove_all(directory_, ignored);
  }
  Run(const Run&) = delete;
  Run& operator=(const Run&) = delete;

  void Start() {
    int instrumentSide = -1;
    if (openpty(&instrument_, &instrumentSide, nullptr, nullptr, nullptr) != 0) Fail("no pty");
    MakeRaw(instrument_);
    MakeRaw(instrumentSide);
    const std::string port = std::string("--port=") + ttyname(instrumentSide);
    winsize size{TerminalRows, TerminalColumns, 0, 0};
    started_ = Clock::now();
    pid_ = forkpty(&terminal_, nullptr, nullptr, &size);
    if (pid_ < 0) Fail("cannot start the program");
    if (pid_ == 0) {
      if (chdir(directory_.c_str()) != 0) _exit(126);
      setenv("TERM", "xterm-256color", 1);
      execl(program_.c_str(), program_.c_str(), port.c_str(), "/NM", nullptr);
      _exit(127);
    }
    SetNonBlocking(terminal_);
    SetNonBlocking(instrument_);
  }

  void ReceiveAndSave() {
    WaitForScreen("MIDI <-- Beta");
    Type(Escape);
    WaitForScreen("Bufferstatus");
    startupKilobytes = StatusKilobytes(pid_, "VmRSS:");
    Type("R");
    std::this_thread::sleep_for(300ms);
    Type("R");
    WaitForScreen("ig dump");  // its highlight letter has a colour of its own
    Type("B");                 // moves to the entry of that highlight letter
    std::this_thread::sleep_for(300ms);
    Type("\r");
    PlayTheDump();
    Type(" ");
    WaitForScreen("Dump Data In File");
    Type("BIG\r");
    const fs::path saved = directory_ / "BIG.MEX";
    Pump(
        [&] {
          std::error_code error;
          return fs::file_size(saved, error) == DumpBytes && !error;
        },
        StepTimeout, "the dump file");
    std::this_thread::sleep_for(500ms);
    peakBeforeQuitKilobytes = StatusKilobytes(pid_, "VmHWM:");
    std::string bytes(DumpBytes, '\0');
    std::ifstream(saved, std::ios::binary)
        .read(bytes.data(), static_cast<std::streamsize>(DumpBytes));
    savedWhole = bytes == dump_;
  }

  void Quit() {
    Type(Escape);
    std::this_thread::sleep_for(300ms);
    Type("Q");
    int status = 0;
    rusage usage{};
    for (auto deadline = Clock::now() + StepTimeout; Clock::now() < deadline;) {
      Drain();
      const pid_t ended = wait4(pid_, &status, WNOHANG, &usage);
      if (ended == pid_) {
        pid_ = -1;
        peakKilobytes = static_cast<std::size_t>(usage.ru_maxrss);
        seconds = std::chrono::duration<double>(Clock::now() - started_).count();
        return;
      }
      std::this_thread::sleep_for(50ms);
    }
    Fail("the program did not end");
  }

  std::size_t startupKilobytes = 0;
  std::size_t peakBeforeQuitKilobytes = 0;
  std::size_t peakKilobytes = 0;
  bool savedWhole = false;
  double seconds = 0;

 private:
  void Type(std::string_view keys) {
    if (write(terminal_, keys.data(), keys.size()) != static_cast<ssize_t>(keys.size())) {
      Fail("cannot type");
    }
  }

  // Takes what the program wrote to its terminal; true when there was something.
  bool Drain() {
    char chunk[4096];
    bool any = false;
    for (;;) {
      const ssize_t count = read(terminal_, chunk, sizeof chunk);
      if (count <= 0) return any;
      screen_.append(chunk, static_cast<std::size_t>(count));
      lastOutput_ = Clock::now();
      any = true;
    }
  }

  // Keeps the terminal drained and the instrument answering until `done`.
  template <typename Condition>
  void Pump(Condition done, Clock::duration timeout, const std::string& what) {
    const auto deadline = Clock::now() + timeout;
    while (!done()) {
      if (Clock::now() > deadline) Fail("waited in vain for " + what);
      pollfd watched[] = {{terminal_, POLLIN, 0}, {instrument_, POLLIN, 0}};
      if (played_ < dump_.size() && requested_) watched[1].events |= POLLOUT;
      poll(watched, 2, 10);
      Drain();
      Listen();
      Play();
    }
  }

  void WaitForScreen(std::string_view text) {
    Pump(
        [&] {
          const bool shown = screen_.find(text) != std::string::npos;
          if (shown) screen_.clear();
          return shown;
        },
        StepTimeout, "\"" + std::string(text) + "\" on the screen");
  }

  // The instrument hears the request.
  void Listen() {
    char chunk[256];
    const ssize_t count = read(instrument_, chunk, sizeof chunk);
    if (count <= 0) return;
    heard_.append(chunk, static_cast<std::size_t>(count));
    if (!requested_ && heard_.find(Request) != std::string::npos) {
      requested_ = true;
      playStarted_ = Clock::now();
    }
  }

  // The instrument answers, at the wire rate unless fast.
  void Play() {
    if (!requested_ || played_ == dump_.size()) return;
    std::size_t due = dump_.size();
    if (!fast_) {
      const double elapsed = std::chrono::duration<double>(Clock::now() - playStarted_).count();
      due = std::min(dump_.size(), static_cast<std::size_t>(elapsed * WireBytesPerSecond));
    }
    if (due <= played_) return;
    const ssize_t written = write(instrument_, dump_.data() + played_, due - played_);
    if (written > 0) played_ += static_cast<std::size_t>(written);
  }

  void PlayTheDump() {
    Pump([&] { return played_ == dump_.size() && Clock::now() - lastOutput_ > ScreenQuiet; },
         ReceiveTimeout, "the receive to take the whole dump");
  }

  std::string program_;
  bool fast_;
  fs::path directory_;
  const std::string dump_ = Dump();
  pid_t pid_ = -1;
  int terminal_ = -1;
  int instrument_ = -1;
  std::string screen_;
  std::string heard_;
  bool requested_ = false;
  std::size_t played_ = 0;
  Clock::time_point started_;
  Clock::time_point playStarted_;
  Clock::time_point lastOutput_;
};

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
  Run run(program, fast);
  try {
    run.Start();
    run.ReceiveAndSave();
    run.Quit();
  } catch (const Failure& failure) {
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
