#include "platform/terminal/terminal_description.h"

#include <string_view>

// Alone in this file: <term.h> defines every capability's name (lines, columns...) as a
// macro.
#include <curses.h>
#include <term.h>

namespace vostrika::platform {

namespace {

bool HasCapability(const char* value) {
  return value != nullptr && value != reinterpret_cast<const char*>(-1) && *value != '\0';
}

// A capability string without its padding ("$<50>"), which only a terminal of long ago
// needed and which would show as text when written raw.
std::string WithoutPadding(const char* capability) {
  if (!HasCapability(capability)) return {};
  std::string text;
  for (std::string_view rest = capability; !rest.empty();) {
    if (rest.starts_with("$<")) {
      const std::size_t end = rest.find('>');
      if (end != std::string_view::npos) {
        rest.remove_prefix(end + 1);
        continue;
      }
    }
    text.push_back(rest.front());
    rest.remove_prefix(1);
  }
  return text;
}

}  // namespace

std::optional<TerminalDescriptionRecord> DescribeTerminal(const char* type, int fd) {
  int status = 0;
  if (setupterm(type, fd, &status) != OK) return std::nullopt;
  TerminalDescriptionRecord description;
  description.placesCursor = HasCapability(tigetstr("cup"));
  description.hasOwnScreen = HasCapability(tigetstr("smcup"));
  description.clearSequence = WithoutPadding(tigetstr("clear"));
  del_curterm(cur_term);
  return description;
}

}  // namespace vostrika::platform
