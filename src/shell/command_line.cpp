/*
 * Sorts the arguments into a CommandLine in one pass, left to right, without acting on them; the
 * usage text is a fixed string. An unknown option does not stop the pass, so flags before and
 * after it are still set, and a caller has to look at the error as well as at the flags.
 */
#include "shell/command_line.h"

#include <string_view>

namespace vostrika::shell {

CommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
  constexpr std::string_view PortOption = "--port=";
  CommandLine line;
  for (const std::string& argument : arguments) {
    const std::string_view word = argument;
    // Two dashes make an option: -x and /NM go to the words in the order given, while a bare --
    // ends as an unknown option.
    if (!word.starts_with("--")) {
      line.words.push_back(argument);
    } else if (word == "--help") {
      line.help = true;
    } else if (word == "--version") {
      line.version = true;
    } else if (word == "--list-ports") {
      line.listPorts = true;
    } else if (word.starts_with(PortOption) && word.size() > PortOption.size()) {
      // Reached with at least one character after the equals sign; a bare --port= falls through to
      // the error below. A repeated option overwrites the earlier one, so --port=none --port=demo
      // leaves demo.
      line.portArgument = std::string(word.substr(PortOption.size()));
    } else if (line.error.empty()) {
      // The first unknown option is the one reported; the test above keeps later ones from
      // replacing it.
      line.error = "unknown option: " + argument;
    }
  }
  return line;
}

std::string UsageText() {
  return "Usage: vostrika [--port=PORT] [--list-ports] [--help] [--version] [TEST] [/NM]\n"
         "\n"
         "A librarian for MIDI system-exclusive dumps, driving an MPU-401 style interface.\n"
         "\n"
         "  --port=PORT    what the interface's MIDI side is wired to:\n"
         "                   demo         the built-in demo instrument (demo:fast, demo:quiet)\n"
         "                   hw:C,D[,S]   an ALSA raw MIDI port (the first one when no\n"
         "                                --port is given)\n"
         "                   seq:CLIENT[:PORT]  an ALSA sequencer port, by number or name\n"
         "                   jack[:NAME]  JACK ports vostrika:in and vostrika:out, connected\n"
         "                                to every port whose name contains NAME\n"
         "                   io:330       an actual MPU-401 card at 330h (x86, root)\n"
         "                   none         nothing (the first byte sent fails)\n"
         "                   PATH         a raw MIDI device, FIFO or pseudo-terminal\n"
         "  --list-ports   list the ports that can be reached, then end\n"
         "  --help         show this text, then end\n"
         "  --version      show the version, then end\n"
         "  TEST           show every outgoing MIDI byte as hex text instead of sending it\n"
         "  /NM            no closing notice (any word containing NM)\n"
         "\n"
         "Files: vostrika.prm (settings) and vostrika.drq (requests) in the current directory;\n"
         "dump files in the dump directory chosen in Setup.\n";
}

}  // namespace vostrika::shell
