#include <gtest/gtest.h>

#include "midiport/command_line_words.h"

namespace vostrika::midiport {
namespace {

using Words = std::vector<std::string>;

TEST(CommandLineWords, OnlyTheWholeWordTestInEitherCaseAsksForTestMode) {
  const struct {
    Words words;
    bool testMode;
  } cases[] = {
      {{"TEST"}, true},   {{"test"}, true},   {{"/NM", "TEST"}, true}, {{"Test"}, false},
      {{"/TEST"}, false}, {{"TESTS"}, false}, {{"-test"}, false},      {{"TESTING"}, false},
      {{}, false},        {{"x TEST"}, true}, {{"\tTEST\t"}, true},    {{"TES T"}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.words));
    EXPECT_EQ(TestModeAsked(c.words), c.testMode);
  }
}

TEST(CommandLineWords, AWordWithCapitalNmAnywhereSuppressesTheNotice) {
  const struct {
    Words words;
    bool suppressed;
  } cases[] = {
      {{"/NM"}, true},         {{"NM"}, true},   {{"-NM"}, true},  {{"XNMX"}, true},
      {{"TEST", "/NM"}, true}, {{"/nm"}, false}, {{"/Nm"}, false}, {{"N M"}, false},
      {{"TEST"}, false},       {{}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.words));
    EXPECT_EQ(NoticeSuppressed(c.words), c.suppressed);
  }
}

}  // namespace
}  // namespace vostrika::midiport
