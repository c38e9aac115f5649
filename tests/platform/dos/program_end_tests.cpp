// Which signals end the program as SIGTERM does: every one whose default would end it,
// but the faults; one ignored at the start stays ignored, and SIGXFSZ is ignored so that
// a write past the file size limit fails and is reported instead.
#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <optional>
#include <thread>
#include <vector>

#include "platform/dos/program_end.h"

namespace vostrika::platform {
namespace {

// What the child found, as its exit code: 0 when all was as it should be, else the
// number of the signal that was not.
int CheckSignalsInChild() {
  signal(SIGUSR2, SIG_IGN);  // as nohup leaves SIGHUP
  InstallTerminationSignals();
  std::vector<int> ending = {SIGHUP,    SIGINT,  SIGQUIT, SIGTERM, SIGUSR1, SIGPIPE,  SIGALRM,
                             SIGVTALRM, SIGPROF, SIGXCPU, SIGIO,   SIGPWR,  SIGSTKFLT};
  for (int realTime = SIGRTMIN; realTime <= SIGRTMAX; ++realTime) ending.push_back(realTime);
  for (const int signalNumber : ending) {
    raise(signalNumber);
    try {
      CheckForSignal();
      return signalNumber;
    } catch (const HaltRequest& halt) {
      if (halt.exitCode != 128 + signalNumber) return signalNumber;
    }
    ResetProgramEndForTesting();
  }
  for (const int ignored : {SIGUSR2, SIGXFSZ}) {
    raise(ignored);
    if (TerminationSignalPending()) return ignored;
  }
  return 0;
}

TEST(TerminationSignals, EveryOneThatWouldEndTheProgramEndsItAsSigtermDoes) {
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) _exit(CheckSignalsInChild());
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "killed by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0) << "signal " << WEXITSTATUS(status);
}

std::atomic<pthread_t> takenBy{};
extern "C" void NoteTakingThread(int) {
  takenBy.store(pthread_self());
}

// A signal sent to the process reaches the main thread, whose wait it ends at once, not
// a thread of the program's own (the interrupt thread, an audio thread started within
// SignalsKeptOffNewThreads) that would take it unseen.
TEST(TerminationSignals, ThreadsThatKeepThemOffLeaveThemToTheMainThread) {
  struct sigaction action {};
  action.sa_handler = NoteTakingThread;
  sigemptyset(&action.sa_mask);
  struct sigaction previous {};
  sigaction(SIGUSR1, &action, &previous);
  std::atomic<int> ready{0};
  std::atomic<bool> done{false};
  const auto waitAround = [&] {
    ++ready;
    while (!done.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  };
  std::thread own([&] {
    KeepSignalsOffThisThread();
    waitAround();
  });
  std::optional<std::thread> libraryThread;
  {
    const SignalsKeptOffNewThreads keptOff;
    libraryThread.emplace(waitAround);
  }
  while (ready.load() < 2) std::this_thread::sleep_for(std::chrono::milliseconds(1));

  for (int round = 0; round < 20; ++round) {
    takenBy.store(pthread_t{});
    kill(getpid(), SIGUSR1);
    while (takenBy.load() == pthread_t{}) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_TRUE(pthread_equal(takenBy.load(), pthread_self())) << "round " << round;
  }
  done.store(true);
  own.join();
  libraryThread->join();
  sigaction(SIGUSR1, &previous, nullptr);
}

}  // namespace
}  // namespace vostrika::platform
