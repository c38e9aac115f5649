#include <gtest/gtest.h>

#include <string>

#include "text/strings.h"

namespace vostrika::text {
namespace {

TEST(Strings, UpperCaseTurnsOnlyTheLettersAToZ) {
  EXPECT_EQ(UpperCase("dmp0000.mex"), "DMP0000.MEX");
  EXPECT_EQ(UpperCase("Mixed Case_{}"), "MIXED CASE_{}");
  EXPECT_EQ(UpperCase("\x84\x94\x81"), "\x84\x94\x81");  // code page 437 letters stay
  EXPECT_EQ(UpperCase(""), "");
}

TEST(Strings, WordCountCountsRunsOfNonBlanks) {
  std::string threeHundredWords;
  for (int i = 0; i < 300; ++i) threeHundredWords += " w";
  struct Case {
    std::string text;
    int count;
  };
  const Case cases[] = {
      {"", 0},
      {"   ", 0},
      {"F0", 1},
      {"  F0   7F  ", 2},
      {"a\tb c", 2},  // only the blank separates
      {threeHundredWords, 255},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(WordCount(c.text), c.count);
  }
}

TEST(Strings, ExtractWordsKeepsInnerBlanks) {
  struct Case {
    const char* text;
    int first;
    int count;
    const char* extracted;
  };
  const Case cases[] = {
      {"ACKNOWLEDGE F0  7F F7", 2, 2, "F0  7F"},
      {"ACKNOWLEDGE F0  7F F7  ", 2, 255, "F0  7F F7  "},  // fewer words: to the end
      {"  one two", 1, 1, "one"},
      {"one two", 3, 1, ""},
      {"one two", 0, 1, ""},
      {"one two", 1, 0, ""},
      {"", 1, 1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ExtractWords(c.text, c.first, c.count), c.extracted);
  }
}

TEST(Strings, IntToTextWritesPlainDecimals) {
  EXPECT_EQ(IntToText(0), "0");
  EXPECT_EQ(IntToText(-32768), "-32768");
  EXPECT_EQ(IntToText(260000), "260000");
  EXPECT_EQ(IntToText(-2147483647 - 1), "-2147483648");
}

TEST(Strings, SecondsTextWritesTheFractionItHas) {
  EXPECT_EQ(SecondsText(2000), "2 s");
  EXPECT_EQ(SecondsText(500), "0.5 s");
  EXPECT_EQ(SecondsText(1250), "1.25 s");
  EXPECT_EQ(SecondsText(10001), "10.001 s");
}

TEST(Strings, CountedTakesTheNounOfItsCount) {
  EXPECT_EQ(Counted(0, "byte", "bytes"), "0 bytes");
  EXPECT_EQ(Counted(1, "byte", "bytes"), "1 byte");
  EXPECT_EQ(Counted(32, "sysex event", "sysex events"), "32 sysex events");
}

TEST(Strings, TextToIntReadsDecimalAndHexOrGivesZero) {
  struct Case {
    const char* text;
    std::int16_t value;
  };
  const Case cases[] = {
      {"40", 40},         {"   300", 300}, {"+12", 12},   {"-9999", -9999}, {"32767", 32767},
      {"-32768", -32768}, {"32768", 0},    {"70000", 0},  {"$7F", 127},     {"$ff", 255},
      {"$FFFF", -1},      {"$10000", 0},   {"-$10", -16}, {"", 0},          {"   ", 0},
      {"-", 0},           {"$", 0},        {"12a", 0},    {"1 2", 0},       {"F0", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(TextToInt(c.text), c.value);
  }
}

}  // namespace
}  // namespace vostrika::text
