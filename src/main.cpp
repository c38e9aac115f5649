// The Linux program: reads the command line, opens the MIDI port, puts the real clock,
// terminal and interface in place of the PC's, and runs the system.
#include <unistd.h>

#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/emulated_bus.h"
#include "platform/input.h"
#include "platform/interrupt_thread.h"
#include "platform/io_bus.h"
#include "platform/list_ports.h"
#include "platform/ncurses_terminal.h"
#include "platform/open_midi_link.h"
#include "platform/program_end.h"
#include "platform/real_clock.h"
#include "platform/renderer.h"
#include "shell/command_line.h"
#include "shell/program.h"

namespace {

using namespace vostrika;

constexpr int UsageExitCode = 2;
constexpr int InternalErrorExitCode = 70;

int RunInTerminal(const shell::CommandLine& line) {
  std::string error;
  std::unique_ptr<platform::MidiLink> link = platform::OpenMidiLink(line.portSpec.value_or(""), error);
  if (!link) {
    std::cerr << "vostrika: " << error << '\n';
    return UsageExitCode;
  }
  if (isatty(STDIN_FILENO) == 0 || isatty(STDOUT_FILENO) == 0) {
    std::cerr << "vostrika: needs a terminal (standard input and output) of at least 80x25\n";
    return UsageExitCode;
  }

  platform::InstallTerminationSignals();
  platform::RealClock clock;  // before the interrupt thread, which inherits its timer slack
  platform::InstallClock(clock);
  platform::NcursesTerminal terminal;
  if (!terminal.Open(error)) {
    std::cerr << "vostrika: " << error << '\n';
    return UsageExitCode;
  }
  platform::InstallTerminal(terminal);
  platform::InstallInput(terminal);

  int exitCode = 0;
  if (terminal.WaitForUsableSize()) {
    platform::EmulatedBus bus(*link);
    platform::InstallBus(bus);
    platform::InterruptThread interrupts(bus);
    try {
      exitCode = shell::RunProgram(line.words);
    } catch (const std::exception& failure) {
      // The end actions have run; give the user the terminal back before the report.
      interrupts.Stop();
      terminal.Close();
      std::cerr << "vostrika: stopped by an internal error: " << failure.what() << '\n';
      return InternalErrorExitCode;
    }
    interrupts.Stop();
  } else {
    // A termination signal came while the window was too small: nothing had started.
    try {
      platform::CheckForSignal();
    } catch (const platform::HaltRequest& halt) {
      exitCode = halt.exitCode;
    }
  }
  terminal.Close();
  return exitCode;
}

}  // namespace

int main(int argc, char** argv) {
  const shell::CommandLine line =
      shell::ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
  if (!line.error.empty()) {
    std::cerr << "vostrika: " << line.error << "\n\n" << shell::UsageText();
    return UsageExitCode;
  }
  if (line.help) {
    std::cout << shell::UsageText();
    return 0;
  }
  if (line.version) {
    std::cout << "vostrika " << VOSTRIKA_VERSION << '\n';
    return 0;
  }
  if (line.listPorts) {
    platform::ListPorts(std::cout);
    return 0;
  }
  return RunInTerminal(line);
}
