// The Linux program: reads the command line, opens the MIDI port, puts the real clock,
// terminal and interface in place of the PC's, and runs the system.
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <exception>
#include <functional>
#include <iostream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "commands/add_request.h"
#include "commands/check_dump_files.h"
#include "commands/command_line.h"
#include "commands/diff_dump_files.h"
#include "commands/instrument_library.h"
#include "commands/list_instruments.h"
#include "commands/list_requests.h"
#include "commands/say.h"
#include "commands/split_dump_file.h"
#include "commands/standard_output.h"
#include "commands/transfer_command.h"
#include "platform/dos/exit_codes.h"
#include "platform/dos/program_end.h"
#include "platform/links/list_ports.h"
#include "platform/pc/emulated_bus.h"
#include "platform/pc/interrupt_thread.h"
#include "platform/pc/io_bus.h"
#include "platform/pc/port_io_bus.h"
#include "platform/ports/open_midi_link.h"
#include "platform/terminal/input.h"
#include "platform/terminal/ncurses_terminal.h"
#include "platform/terminal/renderer.h"
#include "platform/time/clock.h"
#include "platform/time/real_clock.h"
#include "platform/time/real_time_scheduling.h"
#include "shell/program.h"

namespace {

using namespace vostrika;

using platform::DoneExitCode;
using platform::InternalErrorExitCode;
using platform::UnusableExitCode;

// What stands behind the port driver: the emulated interface wired to a MIDI link, or an
// actual card on the machine's own ports. Opened before the screen starts.
struct Interface {
  std::unique_ptr<platform::MidiLink> link;
  std::unique_ptr<platform::EmulatedBus> emulated;
  std::unique_ptr<platform::PortIoBus> card;
};

bool OpenInterface(std::string_view portArgument, Interface& interface, std::string& error) {
  if (platform::NamesPortIo(portArgument)) {
    interface.card = platform::PortIoBus::Open(portArgument, error);
    return interface.card != nullptr;
  }
  interface.link = platform::OpenMidiLink(portArgument, error);
  if (!interface.link) return false;
  interface.emulated = std::make_unique<platform::EmulatedBus>(*interface.link);
  return true;
}

// The port the command line names; a port that cannot be opened is told, with its reason.
bool OpenInterface(const commands::CommandLine& line, Interface& interface) {
  std::string error;
  if (OpenInterface(line.portArgument.value_or(""), interface, error)) return true;
  commands::Say(std::cerr, error);
  return false;
}

// Runs the program while the interface's interrupt side delivers its input; under
// real-time scheduling, for the main flow and the interrupt side alike, where the system
// grants it. `tellScheduling`: says which on standard error.
int RunProgramOn(Interface& interface, const std::function<int()>& program,
                 bool tellScheduling = false) {
  const platform::SchedulingRecord scheduling = platform::RequestRealTimeScheduling();
  if (tellScheduling) commands::Say(std::cerr, platform::SchedulingText(scheduling));
  if (interface.card) {
    platform::InstallBus(*interface.card);
    interface.card->StartInterruptPolling();
    struct StopPolling {
      platform::PortIoBus& card;
      ~StopPolling() { card.StopInterruptPolling(); }
    } stopPolling{*interface.card};
    return program();
  }
  platform::InstallBus(*interface.emulated);
  const platform::InterruptThread interrupts(*interface.emulated);  // stops when it goes
  return program();
}

int RunInTerminal(const commands::CommandLine& line) {
  Interface interface;
  if (!OpenInterface(line, interface)) return UnusableExitCode;
  if (isatty(STDIN_FILENO) == 0 || isatty(STDOUT_FILENO) == 0) {
    commands::Say(std::cerr, "needs a terminal (standard input and output) of at least 80x25");
    return UnusableExitCode;
  }

  platform::InstallTerminationSignals();
  platform::RealClock clock;  // before the interrupt side, which inherits its timer slack
  platform::InstallClock(clock);
  platform::NcursesTerminal terminal;
  std::string error;
  if (!terminal.Open(error)) {
    commands::Say(std::cerr, error);
    return UnusableExitCode;
  }
  platform::InstallTerminal(terminal);
  platform::InstallInput(terminal);

  int exitCode = DoneExitCode;
  if (terminal.WaitForUsableSize()) {
    try {
      exitCode = RunProgramOn(interface, [&line] { return shell::RunProgram(line.words); });
    } catch (const std::exception& failure) {
      // The end actions have run; give the user the terminal back before the report.
      terminal.Close();
      commands::Say(std::cerr, std::string("stopped by an internal error: ") + failure.what());
      return InternalErrorExitCode;
    }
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

// --receive, --send and --identify: no terminal is needed and none is touched; progress and
// messages go to standard error, which may be a terminal, a log or a pipe.
int RunWithoutScreen(const commands::CommandLine& line) {
  Interface interface;
  if (!OpenInterface(line, interface)) return UnusableExitCode;
  platform::InstallTerminationSignals();
  platform::RealClock clock;  // before the interrupt side, which inherits its timer slack
  platform::InstallClock(clock);
  const bool errIsTerminal = isatty(STDERR_FILENO) != 0;
  try {
    return RunProgramOn(
        interface,
        [&] { return commands::RunTransferCommand(line, std::cout, std::cerr, errIsTerminal); },
        line.verbose);
  } catch (const std::exception& failure) {
    commands::Say(std::cerr, std::string("stopped by an internal error: ") + failure.what());
    return InternalErrorExitCode;
  }
}

// -C DIR: everything that follows starts from there.
bool EnterDirectory(const commands::CommandLine& line) {
  if (!line.directory || chdir(line.directory->c_str()) == 0) return true;
  commands::Say(std::cerr, "cannot change to directory " + commands::Quoted(*line.directory) +
                               ": " + std::strerror(errno));
  return false;
}

// The mode the command line asks for; its exit code.
int RunMode(const commands::CommandLine& line) {
  if (!line.error.empty()) {
    commands::Say(std::cerr, line.error);
    std::cerr << commands::TryHelpText << '\n';
    return UnusableExitCode;
  }
  if (line.help) {
    std::cout << commands::UsageText();
    return DoneExitCode;
  }
  if (line.version) {
    std::cout << "vostrika " << VOSTRIKA_VERSION << '\n';
    return DoneExitCode;
  }
  if (!EnterDirectory(line)) return UnusableExitCode;
  switch (line.action) {
    case commands::Action::ListPorts:
      platform::ListPorts(std::cout);
      return DoneExitCode;
    case commands::Action::ListRequests:
      return commands::ListRequests(line.directory.value_or(""), std::cout, std::cerr);
    case commands::Action::Check:
      return commands::CheckDumpFiles(line.words, std::cout, std::cerr, line.report);
    case commands::Action::Diff:
      return commands::DiffDumpFiles(line.words[0], line.words[1], line.report.json, std::cout,
                                     std::cerr);
    case commands::Action::Split:
      return commands::SplitDumpFile(line.split, std::cerr);
    case commands::Action::Instruments:
      return commands::ListInstruments(commands::InstrumentLibraryDirectory(),
                                       line.words.empty() ? "" : line.words.front(), std::cout,
                                       std::cerr);
    case commands::Action::AddRequest:
      return commands::AddRequest(commands::InstrumentLibraryDirectory(), line.addedEntry,
                                  std::cerr);
    case commands::Action::Receive:
    case commands::Action::Send:
    case commands::Action::Identify:
      return RunWithoutScreen(line);
    case commands::Action::Screen:
      break;
  }
  return RunInTerminal(line);
}

}  // namespace

int main(int argc, char** argv) {
  commands::PrepareStandardStreams();
  const commands::CommandLine line =
      commands::ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
  return commands::CloseStandardOutput(RunMode(line), std::cerr);
}
