#include "commands/unattended_run.h"

#include <string.h>

#include <string>

#include "commands/say.h"
#include "midiport/port_face.h"
#include "midiport/send_midi_byte.h"
#include "midiport/start_midi_port.h"
#include "platform/dos/exit_codes.h"
#include "platform/dos/program_end.h"
#include "platform/dos/program_parameters.h"
#include "settings/parameter_file.h"
#include "settings/settings.h"
#include "store/dump_buffer.h"
#include "text/file_failure.h"

namespace vostrika::commands {

namespace {

// After the port's start-up, which gives the block delay its start value.
void ReadSettings(std::optional<std::uint8_t> blockDelayMs, std::ostream& err) {
  settings::SetStartValues();
  std::string error;
  if (settings::ParameterFileExists() && !settings::ApplyParameterFile(error)) {
    // A run on other settings than the user's (no acknowledge, another block delay)
    // could make a dump that is not the instrument's: nothing is done.
    Say(err, text::FileFailureText(settings::ParameterFileName, "read", error));
    platform::Halt(platform::UnusableExitCode);
  }
  if (blockDelayMs) settings::Settings.BlockDelay = *blockDelayMs;
}

}  // namespace

int RunUnattended(std::optional<std::uint8_t> blockDelayMs, const std::function<int()>& mode,
                  std::ostream& err) {
  // The full-screen program's words (TEST, /NM) are not taken here.
  platform::SetProgramParameters({});
  midiport::PortFace = {};  // nobody watches a screen
  return platform::RunToEnd([&] {
    midiport::StartMidiPort();
    ReadSettings(blockDelayMs, err);
    store::TakePrimarySegment();
    const int exitCode = mode();
    if (exitCode != platform::DoneExitCode) platform::Halt(exitCode);
  });
}

void TellStop(std::ostream& err, int exitCode) {
  if (exitCode == platform::FailedExitCode) {
    Say(err, midiport::SendFailureText);
  } else if (exitCode > platform::SignalExitCodeBase) {
    const int signalNumber = exitCode - platform::SignalExitCodeBase;
    Say(err,
        "stopped by signal " + std::to_string(signalNumber) + " (" + strsignal(signalNumber) + ")");
  }
}

}  // namespace vostrika::commands
