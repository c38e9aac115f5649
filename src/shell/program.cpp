#include "shell/program.h"

#include <exception>
#include <utility>

#include "devices/display_probe.h"
#include "devices/mouse.h"
#include "midiport/start_midi_port.h"
#include "platform/dos/program_end.h"
#include "platform/dos/program_parameters.h"
#include "shell/main_procedure.h"

namespace vostrika::shell {

namespace {

constexpr int NormalEndExitCode = 0;
// The code the end actions see when the program stops on a failure of its own.
constexpr int RunTimeStopExitCode = 255;

// Runs every registered end action once. An action that is itself halted (a
// termination signal while the notice waits for Enter) does not keep the others from
// running, and does not change the code the program ends with.
void EndProgram(int exitCode) {
  platform::SetEndingExitCode(exitCode);
  while (true) {
    try {
      platform::RunEndActions();
      return;
    } catch (const platform::HaltRequest&) {
      // The action that halted has run; the ones after it are still registered.
    }
  }
}

}  // namespace

int RunProgram(std::vector<std::string> words) {
  platform::SetProgramParameters(std::move(words));
  int exitCode = NormalEndExitCode;
  try {
    midiport::StartMidiPort();
    devices::ProbeDisplay();
    devices::StartMouse();
    RunShell();
  } catch (const platform::HaltRequest& halt) {
    exitCode = halt.exitCode;
  } catch (...) {
    const std::exception_ptr failure = std::current_exception();
    try {
      EndProgram(RunTimeStopExitCode);
    } catch (...) {
      // The failure that stopped the program is the one to report.
    }
    std::rethrow_exception(failure);
  }
  EndProgram(exitCode);
  return exitCode;
}

}  // namespace vostrika::shell
