/*
 * Checks that ParseCommandLine sorts arguments into options, plain words and an error text.
 */
#include <gtest/gtest.h>

#include "shell/command_line.h"

namespace vostrika::shell {
namespace {

// Arguments beginning with a slash are words for the program and keep their order; the options
// between them disappear.
TEST(CommandLine, OptionsAreTakenOutOfTheProgramWords) {
  const CommandLine line = ParseCommandLine({"TEST", "--port=demo", "/NM", "--list-ports"});
  EXPECT_EQ(line.words, (std::vector<std::string>{"TEST", "/NM"}));
  EXPECT_EQ(line.portArgument, "demo");
  EXPECT_TRUE(line.listPorts);
  EXPECT_FALSE(line.help);
  EXPECT_TRUE(line.error.empty());
}

TEST(CommandLine, UnknownOrIncompleteOptionsAreRefused) {
  // A port option needs both the '=' and a value; the error repeats the argument as typed.
  for (const char* argument : {"--bogus", "--port=", "--port"}) {
    SCOPED_TRACE(argument);
    const CommandLine line = ParseCommandLine({argument});
    EXPECT_EQ(line.error, std::string("unknown option: ") + argument);
  }
}

TEST(CommandLine, HelpAndVersion) {
  const CommandLine line = ParseCommandLine({"--help", "--version"});
  EXPECT_TRUE(line.help);
  EXPECT_TRUE(line.version);
  EXPECT_NE(UsageText().find("--port=PORT"), std::string::npos);
}

}  // namespace
}  // namespace vostrika::shell
