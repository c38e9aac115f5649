// How a command-line mode runs as the program: the port started unattended (no screen,
// nobody at the keyboard), the settings read as the full-screen program reads them,
// the buffer's first segment taken; at the end the port's shutdown resets the
// interface, however the mode ended.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>

namespace vostrika::commands {

// Runs `mode`, which returns its exit code or halts, after the start-up above;
// `blockDelayMs` takes the place of the setting when given. A vostrika.prm that cannot
// be read is told on `err` and ends the run with UnusableExitCode before `mode` runs.
// Returns the code the program ends with.
int RunUnattended(std::optional<std::uint8_t> blockDelayMs, const std::function<int()>& mode,
                  std::ostream& err);

// Says on `err` why a transfer is stopping when the stop came from below the mode: the
// interface refused a byte, or a termination signal came.
void TellStop(std::ostream& err, int exitCode);

}  // namespace vostrika::commands
