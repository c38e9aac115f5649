// The command line of the Linux program. Options begin with "--"; every other word is a
// program parameter as the system's own word tests see it (TEST, /NM and the like).
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace vostrika::shell {

struct CommandLine {
  std::vector<std::string> words;  // the program parameters, options left out
  std::optional<std::string> portArgument;
  bool help = false;
  bool version = false;
  bool listPorts = false;
  std::string error;  // not empty: the command line cannot be used
};

CommandLine ParseCommandLine(const std::vector<std::string>& arguments);

// The usage text for --help and for a command line that cannot be used.
std::string UsageText();

}  // namespace vostrika::shell
