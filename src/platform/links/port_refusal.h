// The one line that refuses a MIDI port the user named: the port, then the reason
// (the system's own words where it gave any).
#pragma once

#include <string>
#include <string_view>

namespace vostrika::platform {

inline std::string PortRefusal(std::string_view port, std::string_view reason) {
  std::string line = "cannot open MIDI port ";
  line.append(port).append(": ").append(reason);
  return line;
}

}  // namespace vostrika::platform
