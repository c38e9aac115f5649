// Number fields: the range rules, the value brought into the range, the empty field,
// and the messages for text that is not a number or a number out of range.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/terminal/input.h"
#include "platform/terminal/screen_model.h"
#include "screenkit/fast_write.h"
#include "screenkit/field_input.h"
#include "screenkit/number_field.h"
#include "support/case_name.h"
#include "support/screen_at_each_key.h"
#include "support/test_host.h"

namespace vostrika::screenkit {
namespace {

namespace keys = platform::keys;
using platform::Attribute;
using testing::ScreenAtEachKey;
using testing::TestHost;

constexpr char Pad = static_cast<char>(250);
constexpr std::int64_t WarningBeepMs = 150 + 100;

const std::string InvalidNumber = "Invalid number - press any key to resume";
std::string RangeMessage(const std::string& minimum, const std::string& maximum) {
  return "Error value must be in the range " + minimum + " to " + maximum +
         " - press any key to resume";
}

// The message in the middle of a line of 80 blanks.
std::string CentredLine(const std::string& message) {
  std::string line(80, ' ');
  line.replace((80 - message.size()) / 2, message.size(), message);
  return line;
}

std::string Trimmed(const std::string& text) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

enum class Kind { Byte, Int };

struct NumberCase {
  const char* name;
  Kind kind;
  int fieldLength;
  std::int32_t initial;
  std::int32_t minimum;
  std::int32_t maximum;
  std::vector<int> keys;
  std::string shownFirst;  // the field's text when the first key is read
  std::int32_t expected;
  std::vector<std::string> messages;
  int lastKey = keys::Enter;
  bool clearOnFirstChar = false;
};

// Runs the field at column 21 of row 22 in a double-line box; returns the value.
std::int32_t RunNumberField(const NumberCase& c) {
  if (c.kind == Kind::Byte) {
    auto value = static_cast<std::uint8_t>(c.initial);
    ReadByteValue(21, 22, c.fieldLength, " Value: ", 2, value, static_cast<std::uint8_t>(c.minimum),
                  static_cast<std::uint8_t>(c.maximum));
    return value;
  }
  auto value = static_cast<std::int16_t>(c.initial);
  ReadIntValue(21, 22, c.fieldLength, " Value: ", 2, value, static_cast<std::int16_t>(c.minimum),
               static_cast<std::int16_t>(c.maximum));
  return value;
}

class NumberRules : public ::testing::TestWithParam<NumberCase> {};

TEST_P(NumberRules, GiveTheExpectedValueAndMessages) {
  const NumberCase& c = GetParam();
  constexpr int FieldColumn = 21 + 1 + 8;
  constexpr int ErrorRow = 23;  // below the field: the box's bottom line
  TestHost host;
  FillBackground(1, 1, 80, 25);
  FieldInputSettings.ClearOnFirstChar = c.clearOnFirstChar;
  ScreenAtEachKey probe(host.input);
  for (int key : c.keys) host.input.Key(key);

  EXPECT_EQ(RunNumberField(c), c.expected);
  EXPECT_EQ(LastKey, c.lastKey);
  EXPECT_TRUE(host.input.Exhausted());

  ASSERT_FALSE(probe.screens.empty());
  const platform::ScreenModel& first = probe.screens.front();
  std::string shown = c.shownFirst;
  shown.resize(static_cast<std::size_t>(c.fieldLength), Pad);
  EXPECT_EQ(first.TextAt(FieldColumn, 22, c.fieldLength), shown);

  const std::string boxBottom = first.RowText(ErrorRow);
  std::vector<std::string> messages;
  for (const platform::ScreenModel& screen : probe.screens) {
    const std::string row = screen.RowText(ErrorRow);
    if (row == boxBottom) continue;
    messages.push_back(Trimmed(row));
    EXPECT_EQ(row, CentredLine(messages.back()));
    EXPECT_EQ(screen.At(1, ErrorRow).attribute, Attribute(12, 0));
    EXPECT_EQ(screen.At(80, ErrorRow).attribute, Attribute(12, 0));
  }
  EXPECT_EQ(messages, c.messages);
  EXPECT_EQ(TestHost::Row(ErrorRow), boxBottom) << "the message is removed again";
}

INSTANTIATE_TEST_SUITE_P(
    Fields, NumberRules,
    ::testing::Values(
        NumberCase{"TopOfTheRangeAccepted",
                   Kind::Byte,
                   3,
                   0,
                   0,
                   128,
                   {'1', '2', '8', keys::Enter},
                   "",
                   128,
                   {}},
        NumberCase{"AboveTheRangeRefusedThenEditedAgain",
                   Kind::Byte,
                   3,
                   0,
                   0,
                   128,
                   {'1', '2', '9', keys::Enter, ' ', keys::Backspace, '8', keys::Enter},
                   "",
                   128,
                   {RangeMessage("0", "128")}},
        NumberCase{"RangeMessageThenEscKeepsTheValue",
                   Kind::Byte,
                   3,
                   7,
                   1,
                   100,
                   {keys::Home, '0', keys::Enter, 'x', keys::Escape},
                   "7",
                   7,
                   {RangeMessage("1", "100")},
                   keys::Escape},
        NumberCase{"EmptyFieldKeepsTheValue",
                   Kind::Byte,
                   3,
                   40,
                   1,
                   255,
                   {keys::Backspace, keys::Backspace, keys::Enter},
                   "40",
                   40,
                   {}},
        NumberCase{"ZeroShowsEmpty", Kind::Byte, 3, 0, 0, 128, {keys::Enter}, "", 0, {}},
        NumberCase{"ValueBelowTheRangeBecomesTheMinimumAlsoAfterEsc",
                   Kind::Byte,
                   3,
                   0,
                   1,
                   255,
                   {keys::Escape},
                   "1",
                   1,
                   {},
                   keys::Escape},
        NumberCase{"ValueAboveTheRangeBecomesTheMinimum",
                   Kind::Byte,
                   3,
                   200,
                   1,
                   100,
                   {keys::Enter},
                   "1",
                   1,
                   {}},
        NumberCase{"IntValueBelowTheRangeBecomesTheMinimumAlsoAfterEsc",
                   Kind::Int,
                   4,
                   5,
                   10,
                   9999,
                   {keys::Escape},
                   "10",
                   10,
                   {},
                   keys::Escape},
        NumberCase{"RightButtonLeavesTheValue",
                   Kind::Byte,
                   3,
                   40,
                   1,
                   255,
                   {'9', keys::RightButton},
                   "40",
                   40,
                   {},
                   keys::RightButton},
        NumberCase{"ByteMaximumZeroMeans255",
                   Kind::Byte,
                   3,
                   200,
                   0,
                   0,
                   {keys::Home, '2', '5', '6', keys::Enter, ' ', keys::Backspace, '5', keys::Enter},
                   "200",
                   255,
                   {RangeMessage("0", "255")}},
        NumberCase{"ByteMinimumNotBelowTheMaximumMeansZero",
                   Kind::Byte,
                   3,
                   50,
                   200,
                   100,
                   {keys::Home, '1', '5', '0', keys::Enter, ' ', keys::Escape},
                   "50",
                   50,
                   {RangeMessage("0", "100")},
                   keys::Escape},
        NumberCase{"IntMinimumNotBelowTheMaximumMeansTheSmallest",
                   Kind::Int,
                   6,
                   0,
                   100,
                   50,
                   {'-', '3', '2', '7', '6', '8', keys::Enter},
                   "",
                   -32768,
                   {}},
        NumberCase{"IntMaximumZeroMeans32767",
                   Kind::Int,
                   6,
                   0,
                   10,
                   0,
                   {keys::Backspace, keys::Backspace, '3', '2', '7', '6', '8', keys::Enter, ' ',
                    keys::Backspace, '7', keys::Enter},
                   "10",
                   32767,
                   {RangeMessage("10", "32767")}},
        NumberCase{"LongNumberIsOutOfRangeNotWrapped",
                   Kind::Int,
                   8,
                   1,
                   -100,
                   100,
                   {keys::Backspace, '6', '5', '5', '4', '1', keys::Enter, ' ', keys::Escape},
                   "1",
                   1,
                   {RangeMessage("-100", "100")},
                   keys::Escape},
        NumberCase{"SignAloneIsNotANumber",
                   Kind::Int,
                   4,
                   0,
                   -100,
                   100,
                   {'-', keys::Enter, ' ', '7', keys::Enter},
                   "",
                   -7,
                   {InvalidNumber}},
        NumberCase{"PlusSignTaken", Kind::Int, 4, 0, -100, 100, {'+', '7', keys::Enter}, "", 7, {}},
        NumberCase{
            "SignOnlyInFront", Kind::Int, 4, 0, -100, 100, {'5', '-', keys::Enter}, "", 5, {}},
        NumberCase{
            "ByteFieldTakesNoSign", Kind::Byte, 3, 0, 0, 128, {'-', '7', keys::Enter}, "", 7, {}},
        NumberCase{
            "ByteFieldTakesNoLetter", Kind::Byte, 3, 0, 0, 128, {'a', '7', keys::Enter}, "", 7, {}},
        NumberCase{"ClearOnFirstCharDigitFirst",
                   Kind::Byte,
                   3,
                   40,
                   1,
                   255,
                   {'7', keys::Enter},
                   "40",
                   7,
                   {},
                   keys::Enter,
                   true},
        NumberCase{"ClearOnFirstCharArrowFirst",
                   Kind::Byte,
                   3,
                   40,
                   1,
                   255,
                   {keys::Left, '7', keys::Enter},
                   "40",
                   47,
                   {},
                   keys::Enter,
                   true},
        NumberCase{"ClearOnFirstCharSignFirst",
                   Kind::Int,
                   4,
                   40,
                   -100,
                   100,
                   {'-', '5', keys::Enter},
                   "40",
                   -5,
                   {},
                   keys::Enter,
                   true}),
    testing::CaseName());

struct ErrorPlaceCase {
  const char* name;
  int fieldRow;
  int frameStyle;
  int errorRowSetting;
  int errorText;
  int errorBack;
  int expectedRow;
};

class ErrorPlace : public ::testing::TestWithParam<ErrorPlaceCase> {};

TEST_P(ErrorPlace, MessageOnTheErrorRowInTheErrorColoursWithABeep) {
  const ErrorPlaceCase& c = GetParam();
  TestHost host;
  FillBackground(1, 1, 80, 25);
  FieldInputSettings.ErrorRow = c.errorRowSetting;
  FieldInputSettings.ErrorTextColour = c.errorText;
  FieldInputSettings.ErrorBackColour = c.errorBack;
  ScreenAtEachKey probe(host.input);
  host.input.Text("200").Key(keys::Enter).Key(' ').Key(keys::Escape);
  std::uint8_t value = 0;
  ReadByteValue(25, c.fieldRow, 3, "CHANNEL ", c.frameStyle, value, 0, 128);
  EXPECT_EQ(value, 0);
  EXPECT_GE(host.ElapsedMs(), WarningBeepMs);

  // Keys: '2', '0', '0', Enter, then the key that closes the message.
  ASSERT_EQ(probe.screens.size(), 6u);
  const platform::ScreenModel& before = probe.screens[3];
  const platform::ScreenModel& during = probe.screens[4];
  EXPECT_EQ(during.RowText(c.expectedRow), CentredLine(RangeMessage("0", "128")));
  EXPECT_EQ(during.At(1, c.expectedRow).attribute, Attribute(c.errorText, c.errorBack));
  EXPECT_EQ(during.At(80, c.expectedRow).attribute, Attribute(c.errorText, c.errorBack));
  for (int row = 1; row <= 25; ++row) {
    if (row != c.expectedRow) {
      EXPECT_EQ(during.RowText(row), before.RowText(row)) << row;
    }
  }
  EXPECT_EQ(TestHost::Row(c.expectedRow), before.RowText(c.expectedRow));
  EXPECT_EQ(TestHost::AttributeAt(1, c.expectedRow), before.At(1, c.expectedRow).attribute);
}

INSTANTIATE_TEST_SUITE_P(
    Fields, ErrorPlace,
    ::testing::Values(ErrorPlaceCase{"BelowTheField", 22, 2, 0, 12, 0, 23},
                      ErrorPlaceCase{"AboveAFieldOnTheLastRow", 25, 0, 0, 12, 0, 24},
                      ErrorPlaceCase{"OnTheSetRow", 22, 2, 25, 15, 4, 25},
                      ErrorPlaceCase{"OnTheSetRowOverTheFieldItself", 25, 0, 25, 15, 4, 25}),
    testing::CaseName());

}  // namespace
}  // namespace vostrika::screenkit
