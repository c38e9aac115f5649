// The command line of the Linux program, parsed with getopt_long: options in their
// short, long and long-with-argument forms, "--" ending them, and operands, which are
// the words of the full-screen program (TEST, /NM). Every option and its --help text
// stand in one table in command_line.cpp.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vostrika::commands {

// What the program is asked to do once the options are read. Help and version come
// before any of these.
enum class Action {
  Screen,        // the full-screen program
  ListPorts,     // --list-ports
  ListRequests,  // --list-requests
  Check,         // --check: the operands are the dump files to check
};

struct CommandLine {
  Action action = Action::Screen;
  bool help = false;
  bool version = false;
  // The operands: the full-screen program's words, or the files of --check.
  std::vector<std::string> words;
  std::optional<std::string> portArgument;
  std::optional<std::string> directory;  // -C: work as if started there
  // Not empty: the command line cannot be used; one line naming what is wrong.
  std::string error;
};

// The line a refused command line ends with, after the one naming what is wrong.
inline constexpr std::string_view TryHelpText = "Try 'vostrika --help'.";

// The arguments after the program's name.
CommandLine ParseCommandLine(const std::vector<std::string>& arguments);

// The text --help prints.
std::string UsageText();

}  // namespace vostrika::commands
