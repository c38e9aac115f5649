// The pick list: its keys and results, where the box stands, scrolling past ten
// texts, the marks, and the screen under it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/terminal/input.h"
#include "platform/terminal/screen_model.h"
#include "screenkit/fast_write.h"
#include "screenkit/pick_list.h"
#include "support/case_name.h"
#include "support/screen_at_each_key.h"
#include "support/test_host.h"

namespace vostrika::screenkit {
namespace {

namespace keys = platform::keys;
using platform::Attribute;
using testing::ScreenAtEachKey;
using testing::TestHost;

constexpr char LeftMarker = 16;
constexpr char RightMarker = 17;
constexpr char Mark = static_cast<char>(251);

// Fifteen texts; their highlight letters: I, D, V (the first capital), D, E, F, ...
std::vector<std::string> Requests() {
  std::vector<std::string> texts = {"Initiate Pannel Dump", "Demo synth all voices",
                                    "demo one Voice", "Delta bank"};
  for (char letter = 'E'; texts.size() < 15; ++letter) {
    texts.push_back(std::string(1, letter) + " request " + std::to_string(texts.size() + 1));
  }
  return texts;
}

struct PickCase {
  const char* name;
  std::vector<int> keys;
  int lastKey;
  int index;
};

class PickKeys : public ::testing::TestWithParam<PickCase> {};

TEST_P(PickKeys, EndWithTheKeyAndTheHighlightedText) {
  const PickCase& c = GetParam();
  TestHost host;
  for (int key : c.keys) host.input.Key(key);
  const std::vector<std::string> texts = Requests();
  PickFromList(texts, 35, static_cast<int>(texts.size()));
  EXPECT_EQ(PickLastKey, c.lastKey);
  EXPECT_EQ(PickedIndex, c.index);
  EXPECT_TRUE(host.input.Exhausted()) << "the pick ended before its last key";
}

INSTANTIATE_TEST_SUITE_P(
    Keys, PickKeys,
    ::testing::Values(
        PickCase{"EnterPicksTheFirstText", {keys::Enter}, keys::Enter, 1},
        PickCase{"DownMoves", {keys::Down, keys::Down, keys::Enter}, keys::Enter, 3},
        PickCase{"UpStopsAtTheTop", {keys::Up, keys::Enter}, keys::Enter, 1},
        PickCase{"DownStopsAtTheBottom", {keys::End, keys::Down, keys::Enter}, keys::Enter, 15},
        PickCase{"HomeAfterEnd", {keys::End, keys::Home, keys::Enter}, keys::Enter, 1},
        PickCase{"PageDown", {keys::PageDown, keys::Enter}, keys::Enter, 11},
        PickCase{"PageDownStopsAtTheLast",
                 {keys::PageDown, keys::PageDown, keys::Enter},
                 keys::Enter,
                 15},
        PickCase{"PageUp", {keys::End, keys::PageUp, keys::Enter}, keys::Enter, 5},
        PickCase{"PageUpStopsAtTheFirst", {keys::Down, keys::PageUp, keys::Enter}, keys::Enter, 1},
        PickCase{"LetterMovesToTheNextTextWithIt", {'d', keys::Enter}, keys::Enter, 2},
        PickCase{"SameLetterAgainSkipsAnotherLetter", {'D', 'd', keys::Enter}, keys::Enter, 4},
        PickCase{"LetterGoesRound", {'D', 'D', 'D', keys::Enter}, keys::Enter, 2},
        PickCase{"FirstCapitalIsTheLetter", {'v', keys::Enter}, keys::Enter, 3},
        PickCase{"LetterPastTheTenShown", {'o', keys::Enter}, keys::Enter, 15},
        PickCase{"LetterNobodyHas", {keys::Down, 'z', keys::Enter}, keys::Enter, 2},
        PickCase{"LeftButtonPicks", {keys::Down, keys::LeftButton}, keys::LeftButton, 2},
        PickCase{"EscEndsWithTheHighlight", {keys::Down, keys::Escape}, keys::Escape, 2},
        PickCase{"RightButtonEnds", {keys::End, keys::RightButton}, keys::RightButton, 15},
        PickCase{"MarksDoNotChangeThePick",
                 {keys::Space, keys::Down, keys::Space, keys::Space, keys::Enter},
                 keys::Enter,
                 2}),
    testing::CaseName());

TEST(PickListBox, CentredFromRow7SevenColumnsWiderThanTheLongestText) {
  TestHost host;
  FillBackground(1, 1, platform::ScreenColumns, platform::ScreenRows);
  const platform::ScreenModel before = platform::Screen();
  const std::vector<std::string> texts = {"Initiate Pannel Dump", "Short", "Demo synth"};
  host.input.Key(keys::Down).Key(keys::Enter);
  ScreenAtEachKey seen(host.input);
  PickFromList(texts, 35, 3);

  ASSERT_EQ(seen.screens.size(), 2u);
  const platform::ScreenModel& shown = seen.screens[0];
  const int width = 20 + 7;
  const int left = (platform::ScreenColumns - width) / 2 + 1;
  const int right = left + width - 1;
  EXPECT_EQ(shown.At(left, 7).character, 218);
  EXPECT_EQ(shown.At(right, 7).character, 191);
  EXPECT_EQ(shown.At(left, 11).character, 192);
  EXPECT_EQ(shown.At(right, 11).character, 217);
  EXPECT_EQ(shown.At(left - 1, 7), before.At(left - 1, 7));
  EXPECT_EQ(shown.At(right + 1, 7), before.At(right + 1, 7));
  EXPECT_EQ(shown.RowText(12), before.RowText(12));
  // The highlighted text between 16 and 17 on the current background, its letter 11.
  EXPECT_EQ(shown.TextAt(left + 3, 8, 22), LeftMarker + texts[0] + RightMarker);
  EXPECT_EQ(shown.At(left + 3, 8).attribute, Attribute(14, 4));
  EXPECT_EQ(shown.At(left + 4, 8).attribute, Attribute(11, 4));
  EXPECT_EQ(shown.TextAt(left + 3, 9, 22), " Short" + std::string(15, ' ') + " ");
  EXPECT_EQ(shown.At(left + 4, 9).attribute, Attribute(11, 1));
  EXPECT_EQ(shown.At(left + 5, 9).attribute, Attribute(14, 1));
  // After Down the second text is the highlighted one.
  EXPECT_EQ(seen.screens[1].At(left + 3, 9).character, LeftMarker);
  EXPECT_EQ(seen.screens[1].At(left + 3, 8).character, ' ');

  EXPECT_EQ(platform::Screen(), before) << "the screen under the box is put back";
}

TEST(PickListBox, ShowsTenTextsAndScrollsToTheHighlight) {
  TestHost host;
  const std::vector<std::string> texts = Requests();
  host.input.Key(keys::End).Key(keys::Home).Key(keys::Enter);
  ScreenAtEachKey seen(host.input);
  PickFromList(texts, 35, static_cast<int>(texts.size()));
  ASSERT_EQ(seen.screens.size(), 3u);

  const int width = static_cast<int>(texts[1].size()) + 7;
  const int left = (platform::ScreenColumns - width) / 2 + 1;
  const auto shownText = [&](const platform::ScreenModel& screen, int line) {
    return screen.TextAt(left + 4, 7 + line, static_cast<int>(texts[1].size()));
  };
  const auto padded = [&](std::size_t index) {
    std::string text = texts[index];
    text.resize(texts[1].size(), ' ');
    return text;
  };
  struct View {
    const char* name;
    std::size_t firstShown;  // from 0
    bool moreAbove;
    bool moreBelow;
  };
  const View views[] = {{"at the start", 0, false, true},
                        {"after End", 5, true, false},
                        {"after Home", 0, false, true}};
  for (std::size_t v = 0; v < 3; ++v) {
    SCOPED_TRACE(views[v].name);
    const platform::ScreenModel& screen = seen.screens[v];
    for (int line = 1; line <= 10; ++line) {
      EXPECT_EQ(shownText(screen, line), padded(views[v].firstShown + std::size_t(line) - 1));
    }
    EXPECT_EQ(screen.At(left, 18).character, 192) << "ten lines, then the bottom frame";
    EXPECT_EQ(screen.At(left + width - 3, 7).character == 24, views[v].moreAbove);
    EXPECT_EQ(screen.At(left + width - 3, 18).character == 25, views[v].moreBelow);
  }
  EXPECT_EQ(seen.screens[1].At(left + 3, 17).character, LeftMarker) << "the last text";
}

TEST(PickListBox, SpaceMarksAndUnmarksWith251) {
  TestHost host;
  const std::vector<std::string> texts = {"Alpha", "Bravo"};
  host.input.Key(keys::Space).Key(keys::Down).Key(keys::Up).Key(keys::Space).Key(keys::Escape);
  ScreenAtEachKey seen(host.input);
  PickFromList(texts, 35, 2);
  ASSERT_EQ(seen.screens.size(), 5u);
  const int left = (platform::ScreenColumns - (5 + 7)) / 2 + 1;
  const int markColumn = left + 2;
  const char expected[] = {' ', Mark, Mark, Mark, ' '};
  for (std::size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(static_cast<char>(seen.screens[i].At(markColumn, 8).character), expected[i])
        << "before key " << i + 1;
    EXPECT_EQ(seen.screens[i].At(markColumn, 9).character, ' ');
  }
}

TEST(PickListBox, TextsAreCutToTheirCapacityAndTheCountLimitsTheList) {
  TestHost host;
  const std::vector<std::string> texts = {"Alphabet soup", "Bravo", "Charlie"};
  host.input.Key(keys::End).Key(keys::Enter);
  ScreenAtEachKey seen(host.input);
  PickFromList(texts, 5, 2);
  EXPECT_EQ(PickedIndex, 2);
  const int left = (platform::ScreenColumns - (5 + 7)) / 2 + 1;
  EXPECT_EQ(seen.screens[0].TextAt(left + 4, 8, 5), "Alpha");
  EXPECT_EQ(seen.screens[0].At(left + 5 + 6, 8).character, 179) << "box of 5 + 7 columns";
  EXPECT_EQ(seen.screens[0].At(left, 10).character, 192) << "two texts shown";
}

}  // namespace
}  // namespace vostrika::screenkit
