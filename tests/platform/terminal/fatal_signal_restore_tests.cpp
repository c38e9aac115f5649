#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <string>

#include "platform/terminal/fatal_signal_restore.h"

namespace vostrika::platform {
namespace {

enum class Death { ProtectedPageWrite, Abort, Raise };

struct Case {
  const char* name;
  Death death;
  int signalNumber;
};

[[noreturn]] void Die(Death death, int signalNumber) {
  const rlimit noCoreFile{0, 0};
  setrlimit(RLIMIT_CORE, &noCoreFile);
  switch (death) {
    case Death::ProtectedPageWrite: {
      void* page = mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
      *static_cast<volatile int*>(page) = 1;
      break;
    }
    case Death::Abort:
      std::abort();
    case Death::Raise:
      raise(signalNumber);
      break;
  }
  _exit(99);  // the signal did not end the process
}

std::string DrainMaster(int master) {
  std::string bytes;
  char buffer[256];
  pollfd watch{master, POLLIN, 0};
  while (poll(&watch, 1, 100) > 0) {
    const ssize_t got = read(master, buffer, sizeof buffer);
    if (got <= 0) break;
    bytes.append(buffer, static_cast<std::size_t>(got));
  }
  return bytes;
}

// The child's terminal is a pseudo-terminal: cooked when remembered, raw when it
// dies, as in full-screen mode.
TEST(FatalSignalRestore, AFatalSignalPutsTheTerminalBackAndStillEndsTheProcess) {
  const Case cases[] = {
      {"write to a protected page", Death::ProtectedPageWrite, SIGSEGV},
      {"abort", Death::Abort, SIGABRT},
      {"raised SIGFPE", Death::Raise, SIGFPE},
      {"raised SIGBUS", Death::Raise, SIGBUS},
      {"raised SIGTRAP", Death::Raise, SIGTRAP},
      {"raised SIGSYS", Death::Raise, SIGSYS},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int master = -1;
    int slave = -1;
    ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    termios cooked{};
    ASSERT_EQ(tcgetattr(slave, &cooked), 0);
    ASSERT_NE(cooked.c_lflag & ICANON, 0U);

    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // The process's own fault handling (a sanitizer's) is not what is tested here.
      for (int signalNumber : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS}) {
        signal(signalNumber, SIG_DFL);
      }
      RestoreTerminalOnFatalSignal(slave, slave);
      InstallFatalSignalRestore();
      termios raw = cooked;
      cfmakeraw(&raw);
      tcsetattr(slave, TCSANOW, &raw);
      Die(c.death, c.signalNumber);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.signalNumber) << "status " << status;

    const std::string written = DrainMaster(master);
    for (const char* sequence : {"\033[?1049l", "\033[?25h", "\033[0m", "\033[?1000l"}) {
      EXPECT_NE(written.find(sequence), std::string::npos) << "missing " << sequence + 1;
    }
    termios after{};
    ASSERT_EQ(tcgetattr(slave, &after), 0);
    EXPECT_EQ(after.c_lflag, cooked.c_lflag);
    EXPECT_EQ(after.c_iflag, cooked.c_iflag);
    EXPECT_EQ(after.c_oflag, cooked.c_oflag);
    close(slave);
    close(master);
  }
}

TEST(FatalSignalRestore, NothingIsWrittenOnceTheTerminalIsForgotten) {
  int master = -1;
  int slave = -1;
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    signal(SIGABRT, SIG_DFL);
    RestoreTerminalOnFatalSignal(slave, slave);
    InstallFatalSignalRestore();
    ForgetTerminalOnFatalSignal();
    Die(Death::Abort, SIGABRT);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGABRT);
  EXPECT_EQ(DrainMaster(master), "");
  close(slave);
  close(master);
}

}  // namespace
}  // namespace vostrika::platform
