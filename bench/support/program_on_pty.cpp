#include "program_on_pty.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <thread>

namespace vostrika::bench {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

constexpr unsigned short TerminalColumns = 80;
constexpr unsigned short TerminalRows = 25;
constexpr auto StepTimeout = 30s;
constexpr std::string_view Escape = "\x1B";

void MakeRaw(int descriptor) {
  termios settings{};
  if (tcgetattr(descriptor, &settings) != 0) Fail("not a terminal");
  cfmakeraw(&settings);
  tcsetattr(descriptor, TCSANOW, &settings);
}

void SetNonBlocking(int descriptor) {
  fcntl(descriptor, F_SETFL, fcntl(descriptor, F_GETFL) | O_NONBLOCK);
}

// A field of a /proc status file in kB (or a plain count), 0 when it is not there.
std::uint64_t StatusField(const fs::path& status, std::string_view field) {
  std::ifstream in(status);
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind(field, 0) == 0 && line.size() > field.size() && line[field.size()] == ':') {
      return std::strtoull(line.c_str() + field.size() + 1, nullptr, 10);
    }
  }
  return 0;
}

}  // namespace

void Fail(const std::string& what) {
  throw BenchFailure{what};
}

ProgramOnPty::ProgramOnPty(std::string program, std::string_view requestFile)
    : program_(std::move(program)) {
  char pattern[] = "/tmp/vostrika-bench-XXXXXX";
  if (mkdtemp(pattern) == nullptr) Fail("no directory to run in");
  directory_ = pattern;
  std::ofstream(directory_ / "vostrika.drq") << requestFile;
}

ProgramOnPty::~ProgramOnPty() {
  if (pid_ > 0 && waitpid(pid_, nullptr, WNOHANG) == 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  for (const int descriptor : {terminal_, instrument_}) {
    if (descriptor >= 0) close(descriptor);
  }
  std::error_code ignored;
  fs::remove_all(directory_, ignored);
}

void ProgramOnPty::StartAtMenu() {
  int instrumentSide = -1;
  if (openpty(&instrument_, &instrumentSide, nullptr, nullptr, nullptr) != 0) Fail("no pty");
  MakeRaw(instrument_);
  MakeRaw(instrumentSide);
  const std::string port = std::string("--port=") + ttyname(instrumentSide);
  winsize size{TerminalRows, TerminalColumns, 0, 0};
  pid_ = forkpty(&terminal_, nullptr, nullptr, &size);
  if (pid_ < 0) Fail("cannot start the program");
  if (pid_ == 0) {
    if (chdir(directory_.c_str()) != 0) _exit(126);
    setenv("TERM", "xterm-256color", 1);
    execl(program_.c_str(), program_.c_str(), port.c_str(), "/NM", nullptr);
    _exit(127);
  }
  close(instrumentSide);
  SetNonBlocking(terminal_);
  SetNonBlocking(instrument_);
  WaitForScreen("MIDI <-- Beta");
  Type(Escape);
  WaitForScreen("Bufferstatus");
}

void ProgramOnPty::Type(std::string_view keys) {
  if (write(terminal_, keys.data(), keys.size()) != static_cast<ssize_t>(keys.size())) {
    Fail("cannot type");
  }
}

bool ProgramOnPty::Drain() {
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

void ProgramOnPty::Pump(const std::function<bool()>& done, Clock::duration timeout,
                        const std::string& what, const std::function<void()>& instrument,
                        std::chrono::milliseconds pollWait) {
  const auto deadline = Clock::now() + timeout;
  while (!done()) {
    if (Clock::now() > deadline) Fail("waited in vain for " + what);
    pollfd watched[] = {{terminal_, POLLIN, 0}, {instrument_, POLLIN, 0}};
    poll(watched, 2, static_cast<int>(pollWait.count()));
    Drain();
    if (instrument) {
      instrument();
    } else {
      char ignored[256];
      while (read(instrument_, ignored, sizeof ignored) > 0) {
      }
    }
  }
}

void ProgramOnPty::WaitForScreen(std::string_view text, const std::function<void()>& instrument) {
  Pump(
      [&] {
        const bool shown = screen_.find(text) != std::string::npos;
        if (shown) screen_.clear();
        return shown;
      },
      StepTimeout, "\"" + std::string(text) + "\" on the screen", instrument);
}

int ProgramOnPty::Quit() {
  Type(Escape);
  std::this_thread::sleep_for(300ms);
  Type("Q");
  int status = 0;
  rusage usage{};
  for (auto deadline = Clock::now() + StepTimeout; Clock::now() < deadline;) {
    Drain();
    if (wait4(pid_, &status, WNOHANG, &usage) == pid_) {
      pid_ = -1;
      peakAtEndKilobytes_ = static_cast<std::size_t>(usage.ru_maxrss);
      return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::this_thread::sleep_for(50ms);
  }
  Fail("the program did not end");
}

ProcessCounts ProgramOnPty::Counts() const {
  ProcessCounts counts;
  const fs::path process = "/proc/" + std::to_string(pid_);
  counts.residentKilobytes = StatusField(process / "status", "VmRSS");
  counts.peakResidentKilobytes = StatusField(process / "status", "VmHWM");
  std::error_code error;
  for (const auto& task : fs::directory_iterator(process / "task", error)) {
    std::ifstream schedstat(task.path() / "schedstat");
    std::int64_t runNs = 0;
    schedstat >> runNs;
    counts.cpu += std::chrono::nanoseconds(runNs);
    counts.wakeUps += StatusField(task.path() / "status", "voluntary_ctxt_switches") +
                      StatusField(task.path() / "status", "nonvoluntary_ctxt_switches");
  }
  return counts;
}

}  // namespace vostrika::bench
