/*
 * Reads a flat list of strings into main picks with their items. An entry starting with a
 * backslash opens a main pick, other entries join the latest one, and a double backslash ends the
 * list. The first broken rule stops the reading, so a menu with a complaint may be filled only in
 * part. Title columns are worked out last, for a list that was read without complaint.
 */
#include "screenkit/menu_definition.h"

#include <algorithm>
#include <string_view>

#include "platform/terminal/screen_model.h"
#include "screenkit/pull_down_menu.h"

namespace vostrika::screenkit {

namespace {

constexpr char MainPickMark = '\\';
constexpr std::string_view EndMarker = "\\\\";
constexpr std::size_t MinimumMainPicks = 2;
constexpr std::size_t MaximumMainPicks = 7;
constexpr std::size_t MaximumSubPicks = 10;

constexpr int FirstTitleColumn = 4;
constexpr int TitleGap = 2;
// With 80 columns this is 77, leaving three free on the right.
constexpr int LastTitleColumn = platform::ScreenColumns - (FirstTitleColumn - 1);

std::string Numbered(std::string_view what, std::size_t number, std::string_view rest) {
  return std::string(what) + std::to_string(number) + std::string(rest);
}

// The picks and items up to the end marker; the complaint when a rule is broken.
Menu ReadPicks(std::span<const std::string> definition) {
  Menu menu;
  // This check ensures that the first entry opens a pick, so the `back()` in the loop never meets
  // an empty list.
  if (definition.empty() || definition[0].empty() || definition[0][0] != MainPickMark ||
      definition[0] == EndMarker) {
    menu.complaint = "the first entry does not start a main pick";
    return menu;
  }
  const std::size_t entries =
      std::min(definition.size(), static_cast<std::size_t>(MenuDefinitionEntries));
  for (std::size_t i = 0; i < entries; ++i) {
    const std::string& text = definition[i];
    if (text.size() > static_cast<std::size_t>(MenuTextLength)) {
      menu.complaint = Numbered("entry ", i + 1, " is longer than 30 characters");
      return menu;
    }
    // Tested before the main pick mark, because the end marker starts with that mark too.
    if (text == EndMarker) {
      if (menu.picks.size() < MinimumMainPicks) menu.complaint = "fewer than 2 main picks";
      return menu;
    }
    if (!text.empty() && text[0] == MainPickMark) {
      if (menu.picks.size() == MaximumMainPicks) {
        menu.complaint = "more than 7 main picks";
        return menu;
      }
      menu.picks.push_back({text.substr(1), 0, {}});
    } else {
      MainPick& pick = menu.picks.back();
      if (pick.items.size() == MaximumSubPicks) {
        menu.complaint = Numbered("main pick ", menu.picks.size(), " has more than 10 sub picks");
        return menu;
      }
      // An empty entry also becomes an item and counts towards the ten.
      pick.items.push_back(text);
    }
  }
  menu.complaint = "no end marker within the 60 entries";
  return menu;
}

}  // namespace

Menu ReadDefinition(std::span<const std::string> definition) {
  Menu menu = ReadPicks(definition);
  if (!menu.complaint.empty()) return menu;
  int column = FirstTitleColumn;
  for (MainPick& pick : menu.picks) {
    // "File" and "Edit" as the first titles stand at columns 4 and 10.
    pick.column = column;
    column += static_cast<int>(pick.title.size()) + TitleGap;
  }
  const MainPick& last = menu.picks.back();
  if (last.column + static_cast<int>(last.title.size()) - 1 > LastTitleColumn) {
    menu.complaint = "the bar does not fit in 80 columns";
  }
  return menu;
}

}  // namespace vostrika::screenkit
