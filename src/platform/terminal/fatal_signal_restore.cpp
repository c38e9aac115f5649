#include "platform/terminal/fatal_signal_restore.h"

#include <termios.h>

#include <array>
#include <atomic>
#include <csignal>
#include <cstddef>
#include <string_view>

#include "platform/terminal/terminal_write.h"

namespace vostrika::platform {

namespace {

constexpr std::array FatalSignals = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS};

// Plain attributes, every mouse reporting mode off, normal cursor keys and keypad,
// cursor shown, normal screen: the sequences every terminal of the xterm family and
// the Linux console take, written raw because terminfo strings may carry padding.
constexpr std::string_view RestoreSequence =
    "\033[0m"
    "\033[?1000l\033[?1002l\033[?1003l\033[?1006l"
    "\033[?1l\033>"
    "\033[?25h"
    "\033[?1049l";

struct SavedTerminal {
  int inputFd = -1;
  int outputFd = -1;
  termios modes{};
};

// Written by the main thread before `armed` is set, read only by the handler.
SavedTerminal savedTerminal;
std::atomic<bool> armed{false};
static_assert(std::atomic<bool>::is_always_lock_free);

std::array<struct sigaction, FatalSignals.size()> previousActions{};

// Room for the handler to run after a stack overflow.
constexpr std::size_t AlternateStackBytes = 64 * 1024;
alignas(16) std::array<std::byte, AlternateStackBytes> alternateStack;

std::size_t IndexOf(int signalNumber) {
  std::size_t index = 0;
  while (index + 1 < FatalSignals.size() && FatalSignals[index] != signalNumber) ++index;
  return index;
}

extern "C" void OnFatalSignal(int signalNumber, siginfo_t* info, void* /*context*/) {
  if (armed.exchange(false)) {
    WriteToTerminal(savedTerminal.outputFd, RestoreSequence);
    tcsetattr(savedTerminal.inputFd, TCSANOW, &savedTerminal.modes);
  }
  sigaction(signalNumber, &previousActions[IndexOf(signalNumber)], nullptr);
  // A fault returns to the faulting instruction, which faults again under the
  // previous action with its true details; a signal that was sent (abort, kill)
  // is sent again and arrives as soon as this handler returns.
  if (info == nullptr || info->si_code <= 0) raise(signalNumber);
}

void UseAlternateStack() {
  stack_t current{};
  if (sigaltstack(nullptr, &current) == 0 && (current.ss_flags & SS_DISABLE) == 0) return;
  stack_t ours{};
  ours.ss_sp = alternateStack.data();
  ours.ss_size = alternateStack.size();
  sigaltstack(&ours, nullptr);
}

}  // namespace

void InstallFatalSignalRestore() {
  UseAlternateStack();
  struct sigaction action {};
  action.sa_sigaction = OnFatalSignal;
  action.sa_flags = SA_SIGINFO | SA_ONSTACK;
  sigemptyset(&action.sa_mask);
  for (std::size_t i = 0; i < FatalSignals.size(); ++i) {
    struct sigaction current {};
    sigaction(FatalSignals[i], nullptr, &current);
    const bool ours = (current.sa_flags & SA_SIGINFO) != 0 && current.sa_sigaction == OnFatalSignal;
    if (!ours) sigaction(FatalSignals[i], &action, &previousActions[i]);
  }
}

void RestoreTerminalOnFatalSignal(int inputFd, int outputFd) {
  armed.store(false);
  savedTerminal.inputFd = inputFd;
  savedTerminal.outputFd = outputFd;
  if (tcgetattr(inputFd, &savedTerminal.modes) != 0) return;
  armed.store(true);
}

void ForgetTerminalOnFatalSignal() {
  armed.store(false);
}

}  // namespace vostrika::platform
