// Text and yes/no fields: editing keys, ClearOnFirstChar, the refused-character bell,
// where the box, prompt and field stand, and the cursor.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/terminal/input.h"
#include "platform/terminal/screen_model.h"
#include "screenkit/fast_write.h"
#include "screenkit/field_input.h"
#include "screenkit/palette.h"
#include "support/bell_counter.h"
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

void Script(TestHost& host, const std::vector<int>& keyCodes) {
  for (int key : keyCodes) host.input.Key(key);
}

// The colours the dialogs set before they ask.
void UseDialogStyle() {
  FieldInputSettings.BoxFrameColour = 3;
  FieldInputSettings.BoxBackColour = 1;
  FieldInputSettings.PromptBackColour = 1;
  FieldInputSettings.FieldTextColour = 15;
  FieldInputSettings.FieldBackColour = 4;
}

struct EditCase {
  const char* name;
  bool clearOnFirstChar;
  std::string initial;
  std::vector<int> keys;
  std::string expected;
  int lastKey;
};

class EditingKeys : public ::testing::TestWithParam<EditCase> {};

TEST_P(EditingKeys, LeaveTheExpectedTextAndLastKey) {
  const EditCase& c = GetParam();
  TestHost host;
  FieldInputSettings.ClearOnFirstChar = c.clearOnFirstChar;
  Script(host, c.keys);
  std::string text = c.initial;
  ReadText(10, 12, 8, " Name: ", 1, text);
  EXPECT_EQ(text, c.expected);
  EXPECT_EQ(LastKey, c.lastKey);
  EXPECT_TRUE(host.input.Exhausted());
  EXPECT_EQ(host.ElapsedMs(), 0) << "no key here is refused, so nothing beeps";
}

// The field is 8 characters long; the cursor starts after the text.
INSTANTIATE_TEST_SUITE_P(
    TextField, EditingKeys,
    ::testing::Values(
        EditCase{"EnterKeepsText", false, "abc", {keys::Enter}, "abc", keys::Enter},
        // The UTF-8 bytes of a directory named jörg.
        EditCase{"TextBeyondAsciiStaysEditable",
                 false,
                 "j\xC3\xB6rg",
                 {'s', keys::Enter},
                 "j\xC3\xB6rgs",
                 keys::Enter},
        EditCase{
            "LeftButtonAccepts", false, "abc", {'d', keys::LeftButton}, "abcd", keys::LeftButton},
        EditCase{"EscLeavesTextAsItWas",
                 false,
                 "abc",
                 {keys::Backspace, 'x', keys::Escape},
                 "abc",
                 keys::Escape},
        EditCase{"RightButtonLeavesTextAsItWas",
                 false,
                 "abc",
                 {keys::Home, keys::Delete, keys::RightButton},
                 "abc",
                 keys::RightButton},
        EditCase{
            "TypingAppendsAtTheEnd", false, "abc", {'d', 'e', keys::Enter}, "abcde", keys::Enter},
        EditCase{"BackspaceErasesBeforeTheCursor",
                 false,
                 "abcd",
                 {keys::Left, keys::Left, keys::Backspace, keys::Enter},
                 "acd",
                 keys::Enter},
        EditCase{"BackspaceAtTheStartDoesNothing",
                 false,
                 "abc",
                 {keys::Home, keys::Backspace, keys::Enter},
                 "abc",
                 keys::Enter},
        EditCase{"DelErasesUnderTheCursor",
                 false,
                 "abcd",
                 {keys::Home, keys::Right, keys::Delete, keys::Enter},
                 "acd",
                 keys::Enter},
        EditCase{"DelAtTheEndDoesNothing",
                 false,
                 "abc",
                 {keys::Delete, keys::Enter},
                 "abc",
                 keys::Enter},
        EditCase{"OverwriteIsTheStartMode",
                 false,
                 "abc",
                 {keys::Home, 'x', 'y', keys::Enter},
                 "xyc",
                 keys::Enter},
        EditCase{"LeftStopsAtTheStart",
                 false,
                 "ab",
                 {keys::Left, keys::Left, keys::Left, 'x', keys::Enter},
                 "xb",
                 keys::Enter},
        EditCase{"RightStopsAtTheEnd",
                 false,
                 "ab",
                 {keys::Home, keys::Right, keys::Right, keys::Right, 'x', keys::Enter},
                 "abx",
                 keys::Enter},
        EditCase{"EndAfterHome",
                 false,
                 "abc",
                 {keys::Home, keys::End, 'd', keys::Enter},
                 "abcd",
                 keys::Enter},
        EditCase{"InsInserts",
                 false,
                 "abc",
                 {keys::Home, keys::Insert, 'x', 'y', keys::Enter},
                 "xyabc",
                 keys::Enter},
        EditCase{"InsTwiceOverwritesAgain",
                 false,
                 "abc",
                 {keys::Home, keys::Insert, keys::Insert, 'x', keys::Enter},
                 "xbc",
                 keys::Enter},
        EditCase{"OtherKeysChangeNothing",
                 false,
                 "abc",
                 {keys::Up, keys::Down, keys::PageUp, keys::MouseLeft, keys::F1, keys::Enter},
                 "abc",
                 keys::Enter},
        EditCase{"BlankIsACharacter", false, "a", {' ', 'b', keys::Enter}, "a b", keys::Enter},
        EditCase{"LongerTextIsCutToTheField",
                 false,
                 "abcdefghijkl",
                 {keys::Enter},
                 "abcdefgh",
                 keys::Enter},
        EditCase{"CutTextEditsAtItsEnd",
                 false,
                 "abcdefghijkl",
                 {keys::Backspace, 'x', keys::Enter},
                 "abcdefgx",
                 keys::Enter},
        EditCase{"EscKeepsTheUncutText",
                 false,
                 "abcdefghijkl",
                 {keys::Escape},
                 "abcdefghijkl",
                 keys::Escape},
        EditCase{"ClearOnFirstCharReplacesTheText",
                 true,
                 "abc",
                 {'x', 'y', keys::Enter},
                 "xy",
                 keys::Enter},
        EditCase{"ClearOnFirstCharArrowFirstKeepsTheText",
                 true,
                 "abc",
                 {keys::Left, 'x', keys::Enter},
                 "abx",
                 keys::Enter},
        EditCase{"ClearOnFirstCharBackspaceFirstKeepsTheText",
                 true,
                 "abc",
                 {keys::Backspace, 'x', keys::Enter},
                 "abx",
                 keys::Enter},
        EditCase{"ClearOnFirstCharOnlyForTheFirstKey",
                 true,
                 "abc",
                 {keys::Home, keys::Insert, 'x', keys::Enter},
                 "xabc",
                 keys::Enter},
        EditCase{"ClearOnFirstCharThenEscLeavesTheText",
                 true,
                 "abc",
                 {'x', keys::Escape},
                 "abc",
                 keys::Escape}),
    testing::CaseName());

struct UpperTextCase {
  std::string initial;
  int fieldLength;
  std::vector<int> keys;
  std::string expected;
};

TEST(UpperTextField, UpperCasesTheTextAndTypedLetters) {
  const std::vector<UpperTextCase> cases = {
      {"dmp0000", 12, {'a', keys::Enter}, "DMP0000A"},
      {"dmp0000", 12, {keys::Escape}, "DMP0000"},
      {"abcdef", 3, {keys::Enter}, "ABC"},
      {"abcdef", 3, {keys::Escape}, "ABCDEF"},
      {"", 3, {'m', 'e', 'x', keys::Enter}, "MEX"},
      {"x", 6, {'1', '-', 'a', '.', 'z', keys::Enter}, "X1-A.Z"},
  };
  for (const UpperTextCase& c : cases) {
    SCOPED_TRACE(c.initial + " with " + std::to_string(c.keys.size()) + " keys");
    TestHost host;
    Script(host, c.keys);
    std::string text = c.initial;
    ReadUpperText(25, 22, c.fieldLength, " Adjust file extension: *.", 2, text);
    EXPECT_EQ(text, c.expected);
  }
}

struct RefusalCase {
  const char* what;
  std::string initial;
  std::vector<std::pair<int, int>> keys;  // key, the millisecond it is typed
  std::string expected;
  int bells;
};

// A key the field does not take leaves the text and rings the bell, without a wait; a
// run of them typed ahead rings it once, and the next key the field can use is taken.
TEST(RefusedCharacter, RingsOnceForARunAndNeverWaits) {
  // A 3-character text field.
  const std::vector<RefusalCase> cases = {
      {"taken", "ab", {{'c', 0}, {keys::Enter, 0}}, "abc", 0},
      {"the field is full", "abc", {{'d', 0}, {keys::Enter, 0}}, "abc", 1},
      {"a control character", "", {{'\t', 0}, {'a', 0}, {keys::Enter, 0}}, "a", 1},
      {"full in insert mode",
       "ab",
       {{keys::Insert, 0}, {keys::Home, 0}, {'x', 0}, {'y', 0}, {keys::Enter, 0}},
       "xab",
       1},
      {"a run typed ahead",
       "",
       {{'a', 0}, {'b', 0}, {'c', 0}, {'d', 0}, {'e', 0}, {'f', 0}, {keys::Enter, 0}},
       "abc",
       1},
      {"two runs with a taken key between",
       "abc",
       {{'d', 0}, {keys::Backspace, 0}, {'e', 0}, {'f', 0}, {'g', 0}, {keys::Enter, 0}},
       "abe",
       2},
      {"two refusals typed apart", "abc", {{'d', 0}, {'e', 500}, {keys::Enter, 600}}, "abc", 2},
  };
  for (const RefusalCase& c : cases) {
    SCOPED_TRACE(c.what);
    TestHost host;
    testing::BellCounter bells;
    for (const auto& [key, atMs] : c.keys) host.input.Key(key, platform::Milliseconds(atMs));
    std::string text = c.initial;
    ReadText(10, 12, 3, " Name: ", 1, text);
    EXPECT_EQ(text, c.expected);
    EXPECT_EQ(bells.bells, c.bells);
    EXPECT_EQ(host.ElapsedMs(), c.keys.back().second) << "only the keys' own times passed";
  }
}

struct ScrollCase {
  const char* what;
  std::string initial;
  std::vector<int> keys;  // Enter follows
  std::string shown;      // the 8 columns before the Enter
  int cursorOffset;       // the cursor's column in the field, from 0
  std::string expected;
};

// A text longer than its field (8 columns here, up to 20 characters) scrolls within
// it: the cursor always in view, the view moved only as far as it must.
TEST(ScrollingText, KeepsTheCursorInViewAndTheTextWhole) {
  const std::string pad(1, Pad);
  const std::vector<ScrollCase> cases = {
      {"opens at the end", "abcdefghijkl", {}, "fghijkl" + pad, 7, "abcdefghijkl"},
      {"Home shows the start", "abcdefghijkl", {keys::Home}, "abcdefgh", 0, "abcdefghijkl"},
      {"Left moves in view before it scrolls",
       "abcdefghijkl",
       {keys::Left, keys::Left, keys::Left},
       "fghijkl" + pad,
       4,
       "abcdefghijkl"},
      {"Right past the view scrolls by one",
       "abcdefghijkl",
       {keys::Home, keys::Right, keys::Right, keys::Right, keys::Right, keys::Right, keys::Right,
        keys::Right, keys::Right},
       "bcdefghi",
       7,
       "abcdefghijkl"},
      {"Backspace at the end brings the start back",
       "abcdefghij",
       {keys::Backspace, keys::Backspace, keys::Backspace},
       "abcdefg" + pad,
       7,
       "abcdefg"},
      {"typing goes on to the capacity",
       "abcdefghijklmnopqr",
       {'s', 't', 'u', 'v'},
       "nopqrst",  // 20 characters: u and v are refused; the cursor on the last cell
       7,
       "abcdefghijklmnopqrst"},
      {"a short text does not scroll", "abc", {keys::End}, "abc" + std::string(5, Pad), 3, "abc"},
  };
  for (const ScrollCase& c : cases) {
    SCOPED_TRACE(c.what);
    TestHost host;
    ScreenAtEachKey probe(host.input);
    Script(host, c.keys);
    host.input.Key(keys::Enter);
    std::string text = c.initial;
    ReadScrollingText(10, 12, 8, 20, " Dir: ", 0, text);
    EXPECT_EQ(text, c.expected);
    const platform::ScreenModel& before = probe.screens.back();
    const int fieldColumn = 10 + 6;
    EXPECT_EQ(before.TextAt(fieldColumn, 12, 8).substr(0, c.shown.size()), c.shown);
    EXPECT_EQ(before.cursorColumn - fieldColumn, c.cursorOffset);
  }
}

struct LayoutCase {
  const char* name;
  int column;
  int row;
  int fieldLength;
  std::string prompt;
  int frameStyle;
  std::string initial;
  int boxLeft;  // 0: no box
  int promptColumn;
  int fieldColumn;
  std::string shown;
};

class FieldLayout : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(FieldLayout, PlacesBoxPromptFieldAndCursor) {
  const LayoutCase& c = GetParam();
  TestHost host;
  UseDialogStyle();
  FillBackground(1, 1, 80, 25);
  platform::Screen().cursorShape = platform::CursorShape::Hidden;
  ScreenAtEachKey probe(host.input);
  host.input.Key(keys::Enter);
  std::string text = c.initial;
  ReadUpperText(c.column, c.row, c.fieldLength, c.prompt, c.frameStyle, text);

  const int promptLength = static_cast<int>(c.prompt.size());
  EXPECT_EQ(TestHost::Text(c.promptColumn, c.row, promptLength), c.prompt);
  EXPECT_EQ(TestHost::AttributeAt(c.promptColumn, c.row), Attribute(15, 1));
  EXPECT_EQ(TestHost::AttributeAt(c.promptColumn + promptLength - 1, c.row), Attribute(15, 1));
  EXPECT_EQ(c.fieldColumn, c.promptColumn + promptLength);
  EXPECT_EQ(TestHost::Text(c.fieldColumn, c.row, c.fieldLength), c.shown);
  EXPECT_EQ(TestHost::AttributeAt(c.fieldColumn, c.row), Attribute(15, 4));
  EXPECT_EQ(TestHost::AttributeAt(c.fieldColumn + c.fieldLength - 1, c.row), Attribute(15, 4));

  const std::string background(1, static_cast<char>(BackgroundCharacter));
  if (c.boxLeft != 0) {
    const int width = promptLength + c.fieldLength + 1;
    const int boxRight = c.boxLeft + width;
    const auto line = [width](char left, char right) {
      return left + std::string(static_cast<std::size_t>(width - 1), '\xCD') + right;
    };
    EXPECT_EQ(TestHost::Text(c.boxLeft, c.row - 1, width + 1), line('\xC9', '\xBB'));
    EXPECT_EQ(TestHost::Text(c.boxLeft, c.row + 1, width + 1), line('\xC8', '\xBC'));
    EXPECT_EQ(TestHost::Text(c.boxLeft, c.row, 1), "\xBA");
    EXPECT_EQ(TestHost::Text(boxRight, c.row, 1), "\xBA");
    EXPECT_EQ(TestHost::AttributeAt(c.boxLeft, c.row - 1), Attribute(3, 1));
    EXPECT_EQ(TestHost::AttributeAt(boxRight, c.row + 1), Attribute(3, 1));
    for (int row = c.row - 1; row <= c.row + 1; ++row) {
      if (c.boxLeft > 1) {
        EXPECT_EQ(TestHost::Text(c.boxLeft - 1, row, 1), background);
      }
      if (boxRight < 80) {
        EXPECT_EQ(TestHost::Text(boxRight + 1, row, 1), background);
      }
    }
  } else {
    EXPECT_EQ(TestHost::Row(c.row - 1), std::string(80, static_cast<char>(BackgroundCharacter)));
    EXPECT_EQ(TestHost::Text(c.promptColumn - 1, c.row, 1), background);
  }

  ASSERT_EQ(probe.screens.size(), 1u);
  const platform::ScreenModel& editing = probe.screens.front();
  EXPECT_EQ(editing.cursorShape, platform::CursorShape::Underline);
  EXPECT_EQ(editing.cursorRow, c.row);
  EXPECT_EQ(editing.cursorColumn, c.fieldColumn + static_cast<int>(c.initial.size()));
  EXPECT_EQ(platform::Screen().cursorShape, platform::CursorShape::Hidden);
}

INSTANTIATE_TEST_SUITE_P(
    Fields, FieldLayout,
    ::testing::Values(LayoutCase{"DumpFileNamePrompt", 23, 22, 12, " Dump Data In File: ", 2,
                                 "dmp0000", 23, 24, 44, "DMP0000" + std::string(5, Pad)},
                      LayoutCase{"BoxPastColumn80MovesLeft", 60, 10, 15, " Patch: ", 2, "ab", 56,
                                 57, 65, "AB" + std::string(13, Pad)},
                      LayoutCase{"NoFrameNoBox", 25, 25, 3, "CHANNEL ", 0, "", 0, 25, 33,
                                 std::string(3, Pad)},
                      LayoutCase{"UnframedFieldPastColumn80MovesLeft", 75, 25, 3, "VALUE ", 0, "x",
                                 0, 72, 78, "X" + std::string(2, Pad)}),
    testing::CaseName());

TEST(FieldCursor, IsLeftAsTheCallerHadIt) {
  for (const platform::CursorShape shape :
       {platform::CursorShape::Hidden, platform::CursorShape::Underline}) {
    TestHost host;
    platform::ScreenModel& screen = platform::Screen();
    screen.cursorShape = shape;
    screen.cursorColumn = 7;
    screen.cursorRow = 3;
    host.input.Key('x').Key(keys::Enter);
    std::string text;
    ReadText(10, 12, 8, " Name: ", 2, text);
    bool flag = false;
    host.input.Key(keys::Escape);
    ReadYesNo(10, 12, " Sure? ", 2, flag);
    EXPECT_EQ(screen.cursorShape, shape);
    EXPECT_EQ(screen.cursorColumn, 7);
    EXPECT_EQ(screen.cursorRow, 3);
  }
}

struct YesNoCase {
  bool initial;
  std::vector<int> keys;
  bool expected;
  int lastKey;
  bool refused;
};

TEST(YesNoField, ShowsTheFlagAndEndsOnYOrN) {
  const std::string prompt = " Use time out to send acknowledge? (if your not sure answer -N-) : ";
  const int fieldColumn = 5 + 1 + static_cast<int>(prompt.size());
  const std::vector<YesNoCase> cases = {
      {false, {'y'}, true, 'y', false},
      {false, {'Y'}, true, 'Y', false},
      {true, {'n'}, false, 'n', false},
      {true, {'N'}, false, 'N', false},
      {true, {keys::Enter}, true, keys::Enter, false},
      {false, {keys::LeftButton}, false, keys::LeftButton, false},
      {true, {keys::Escape}, true, keys::Escape, false},
      {false, {keys::RightButton}, false, keys::RightButton, false},
      {false, {'x', keys::Home, 'y'}, true, 'y', true},
  };
  for (const YesNoCase& c : cases) {
    SCOPED_TRACE(std::string(c.initial ? "Y" : "N") + " then key " + std::to_string(c.keys[0]));
    TestHost host;
    UseDialogStyle();
    ScreenAtEachKey probe(host.input);
    testing::BellCounter bells;
    Script(host, c.keys);
    bool flag = c.initial;
    ReadYesNo(5, 22, prompt, 2, flag);
    EXPECT_EQ(flag, c.expected);
    EXPECT_EQ(LastKey, c.lastKey);
    EXPECT_TRUE(host.input.Exhausted());
    EXPECT_EQ(bells.bells > 0, c.refused);
    EXPECT_EQ(host.ElapsedMs(), 0);
    ASSERT_FALSE(probe.screens.empty());
    EXPECT_EQ(probe.screens.front().TextAt(fieldColumn, 22, 1), c.initial ? "Y" : "N");
    EXPECT_EQ(TestHost::Text(fieldColumn, 22, 1), c.expected ? "Y" : "N");
    EXPECT_EQ(TestHost::AttributeAt(fieldColumn, 22), Attribute(15, 4));
  }
}

}  // namespace
}  // namespace vostrika::screenkit
