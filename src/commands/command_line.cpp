#include "commands/command_line.h"

#include <getopt.h>

#include <array>
#include <cstring>

namespace vostrika::commands {

namespace {

// What the parse keeps beside the command line it builds.
struct ParseState {
  CommandLine line;
  std::string actionOption;  // the option that chose the action, for a conflict's message
};

// The first problem found is the one reported.
void Refuse(ParseState& state, std::string problem) {
  if (state.line.error.empty()) state.line.error = std::move(problem);
}

void ChooseAction(ParseState& state, Action action, std::string_view option) {
  if (state.line.action != Action::Screen && state.line.action != action) {
    Refuse(state, "options '" + state.actionOption + "' and '" + std::string(option) +
                      "' cannot be used together");
    return;
  }
  state.line.action = action;
  state.actionOption = option;
}

struct OptionRecord {
  const char* longName;
  char shortName;            // '\0': the long form only
  const char* argumentName;  // nullptr: the option takes no argument
  const char* help;          // lines of the --help text, separated by '\n'
  void (*apply)(ParseState& state, const char* argument);
};

// Every option, in the order --help shows them.
constexpr std::array Options{
    OptionRecord{"help", 'h', nullptr, "show this text, then end",
                 [](ParseState& state, const char*) { state.line.help = true; }},
    OptionRecord{"version", 'V', nullptr, "show the version, then end",
                 [](ParseState& state, const char*) { state.line.version = true; }},
    OptionRecord{
        "port", 'p', "PORT", "what the interface's MIDI side is wired to (below)",
        [](ParseState& state, const char* argument) { state.line.portArgument = argument; }},
    OptionRecord{"list-ports", 'l', nullptr, "list the ports that can be reached, then end",
                 [](ParseState& state, const char*) {
                   ChooseAction(state, Action::ListPorts, "--list-ports");
                 }},
    OptionRecord{"directory", 'C', "DIR",
                 "work as if started in DIR: its vostrika.prm, its\n"
                 "vostrika.drq, the dump directory they name; every\n"
                 "relative path given starts there",
                 [](ParseState& state, const char* argument) { state.line.directory = argument; }},
    OptionRecord{"list-requests", '\0', nullptr,
                 "list the entries of vostrika.drq, numbered as the\n"
                 "Receive Dump pick list numbers them, one a line\n"
                 "(NUMBER, a tab, NAME), then end",
                 [](ParseState& state, const char*) {
                   ChooseAction(state, Action::ListRequests, "--list-requests");
                 }},
    OptionRecord{
        "check", '\0', nullptr,
        "check that each FILE given after the options is a\n"
        "whole dump: one line for each message (its maker,\n"
        "what it is, ok or the damage, its patch names),\n"
        "then end; 0 all sound, 1 damage, 2 a file unread",
        [](ParseState& state, const char*) { ChooseAction(state, Action::Check, "--check"); }},
};

// getopt_long reports a long-only option by a value beyond every character.
constexpr int LongOnlyValueBase = 256;

int OptionValue(std::size_t index) {
  const char shortName = Options[index].shortName;
  return shortName != '\0' ? shortName : LongOnlyValueBase + static_cast<int>(index);
}

const OptionRecord* FindByValue(int value) {
  for (std::size_t index = 0; index < Options.size(); ++index) {
    if (OptionValue(index) == value) return &Options[index];
  }
  return nullptr;
}

// A leading ':' makes getopt_long tell a missing argument (':') from an unknown option.
std::string ShortOptions() {
  std::string text = ":";
  for (const OptionRecord& record : Options) {
    if (record.shortName == '\0') continue;
    text += record.shortName;
    if (record.argumentName != nullptr) text += ':';
  }
  return text;
}

std::vector<option> LongOptions() {
  std::vector<option> table;
  for (std::size_t index = 0; index < Options.size(); ++index) {
    const OptionRecord& record = Options[index];
    table.push_back(option{record.longName,
                           record.argumentName != nullptr ? required_argument : no_argument,
                           nullptr, OptionValue(index)});
  }
  table.push_back(option{nullptr, 0, nullptr, 0});
  return table;
}

std::string LongForm(const OptionRecord& record) {
  return std::string("--") + record.longName;
}

// The option as the user wrote it: the long form when the word began with "--".
std::string WrittenForm(const OptionRecord& record, std::string_view word) {
  if (word.starts_with("--") || record.shortName == '\0') return LongForm(record);
  return std::string("-") + record.shortName;
}

// A long option that is not in the table, or the start of more than one.
std::string UnknownLongOption(std::string_view word) {
  const std::string_view name = word.substr(2, word.find('=') - 2);
  std::string matches;
  int count = 0;
  for (const OptionRecord& record : Options) {
    if (!std::string_view(record.longName).starts_with(name)) continue;
    matches += (count++ == 0 ? "" : ", ") + LongForm(record);
  }
  const std::string written = "--" + std::string(name);
  if (count > 1) return "option '" + written + "' is ambiguous: " + matches;
  return "unknown option '" + written + "'";
}

// getopt_long answered '?': an unknown option, or an argument given to an option that
// takes none (then `optionValue` is that option's value).
std::string RefusedOption(int optionValue, std::string_view word) {
  if (const OptionRecord* record = FindByValue(optionValue)) {
    return "option '" + LongForm(*record) + "' takes no argument";
  }
  if (optionValue != 0)
    return std::string("unknown option '-") + static_cast<char>(optionValue) + "'";
  return UnknownLongOption(word);
}

void CheckOperands(ParseState& state) {
  if (state.line.action == Action::Check) {
    if (state.line.words.empty()) Refuse(state, "option '--check' needs at least one FILE");
    return;
  }
  if (state.line.action == Action::Screen || state.line.words.empty()) return;
  Refuse(state, "'" + state.line.words.front() +
                    "' is a word of the full-screen program, not taken with '" +
                    state.actionOption + "'");
}

// Help lines: the option, then its text from this column on.
constexpr std::size_t HelpColumn = 24;

void AppendOptionHelp(std::string& text, const OptionRecord& record) {
  std::string left = "  ";
  left += record.shortName != '\0' ? std::string("-") + record.shortName + ", " : "    ";
  left += LongForm(record);
  if (record.argumentName != nullptr) left += std::string("=") + record.argumentName;
  if (left.size() + 2 > HelpColumn) {
    text += left + "\n";
    left.clear();
  }
  left.resize(HelpColumn, ' ');
  std::string_view help = record.help;
  while (!help.empty()) {
    const std::size_t end = help.find('\n');
    text += left;
    text += help.substr(0, end);
    text += '\n';
    left.assign(HelpColumn, ' ');
    help = end == std::string_view::npos ? std::string_view() : help.substr(end + 1);
  }
}

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
  // getopt_long reorders the words it is given: it works on copies.
  std::vector<std::string> words{"vostrika"};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  const int argc = static_cast<int>(words.size());

  const std::string shortOptions = ShortOptions();
  const std::vector<option> longOptions = LongOptions();
  ParseState state;
  optind = 0;  // a fresh scan, whatever an earlier parse left behind
  opterr = 0;  // the messages are the program's own
  for (;;) {
    const int value =
        getopt_long(argc, argv.data(), shortOptions.c_str(), longOptions.data(), nullptr);
    if (value == -1) break;
    const std::string_view word = argv[static_cast<std::size_t>(optind - 1)];
    if (value == '?') {
      Refuse(state, RefusedOption(optopt, word));
      continue;
    }
    const OptionRecord* record = FindByValue(value == ':' ? optopt : value);
    if (record == nullptr) continue;  // cannot happen: every value comes from the table
    if (value == ':' || (record->argumentName != nullptr && *optarg == '\0')) {
      Refuse(state, "option '" + WrittenForm(*record, word) + "' needs an argument");
      continue;
    }
    record->apply(state, optarg);
  }
  for (int index = optind; index < argc; ++index) {
    state.line.words.emplace_back(argv[static_cast<std::size_t>(index)]);
  }
  CheckOperands(state);
  return state.line;
}

std::string UsageText() {
  std::string text =
      "Usage: vostrika [OPTION]... [TEST] [/NM]\n"
      "  or:  vostrika --check FILE...\n"
      "A librarian for MIDI system-exclusive dumps: requests, receives, saves and sends\n"
      "them through an MPU-401 style interface. Without an option that asks for\n"
      "something else, the full-screen program starts (a terminal of 80x25 or more).\n"
      "\n"
      "Options:\n";
  for (const OptionRecord& record : Options) AppendOptionHelp(text, record);
  text +=
      "\n"
      "PORT is one of:\n"
      "  demo               the built-in demo instrument (demo:fast, demo:quiet,\n"
      "                     demo:fast,quiet)\n"
      "  hw:C,D[,S]         an ALSA raw MIDI port (amidi -l); with no --port the\n"
      "                     first one, or nothing when there is none\n"
      "  seq:CLIENT[:PORT]  an ALSA sequencer port, by number or name (aconnect -l)\n"
      "  jack[:NAME]        the JACK ports vostrika:in and vostrika:out, connected\n"
      "                     to every port whose name holds NAME\n"
      "  io:330             an actual MPU-401 card at 330h (x86 Linux, as root)\n"
      "  none               nothing: the first byte sent fails\n"
      "  PATH               a raw MIDI device, FIFO or pseudo-terminal\n"
      "\n"
      "Words of the full-screen program:\n"
      "  TEST                  show every outgoing MIDI byte as hex text instead of\n"
      "                        sending it (also 'test')\n"
      "  /NM                   no closing notice (any word holding NM)\n"
      "A word beginning with '-' is read as an option; '--' ends the options, so that\n"
      "every word after it is a word of the program.\n"
      "\n"
      "Exit status: 0 when done; 1 when the interface refused a byte; 2 for a command\n"
      "line, port, directory or file that cannot be used, or no terminal; 128 + N after\n"
      "the signal N (SIGINT, SIGTERM, SIGHUP).\n"
      "\n"
      "Files: vostrika.prm (settings) and vostrika.drq (requests) in the current\n"
      "directory; dump files in the dump directory chosen in Setup.\n";
  return text;
}

}  // namespace vostrika::commands
