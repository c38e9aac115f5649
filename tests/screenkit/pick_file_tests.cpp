// The file picker on real directories: what it lists and in which order, where the
// highlight starts, moving into a directory and back, the results, long names.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/terminal/input.h"
#include "platform/terminal/screen_model.h"
#include "screenkit/pick_file.h"
#include "support/case_name.h"
#include "support/screen_at_each_key.h"
#include "support/test_host.h"

namespace vostrika::screenkit {
namespace {

namespace fs = std::filesystem;
namespace keys = platform::keys;
using testing::ScreenAtEachKey;
using testing::TestHost;
using testing::WriteFile;

constexpr std::uint8_t TopLeft = 218;
constexpr std::uint8_t TopRight = 191;
constexpr std::uint8_t BottomLeft = 192;
constexpr std::uint8_t LeftMarker = 16;
constexpr std::uint8_t Rule = 196;

// Files of several cases, directories with and without files, and what is never
// listed: hidden names, a FIFO, names the mask does not take.
void MakeTree(const TestHost& host) {
  const fs::path& root = host.Directory();
  for (const char* name : {"b.mex", "A.MEX", "C.mex", "c.txt", ".hidden.mex", "Alpha/inner.mex",
                           ".git/config.mex", "texts/notes.txt", "texts/.x.mex"}) {
    WriteFile(root / name, "data");
  }
  fs::create_directories(root / "zeta");
  fs::create_directories(root / "beta");
  fs::create_directories(root / "empty");
  ASSERT_EQ(::mkfifo((root / "pipe.mex").c_str(), 0600), 0);
}

std::string Trimmed(std::string text, char blank = ' ') {
  while (!text.empty() && text.back() == blank) text.pop_back();
  return text;
}

// What a list box on the screen shows: its title, its lines and the highlighted one.
struct ShownList {
  std::string title;
  std::vector<std::string> texts;
  int highlighted = -1;
};

ShownList ReadList(const platform::ScreenModel& screen) {
  ShownList list;
  int left = 1;
  while (left < platform::ScreenColumns && screen.At(left, 7).character != TopLeft) ++left;
  int right = left + 1;
  while (right < platform::ScreenColumns && screen.At(right, 7).character != TopRight) ++right;
  const int textWidth = right - left + 1 - 7;
  for (int row = 8; row < platform::ScreenRows && screen.At(left, row).character != BottomLeft;
       ++row) {
    if (screen.At(left + 3, row).character == LeftMarker) {
      list.highlighted = static_cast<int>(list.texts.size());
    }
    list.texts.push_back(Trimmed(screen.TextAt(left + 4, row, textWidth)));
  }
  for (int column = left + 1; column < right; ++column) {
    const std::uint8_t character = screen.At(column, 7).character;
    if (character != Rule) list.title.push_back(static_cast<char>(character));
  }
  list.title = Trimmed(list.title.substr(list.title.find_first_not_of(' ')));
  return list;
}

std::string Under(const TestHost& host, const std::string& relative) {
  return (host.Directory() / relative).string();
}

TEST(PickFileListing, ParentThenDirectoriesThenMatchingFilesEachByName) {
  for (const int cancelKey : {keys::Escape, keys::RightButton}) {
    TestHost host;
    MakeTree(host);
    host.input.Key(cancelKey);
    ScreenAtEachKey seen(host.input);
    std::string path = "untouched";
    EXPECT_EQ(PickFile("*.MEX", path), PickCancelled);
    EXPECT_EQ(path, "untouched");

    ASSERT_EQ(seen.screens.size(), 1u);
    const ShownList list = ReadList(seen.screens[0]);
    EXPECT_EQ(list.texts, (std::vector<std::string>{"..", "Alpha/", "beta/", "empty/", "texts/",
                                                    "zeta/", "A.MEX", "b.mex", "C.mex"}));
    EXPECT_EQ(list.highlighted, 6) << "the highlight starts on the first file";
    EXPECT_EQ(list.title, Under(host, "*.MEX"));
  }
}

struct ChoiceCase {
  const char* name;
  const char* mask;  // "@" stands for the host's directory
  std::vector<int> keys;
  const char* chosen;  // under the host's directory
};

class PickFileChoice : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(PickFileChoice, ReturnsTheFullPath) {
  const ChoiceCase& c = GetParam();
  TestHost host;
  MakeTree(host);
  for (int key : c.keys) host.input.Key(key);
  std::string mask = c.mask;
  if (mask.front() == '@') mask = host.Directory().string() + mask.substr(1);
  std::string path;
  EXPECT_EQ(PickFile(mask, path), FileChosen);
  EXPECT_EQ(path, Under(host, c.chosen));
  EXPECT_TRUE(host.input.Exhausted());
}

INSTANTIATE_TEST_SUITE_P(
    Picks, PickFileChoice,
    ::testing::Values(
        ChoiceCase{"EnterOnTheFirstFile", "*.MEX", {keys::Enter}, "A.MEX"},
        ChoiceCase{"LeftButtonPicks", "*.mex", {keys::Down, keys::LeftButton}, "b.mex"},
        ChoiceCase{"EveryName", "*.*", {keys::End, keys::Enter}, "c.txt"},
        ChoiceCase{
            "DirectoryFoundWhateverItsCase", "ALPHA/*.MEX", {keys::Enter}, "Alpha/inner.mex"},
        ChoiceCase{"AbsoluteMask", "@/Alpha/*.mex", {keys::Enter}, "Alpha/inner.mex"},
        ChoiceCase{"DotsInTheMaskDirectory", "Alpha/../beta/../*.MEX", {keys::Enter}, "A.MEX"},
        ChoiceCase{
            "IntoADirectoryAndBack",
            "*.MEX",
            {keys::Home, keys::Down, keys::Enter, keys::Up, keys::Enter, keys::Down, keys::Enter},
            "b.mex"},
        ChoiceCase{"UpFromTheMaskDirectory",
                   "Alpha/*.MEX",
                   {keys::Home, keys::Enter, keys::Enter},
                   "A.MEX"}),
    testing::CaseName());

TEST(PickFileNavigation, EachDirectoryIsListedWithTheSameMask) {
  TestHost host;
  MakeTree(host);
  // Into Alpha, back up, into zeta (nothing but ".."), back up, then cancel.
  host.input.Key(keys::Home).Key(keys::Down).Key(keys::Enter);
  host.input.Key(keys::Up).Key(keys::Enter);
  host.input.Key('z').Key(keys::Enter);
  host.input.Key(keys::Enter);
  host.input.Key(keys::Escape);
  ScreenAtEachKey seen(host.input);
  std::string path;
  EXPECT_EQ(PickFile("*.mex", path), PickCancelled);
  ASSERT_EQ(seen.screens.size(), 9u);

  const ShownList inAlpha = ReadList(seen.screens[3]);
  EXPECT_EQ(inAlpha.title, Under(host, "Alpha/*.mex"));
  EXPECT_EQ(inAlpha.texts, (std::vector<std::string>{"..", "inner.mex"}));
  EXPECT_EQ(inAlpha.highlighted, 1);

  const ShownList backUp = ReadList(seen.screens[5]);
  EXPECT_EQ(backUp.title, Under(host, "*.mex"));
  EXPECT_EQ(backUp.texts.size(), 9u);
  EXPECT_EQ(backUp.highlighted, 6) << "back on the first file";

  const ShownList inZeta = ReadList(seen.screens[7]);
  EXPECT_EQ(inZeta.texts, (std::vector<std::string>{".."}));
  EXPECT_EQ(inZeta.title, Under(host, "zeta/*.mex"));
}

TEST(PickFileNothingToList, ShowsTheMessageTakesAKeyAndReturns3) {
  for (const char* mask : {"empty/*.MEX", "texts/*.MEX", "zeta/*.*"}) {
    SCOPED_TRACE(mask);
    TestHost host;
    MakeTree(host);
    const platform::ScreenModel before = platform::Screen();
    host.input.Key('x');
    ScreenAtEachKey seen(host.input);
    std::string path = "untouched";
    EXPECT_EQ(PickFile(mask, path), PickNothingListed);
    EXPECT_EQ(path, "untouched");
    ASSERT_EQ(seen.screens.size(), 1u);
    bool shown = false;
    for (int row = 1; row <= platform::ScreenRows; ++row) {
      shown = shown || seen.screens[0].RowText(row).find("No files found.... press any key") !=
                           std::string::npos;
    }
    EXPECT_TRUE(shown);
    EXPECT_EQ(platform::Screen(), before);
  }
}

TEST(PickFileUnreadable, DirectoryThatCannotBeListedReturns99WithoutAKey) {
  for (const char* mask : {"missing/*.MEX", "b.mex/*.MEX", "/no/such/place/*.*"}) {
    SCOPED_TRACE(mask);
    TestHost host;
    MakeTree(host);
    std::string path;
    EXPECT_EQ(PickFile(mask, path), PickUnreadableDirectory);
  }
}

TEST(PickFileLongNames, ShownShortenedAndReturnedWhole) {
  TestHost host;
  std::string deep;
  for (int level = 0; level < 6; ++level)
    deep += "a-directory-with-a-long-name-" + std::to_string(level) + "/";
  const std::string name = std::string(60, 'n') + "-end.mex";
  WriteFile(host.Directory() / deep / name, "data");
  host.input.Key(keys::Escape);
  host.input.Key(keys::Enter);
  ScreenAtEachKey seen(host.input);

  std::string path;
  EXPECT_EQ(PickFile(deep + "*.MEX", path), PickCancelled);
  ASSERT_EQ(seen.screens.size(), 1u);
  const ShownList list = ReadList(seen.screens[0]);
  ASSERT_EQ(list.texts.size(), 2u);
  const std::string& shown = list.texts[1];
  EXPECT_LE(shown.size(), 40u);
  EXPECT_EQ(shown.substr(0, 10), name.substr(0, 10));
  EXPECT_EQ(shown.substr(shown.size() - 8), "-end.mex") << "the end of the name stays visible";
  EXPECT_NE(shown.find('~'), std::string::npos);
  EXPECT_LE(list.title.size(), 74u);
  EXPECT_EQ(list.title.substr(list.title.size() - 12), "name-5/*.MEX");

  EXPECT_EQ(PickFile(deep + "*.MEX", path), FileChosen);
  EXPECT_EQ(path, Under(host, deep + name));
  EXPECT_GT(path.size(), 80u);
}

}  // namespace
}  // namespace vostrika::screenkit
