// A program that dies of a fault (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP,
// SIGSYS: the signals that must end it at once, with a core dump) while the
// terminal is in full-screen mode would leave the user's shell in raw mode on the
// alternate screen. The handler puts the terminal back first, using only
// async-signal-safe calls, and then lets the signal take its course as before.
#pragma once

namespace vostrika::platform {

// Installs the handlers; where they are installed already, nothing changes.
void InstallFatalSignalRestore();

// Saves the terminal modes of `inputFd` as they are now, to be put back (together
// with the normal screen, a visible cursor, plain attributes, no mouse reporting on
// `outputFd`) should a fault end the program before ForgetTerminalOnFatalSignal.
void RestoreTerminalOnFatalSignal(int inputFd, int outputFd);
void ForgetTerminalOnFatalSignal();

}  // namespace vostrika::platform
