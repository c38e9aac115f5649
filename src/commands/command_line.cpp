#include "commands/command_line.h"

#include <getopt.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <optional>

#include "platform/dos/exit_codes.h"
#include "text/quote.h"
#include "text/strings.h"

namespace vostrika::commands {

namespace {

// What the parse keeps beside the command line it builds.
struct ParseState {
  CommandLine line;
  std::string actionOption;        // the option that chose the action, for a conflict's message
  std::vector<std::size_t> given;  // the options met, as indexes of the table
  // The argument each option was first given, by its index in the table.
  std::vector<std::optional<std::string>> arguments;
};

// An argument as a message shows it.
std::string Shown(std::string_view argument) {
  return text::Quote(argument, text::QuoteStyle::Message);
}

// The first problem found is the one reported.
void Refuse(ParseState& state, std::string problem) {
  if (state.line.error.empty()) state.line.error = std::move(problem);
}

constexpr unsigned Bit(Action action) {
  return 1u << static_cast<unsigned>(action);
}

struct OptionRecord {
  const char* longName;
  char shortName;            // '\0': the long form only
  const char* argumentName;  // nullptr: the option takes no argument
  const char* help;          // lines of the --help text, separated by '\n'
  Action chooses;            // the action the option asks for; Screen for none
  unsigned takenWith;        // Bit()s of the actions it serves; 0 for every one
  // Takes the argument in; nullptr for an option that only chooses its action.
  void (*apply)(ParseState& state, std::string_view argument);
};

// A number of seconds above 0 (fractions allowed), up to a day, in milliseconds.
std::optional<std::int64_t> SecondsArgument(std::string_view argument) {
  constexpr double LongestSeconds = 24 * 60 * 60;
  double seconds = 0;
  const auto [end, problem] =
      std::from_chars(argument.data(), argument.data() + argument.size(), seconds);
  if (problem != std::errc() || end != argument.data() + argument.size()) return std::nullopt;
  if (!(seconds > 0 && seconds <= LongestSeconds)) return std::nullopt;
  return std::max<std::int64_t>(1, std::llround(seconds * 1000));
}

// A whole decimal number from `least` to `most`.
std::optional<int> NumberArgument(std::string_view argument, int least, int most) {
  int number = 0;
  const auto [end, problem] =
      std::from_chars(argument.data(), argument.data() + argument.size(), number);
  if (problem != std::errc() || end != argument.data() + argument.size()) return std::nullopt;
  if (number < least || number > most) return std::nullopt;
  return number;
}

void TakeSeconds(ParseState& state, std::string_view option, std::string_view argument,
                 std::int64_t& milliseconds) {
  const std::optional<std::int64_t> taken = SecondsArgument(argument);
  if (!taken) {
    Refuse(state, "option '" + std::string(option) + "' takes a number of seconds above 0, not " +
                      Shown(argument));
    return;
  }
  milliseconds = *taken;
}

// WORD=N: the answer N to the prompt WORD; the last '=' parts them. A prompt takes one
// value: the same word (case ignored) again with another value is refused.
void TakeValue(ParseState& state, std::string_view argument) {
  const std::size_t equals = argument.rfind('=');
  const std::optional<int> value =
      equals == std::string_view::npos
          ? std::nullopt
          : NumberArgument(argument.substr(equals + 1), 0, AskedValueLimit);
  if (!value || equals == 0) {
    Refuse(state, "option '--value' takes WORD=N, N from 0 to " + std::to_string(AskedValueLimit) +
                      ", not " + Shown(argument));
    return;
  }
  const AskedValueRecord asked{std::string(argument.substr(0, equals)), *value};
  for (const AskedValueRecord& earlier : state.line.receive.values) {
    if (text::UpperCase(earlier.word) != text::UpperCase(asked.word)) continue;
    if (earlier.value != asked.value) {
      Refuse(state, "option '--value' answers " + Shown(earlier.word) +
                        " twice: " + Shown(earlier.word + "=" + std::to_string(earlier.value)) +
                        " and " + Shown(argument));
    }
    return;
  }
  state.line.receive.values.push_back(asked);
}

// LIST: message numbers as --check numbers them, "3" or "1,4-6".
void TakeMessageList(ParseState& state, std::string_view argument) {
  std::optional<std::vector<sysex::MessageRange>> ranges = sysex::ReadMessageList(argument);
  if (!ranges) {
    Refuse(state, "option '--messages' takes message numbers from 1, such as 3 or 1,4-6, not " +
                      Shown(argument));
    return;
  }
  state.line.send.messages = std::move(*ranges);
}

constexpr unsigned ReceiveOnly = Bit(Action::Receive);
constexpr unsigned SendOnly = Bit(Action::Send);
constexpr unsigned Transfers = Bit(Action::Receive) | Bit(Action::Send);
constexpr unsigned Reports = Bit(Action::Check) | Bit(Action::Diff);

// Every option, in the order --help shows them.
constexpr std::array Options{
    OptionRecord{"help", 'h', nullptr, "show this text, then end", Action::Screen, 0,
                 [](ParseState& state, std::string_view) { state.line.help = true; }},
    OptionRecord{"version", 'V', nullptr, "show the version, then end", Action::Screen, 0,
                 [](ParseState& state, std::string_view) { state.line.version = true; }},
    OptionRecord{"port", 'p', "PORT", "what the interface's MIDI side is wired to (below)",
                 Action::Screen, 0,
                 [](ParseState& state, std::string_view argument) {
                   state.line.portArgument = std::string(argument);
                 }},
    OptionRecord{"list-ports", 'l', nullptr, "list the ports that can be reached, then end",
                 Action::ListPorts, 0, nullptr},
    OptionRecord{"directory", 'C', "DIR",
                 "work as if started in DIR: its vostrika.prm, its\n"
                 "vostrika.drq, the dump directory they name; every\n"
                 "relative path given starts there",
                 Action::Screen, 0,
                 [](ParseState& state, std::string_view argument) {
                   state.line.directory = std::string(argument);
                 }},
    OptionRecord{"list-requests", '\0', nullptr,
                 "list the entries of vostrika.drq, numbered as the\n"
                 "Receive Dump pick list numbers them, one a line\n"
                 "(NUMBER, a tab, NAME), then end",
                 Action::ListRequests, 0, nullptr},
    OptionRecord{"receive", 'r', "ENTRY",
                 "receive a dump without the screen: send the request\n"
                 "of the vostrika.drq entry ENTRY (its name, case\n"
                 "ignored, or its number as --list-requests gives it)\n"
                 "and save what comes in to --output",
                 Action::Receive, 0,
                 [](ParseState& state, std::string_view argument) {
                   state.line.receive.entry = std::string(argument);
                 }},
    OptionRecord{"output", 'o', "FILE",
                 "the file the received dump is written to, whole or\n"
                 "not at all; a file that exists is refused; with\n"
                 "--split, the directory its files go to",
                 Action::Screen, ReceiveOnly | Bit(Action::Split),
                 [](ParseState& state, std::string_view argument) {
                   state.line.receive.outputPath = std::string(argument);
                   state.line.split.directory = std::string(argument);
                 }},
    OptionRecord{"force", '\0', nullptr,
                 "replace the --output file when it exists; with\n"
                 "--send, send a dump that --check calls damaged",
                 Action::Screen, Transfers,
                 [](ParseState& state, std::string_view) {
                   state.line.receive.force = true;
                   state.line.send.force = true;
                 }},
    OptionRecord{"value", '\0', "WORD=N",
                 "answer N (0 to 128) to the request's prompt WORD\n"
                 "(its ASK WORD; case ignored); once for each prompt",
                 Action::Screen, ReceiveOnly, TakeValue},
    OptionRecord{"idle", '\0', "SECONDS",
                 "the receive ends when SECONDS (default 2) have\n"
                 "passed after the last byte",
                 Action::Screen, ReceiveOnly,
                 [](ParseState& state, std::string_view argument) {
                   TakeSeconds(state, "--idle", argument, state.line.receive.idleMs);
                 }},
    OptionRecord{"wait", '\0', "SECONDS",
                 "the receive fails when no byte came within SECONDS\n"
                 "(default 10) of the request; --identify waits\n"
                 "SECONDS (default 2) for replies",
                 Action::Screen, ReceiveOnly | Bit(Action::Identify),
                 [](ParseState& state, std::string_view argument) {
                   TakeSeconds(state, "--wait", argument, state.line.receive.waitMs);
                   state.line.identify.waitMs = state.line.receive.waitMs;
                 }},
    OptionRecord{"send", 's', "FILE",
                 "send a dump file without the screen, paced as the\n"
                 "menu's send is; a foreign file is cut as Load cuts it",
                 Action::Send, 0,
                 [](ParseState& state, std::string_view argument) {
                   state.line.send.path = std::string(argument);
                 }},
    OptionRecord{"messages", '\0', "LIST",
                 "send only the messages of LIST (3, or 1,4-6), numbered\n"
                 "as --check numbers them, in the file's order",
                 Action::Screen, SendOnly, TakeMessageList},
    OptionRecord{"block-delay", '\0', "MS",
                 "the pause after each F7 sent, 0 to 255 ms, for this\n"
                 "run in place of the setting",
                 Action::Screen, Transfers,
                 [](ParseState& state, std::string_view argument) {
                   const std::optional<int> delay = NumberArgument(argument, 0, 255);
                   if (!delay) {
                     Refuse(state, "option '--block-delay' takes milliseconds from 0 to 255, not " +
                                       Shown(argument));
                     return;
                   }
                   state.line.blockDelayMs = static_cast<std::uint8_t>(*delay);
                 }},
    OptionRecord{"verbose", 'v', nullptr,
                 "say on standard error how the transfer is scheduled:\n"
                 "real-time (SCHED_FIFO) where the system grants it,\n"
                 "else normal, and why",
                 Action::Screen, Transfers | Bit(Action::Identify),
                 [](ParseState& state, std::string_view) { state.line.verbose = true; }},
    OptionRecord{"check", '\0', nullptr,
                 "check that each FILE given after the options is a\n"
                 "whole dump: one line for each message (its maker,\n"
                 "what it is, ok or the damage), one for each patch\n"
                 "(its slot, its name), whole or incomplete where the\n"
                 "format says; 0 all sound, 1 damage, 2 a file unread",
                 Action::Check, 0, nullptr},
    OptionRecord{"like", '\0', "REFERENCE",
                 "with --check, each FILE must also have the shape of\n"
                 "the dump REFERENCE (as many messages, of the same\n"
                 "kinds and lengths): another shape is damage",
                 Action::Screen, Bit(Action::Check),
                 [](ParseState& state, std::string_view argument) {
                   state.line.report.like = std::string(argument);
                 }},
    OptionRecord{"diff", '\0', nullptr,
                 "compare the dump files OLD and NEW given after the\n"
                 "options, message by message and patch by patch,\n"
                 "then end; 0 the same messages, 1 different, 2 a\n"
                 "file unread",
                 Action::Diff, 0, nullptr},
    OptionRecord{"json", '\0', nullptr,
                 "with --check or --diff, write the report as one JSON\n"
                 "document",
                 Action::Screen, Reports,
                 [](ParseState& state, std::string_view) { state.line.report.json = true; }},
    OptionRecord{"split", '\0', "FILE",
                 "write each message of the dump file FILE to a file of\n"
                 "its own in the --output directory, numbered, named\n"
                 "after its patch; no file is replaced",
                 Action::Split, 0,
                 [](ParseState& state, std::string_view argument) {
                   state.line.split.path = std::string(argument);
                 }},
    OptionRecord{"identify", '\0', nullptr,
                 "send the universal identity request to every device\n"
                 "on the port and list who replies within --wait (2 s),\n"
                 "with the request and library entries for its maker;\n"
                 "1 when no device replies",
                 Action::Identify, 0, nullptr},
    OptionRecord{"instruments", '\0', nullptr,
                 "list the entries of the instrument library whose\n"
                 "maker, instrument or name holds the WORD given after\n"
                 "the options (case ignored; all of them without one),\n"
                 "one a line (MAKER, a tab, INSTRUMENT, a tab, ENTRY),\n"
                 "then end; 1 when none holds it",
                 Action::Instruments, 0, nullptr},
    OptionRecord{"add-request", '\0', "ENTRY",
                 "add the instrument library's entry ENTRY (case\n"
                 "ignored), with its comment lines, at the end of\n"
                 "vostrika.drq, which is made when there is none; a\n"
                 "name the file holds already is refused",
                 Action::AddRequest, 0,
                 [](ParseState& state, std::string_view argument) {
                   state.line.addedEntry = std::string(argument);
                 }},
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
  const std::string written = Shown("--" + std::string(name));
  if (count > 1) return "option " + written + " is ambiguous: " + matches;
  return "unknown option " + written;
}

// getopt_long answered '?': an unknown option, or an argument given to an option that
// takes none (then `optionValue` is that option's value).
std::string RefusedOption(int optionValue, std::string_view word) {
  if (const OptionRecord* record = FindByValue(optionValue)) {
    return "option '" + LongForm(*record) + "' takes no argument";
  }
  if (optionValue != 0)
    return "unknown option " + Shown(std::string("-") + static_cast<char>(optionValue));
  return UnknownLongOption(word);
}

std::string LongForm(std::size_t index) {
  return LongForm(Options[index]);
}

void ChooseAction(ParseState& state, std::size_t index) {
  const Action action = Options[index].chooses;
  if (state.line.action != Action::Screen && state.line.action != action) {
    Refuse(state, "options '" + state.actionOption + "' and '" + LongForm(index) +
                      "' cannot be used together");
    return;
  }
  state.line.action = action;
  state.actionOption = LongForm(index);
}

// An option that takes one value takes it once: given again, the same value is taken
// again, another is refused naming both. --value is one value a prompt (TakeValue).
bool OnceOnly(ParseState& state, std::size_t index, std::string_view argument) {
  const OptionRecord& record = Options[index];
  if (record.argumentName == nullptr || record.apply == TakeValue) return true;
  std::optional<std::string>& first = state.arguments[index];
  if (!first) {
    first = std::string(argument);
    return true;
  }
  if (*first == argument) return true;
  Refuse(state, "option '" + LongForm(record) + "' is given twice: " + Shown(*first) + " and " +
                    Shown(argument));
  return false;
}

void Take(ParseState& state, std::size_t index, const char* argument) {
  state.given.push_back(index);
  const OptionRecord& record = Options[index];
  const std::string_view given = argument != nullptr ? argument : "";
  if (!OnceOnly(state, index, given)) return;
  if (record.chooses != Action::Screen) ChooseAction(state, index);
  if (record.apply != nullptr) record.apply(state, given);
}

// "'--receive'" or "'--receive' or '--send'": the options that choose those actions.
std::string ActionOptions(unsigned actions) {
  std::string names;
  for (std::size_t index = 0; index < Options.size(); ++index) {
    if ((actions & Bit(Options[index].chooses)) == 0 || Options[index].chooses == Action::Screen)
      continue;
    names += (names.empty() ? "'" : " or '") + LongForm(index) + "'";
  }
  return names;
}

// Options that serve other actions than the one chosen, and what an action needs.
void CheckCompanions(ParseState& state) {
  for (const std::size_t index : state.given) {
    const unsigned takenWith = Options[index].takenWith;
    if (takenWith == 0 || (takenWith & Bit(state.line.action)) != 0) continue;
    Refuse(state,
           "option '" + LongForm(index) + "' is taken only with " + ActionOptions(takenWith));
  }
  if (state.line.action == Action::Receive && state.line.receive.outputPath.empty()) {
    Refuse(state, "option '--receive' needs '--output=FILE'");
  }
  if (state.line.action == Action::Split && state.line.split.directory.empty()) {
    Refuse(state, "option '--split' needs '--output=DIR'");
  }
}

void CheckOperands(ParseState& state) {
  if (state.line.action == Action::Check) {
    if (state.line.words.empty()) Refuse(state, "option '--check' needs at least one FILE");
    return;
  }
  if (state.line.action == Action::Diff) {
    if (state.line.words.size() != 2) Refuse(state, "option '--diff' needs two files, OLD and NEW");
    return;
  }
  if (state.line.action == Action::Instruments) {
    if (state.line.words.size() > 1) {
      Refuse(state, "option '--instruments' takes one WORD, not " + Shown(state.line.words[1]));
    }
    return;
  }
  if (state.line.action == Action::Screen || state.line.words.empty()) return;
  Refuse(state, Shown(state.line.words.front()) +
                    " is a word of the full-screen program, not taken with '" + state.actionOption +
                    "'");
}

// Help lines: the option, then its text from this column on.
constexpr std::size_t HelpColumn = 24;

// `left` padded to the help column, then the lines of `help`, each further one indented
// to that column.
void AppendHelpLines(std::string& text, std::string left, std::string_view help) {
  if (left.size() + 2 > HelpColumn) {
    text += left + "\n";
    left.clear();
  }
  left.resize(HelpColumn, ' ');
  while (!help.empty()) {
    const std::size_t end = help.find('\n');
    text += left;
    text += help.substr(0, end);
    text += '\n';
    left.assign(HelpColumn, ' ');
    help = end == std::string_view::npos ? std::string_view() : help.substr(end + 1);
  }
}

void AppendOptionHelp(std::string& text, const OptionRecord& record) {
  std::string left = "  ";
  left += record.shortName != '\0' ? std::string("-") + record.shortName + ", " : "    ";
  left += LongForm(record);
  if (record.argumentName != nullptr) left += std::string("=") + record.argumentName;
  AppendHelpLines(text, std::move(left), record.help);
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
  state.arguments.resize(Options.size());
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
    Take(state, static_cast<std::size_t>(record - Options.data()), optarg);
  }
  for (int index = optind; index < argc; ++index) {
    state.line.words.emplace_back(argv[static_cast<std::size_t>(index)]);
  }
  CheckCompanions(state);
  CheckOperands(state);
  return state.line;
}

std::string UsageText() {
  std::string text =
      "Usage: vostrika [OPTION]... [TEST] [/NM]\n"
      "  or:  vostrika --check [--like=REFERENCE] [--json] FILE...\n"
      "  or:  vostrika --diff [--json] OLD NEW\n"
      "  or:  vostrika --split=FILE -o DIR\n"
      "  or:  vostrika -r ENTRY -o FILE [--value=WORD=N]... [OPTION]...\n"
      "  or:  vostrika -s FILE [--messages=LIST] [OPTION]...\n"
      "  or:  vostrika --instruments [WORD]\n"
      "  or:  vostrika --add-request=ENTRY [-C DIR]\n"
      "  or:  vostrika -p PORT --identify [--wait=SECONDS]\n"
      "A librarian for MIDI system-exclusive dumps: requests, receives, saves and sends\n"
      "them through an MPU-401 style interface. Without an option that asks for\n"
      "something else, the full-screen program starts (a terminal of 80x25 or more).\n"
      "--receive and --send need no terminal: their progress and messages go to\n"
      "standard error, and standard output stays empty.\n"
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
      "  PATH               a raw MIDI device, a pseudo-terminal, or a FIFO (output\n"
      "                     only, refused while no program reads it)\n"
      "\n"
      "Words of the full-screen program:\n"
      "  TEST                  show every outgoing MIDI byte as hex text instead of\n"
      "                        sending it (also 'test')\n"
      "  /NM                   no closing notice (any word holding NM)\n"
      "A word beginning with '-' is read as an option; '--' ends the options, so that\n"
      "every word after it is a word of the program.\n"
      "\n"
      "Exit status:\n";
  for (const platform::ExitCodeWords& code : platform::ExplainedExitCodes) {
    AppendHelpLines(text, "  " + std::string(code.shown), code.meaning);
  }
  text +=
      "\n"
      "Files: vostrika.prm (settings) and vostrika.drq (requests) in the current\n"
      "directory; dump files in the dump directory chosen in Setup; the instrument\n"
      "library, one request file a maker, in share/vostrika/instruments under the\n"
      "program's prefix (/usr/share/vostrika/instruments for /usr/bin/vostrika).\n";
  return text;
}

}  // namespace vostrika::commands
