#include "platform/dos/program_end.h"

#include <atomic>
#include <csignal>

namespace vostrika::platform {

EndAction ExitProcedure = nullptr;

namespace {
int endingExitCode = 0;
bool endingBySignal = false;
std::atomic<int> pendingSignal{0};

extern "C" void OnTerminationSignal(int signalNumber) {
  pendingSignal.store(signalNumber);
}
}  // namespace

void Halt(int exitCode) {
  throw HaltRequest{exitCode};
}

void RunEndActions() {
  while (ExitProcedure != nullptr) {
    const EndAction action = ExitProcedure;
    ExitProcedure = nullptr;
    action();
  }
}

int EndingExitCode() {
  return endingExitCode;
}
void SetEndingExitCode(int exitCode) {
  endingExitCode = exitCode;
}

void InstallTerminationSignals() {
  struct sigaction action {};
  action.sa_handler = OnTerminationSignal;
  sigemptyset(&action.sa_mask);
  for (int signalNumber : {SIGTERM, SIGHUP, SIGINT}) sigaction(signalNumber, &action, nullptr);
}

void CheckForSignal() {
  const int signalNumber = pendingSignal.exchange(0);
  if (signalNumber != 0 && !endingBySignal) {
    endingBySignal = true;
    Halt(128 + signalNumber);
  }
}

bool TerminationSignalPending() {
  return pendingSignal.load() != 0;
}

bool EndingBySignal() {
  return endingBySignal;
}

void RaiseTerminationForTesting(int signalNumber) {
  pendingSignal.store(signalNumber);
}

void ResetProgramEndForTesting() {
  ExitProcedure = nullptr;
  endingExitCode = 0;
  endingBySignal = false;
  pendingSignal.store(0);
}

}  // namespace vostrika::platform
