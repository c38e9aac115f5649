#include <gtest/gtest.h>

#include "commands/command_line.h"

namespace vostrika::commands {
namespace {

using Words = std::vector<std::string>;

// What a parse gave, as a short text naming only what differs from a bare command line.
std::string Described(const CommandLine& line) {
  std::string text;
  const auto add = [&text](const std::string& part) { text += (text.empty() ? "" : " ") + part; };
  if (!line.error.empty()) add("error=" + line.error);
  if (line.action == Action::ListPorts) add("list-ports");
  if (line.action == Action::ListRequests) add("list-requests");
  if (line.action == Action::Check) add("check");
  if (line.help) add("help");
  if (line.version) add("version");
  if (line.portArgument) add("port=" + *line.portArgument);
  if (line.directory) add("directory=" + *line.directory);
  for (const std::string& word : line.words) add("word=" + word);
  return text;
}

struct ParseCase {
  const char* name;
  Words arguments;
  std::string expected;  // as Described gives it
};

class OptionForms : public ::testing::TestWithParam<ParseCase> {};

TEST_P(OptionForms, GiveTheCommandLine) {
  EXPECT_EQ(Described(ParseCommandLine(GetParam().arguments)), GetParam().expected);
}

std::string CaseName(const ::testing::TestParamInfo<ParseCase>& info) {
  return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(
    Accepted, OptionForms,
    ::testing::Values(
        ParseCase{"NothingStartsTheScreen", {}, ""}, ParseCase{"HelpShort", {"-h"}, "help"},
        ParseCase{"HelpLong", {"--help"}, "help"}, ParseCase{"VersionShort", {"-V"}, "version"},
        ParseCase{"VersionLong", {"--version"}, "version"},
        ParseCase{"PortShortApart", {"-p", "demo"}, "port=demo"},
        ParseCase{"PortShortJoined", {"-pdemo"}, "port=demo"},
        ParseCase{"PortLongWithEquals", {"--port=hw:1,0"}, "port=hw:1,0"},
        ParseCase{"PortLongApart", {"--port", "demo"}, "port=demo"},
        ParseCase{"PortLongAbbreviated", {"--po=demo"}, "port=demo"},
        ParseCase{"LastPortCounts", {"-p", "demo", "--port=none"}, "port=none"},
        ParseCase{"ListPortsShort", {"-l"}, "list-ports"},
        ParseCase{"ListPortsLong", {"--list-ports"}, "list-ports"},
        ParseCase{"ShortOptionsTogether", {"-lp", "demo"}, "list-ports port=demo"},
        ParseCase{"DirectoryShort", {"-C", "/tmp/bank"}, "directory=/tmp/bank"},
        ParseCase{"DirectoryLongWithEquals", {"--directory=bank"}, "directory=bank"},
        ParseCase{"DirectoryLongApart", {"--directory", "bank"}, "directory=bank"},
        ParseCase{"ListRequests", {"--list-requests"}, "list-requests"},
        ParseCase{"ListRequestsInADirectory",
                  {"-C", "bank", "--list-requests"},
                  "list-requests directory=bank"},
        ParseCase{"CheckTakesTheOperandsAsFiles",
                  {"--check", "bank.syx", "-C", "dumps", "song.mid"},
                  "check directory=dumps word=bank.syx word=song.mid"},
        ParseCase{"CheckWithoutAFile",
                  {"--check"},
                  "error=option '--check' needs at least one FILE check"},
        // The full-screen program's words stay operands, wherever the options stand.
        ParseCase{"ScreenWords", {"TEST", "--port=demo", "/NM"}, "port=demo word=TEST word=/NM"},
        ParseCase{"LowerCaseTestIsAWordToo", {"test"}, "word=test"},
        ParseCase{"DoubleDashEndsTheOptions",
                  {"-p", "demo", "--", "-NM", "--port=none"},
                  "port=demo word=-NM word=--port=none"},
        ParseCase{"HelpBesideAnAction", {"--list-ports", "-h"}, "list-ports help"},
        // A refused line names the first problem; only that is compared.
        ParseCase{"UnknownLong", {"--bogus"}, "error=unknown option '--bogus'"},
        ParseCase{"UnknownLongWithArgument", {"--bogus=1"}, "error=unknown option '--bogus'"},
        ParseCase{"UnknownShort", {"-x"}, "error=unknown option '-x'"},
        ParseCase{"UnknownShortAfterAKnownOne", {"-lx"}, "error=unknown option '-x' list-ports"},
        ParseCase{"Ambiguous",
                  {"--list"},
                  "error=option '--list' is ambiguous: --list-ports, --list-requests"},
        ParseCase{"MissingShortArgument", {"-p"}, "error=option '-p' needs an argument"},
        ParseCase{"MissingLongArgument", {"--port"}, "error=option '--port' needs an argument"},
        ParseCase{"EmptyLongArgument", {"--port="}, "error=option '--port' needs an argument"},
        ParseCase{"EmptyShortArgument", {"-C", ""}, "error=option '-C' needs an argument"},
        ParseCase{"ArgumentToAFlag", {"--help=yes"}, "error=option '--help' takes no argument"},
        ParseCase{"ArgumentToALongOnlyFlag",
                  {"--list-requests=all"},
                  "error=option '--list-requests' takes no argument"},
        ParseCase{"TwoActions",
                  {"--list-ports", "--list-requests"},
                  "error=options '--list-ports' and '--list-requests' cannot be used together "
                  "list-ports"},
        ParseCase{"ScreenWordWithAnAction",
                  {"--list-requests", "TEST"},
                  "error='TEST' is a word of the full-screen program, not taken with "
                  "'--list-requests' list-requests word=TEST"},
        ParseCase{"FirstProblemIsTold", {"--bogus", "-x"}, "error=unknown option '--bogus'"}),
    CaseName);

TEST(CommandLine, ParsesAfreshEachTime) {
  // getopt_long keeps its place between calls; a parse must not start from the last one.
  ASSERT_EQ(ParseCommandLine({"-lp"}).error, "option '-p' needs an argument");
  EXPECT_EQ(Described(ParseCommandLine({"-p", "demo"})), "port=demo");
}

TEST(Usage, ShowsEveryOptionInEachOfItsForms) {
  const std::string usage = UsageText();
  for (const char* form :
       {"-h, --help", "-V, --version", "-p, --port=PORT", "-l, --list-ports", "-C, --directory=DIR",
        "    --list-requests", "    --check", "TEST", "/NM"}) {
    EXPECT_NE(usage.find(form), std::string::npos) << form;
  }
  std::size_t lineStart = 0;
  while (lineStart < usage.size()) {
    const std::size_t lineEnd = usage.find('\n', lineStart);
    EXPECT_LE(lineEnd - lineStart, 80u) << usage.substr(lineStart, lineEnd - lineStart);
    lineStart = lineEnd + 1;
  }
}

}  // namespace
}  // namespace vostrika::commands
