// --receive and --send as the program runs them, once the interface is in place: the
// mode the command line chose, run unattended.
#pragma once

#include <ostream>

#include "commands/command_line.h"

namespace vostrika::commands {

// The exit code the program ends with; progress and messages go to `err`.
int RunTransferCommand(const CommandLine& line, std::ostream& err, bool errIsTerminal);

}  // namespace vostrika::commands
