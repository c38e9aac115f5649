// What a terminal's description (terminfo) says about it, looked up before full-screen
// mode starts and without a byte written to the terminal: whether the program can use
// it, and how it is left at the end.
#pragma once

#include <optional>
#include <string>

namespace vostrika::platform {

struct TerminalDescriptionRecord {
  bool placesCursor = false;  // can move the cursor to any place (TERM=dumb cannot)
  bool hasOwnScreen = false;  // full-screen mode has a screen of its own to leave
  std::string clearSequence;  // clears the screen, without padding
};

// The description of the terminal `type` on descriptor `fd`; none when it is unknown.
std::optional<TerminalDescriptionRecord> DescribeTerminal(const char* type, int fd);

}  // namespace vostrika::platform
