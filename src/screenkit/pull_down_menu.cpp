#include "screenkit/pull_down_menu.h"

#include <algorithm>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/dos/program_end.h"
#include "platform/terminal/input.h"
#include "platform/terminal/screen_model.h"
#include "screenkit/fast_write.h"
#include "screenkit/list_box.h"
#include "screenkit/palette.h"
#include "screenkit/window.h"

namespace vostrika::screenkit {

namespace keys = platform::keys;

namespace {

constexpr char MainPickMark = '\\';
constexpr std::string_view EndMarker = "\\\\";
constexpr int MinimumMainPicks = 2;
constexpr int MaximumMainPicks = 7;
constexpr int MaximumSubPicks = 10;

constexpr int BarTopRow = 1;
constexpr int BarTitleRow = 2;
constexpr int BarBottomRow = 3;
constexpr int FirstTitleColumn = 4;
constexpr int TitleGap = 2;
// The bar keeps as much room right of its last title as left of its first.
constexpr int LastTitleColumn = platform::ScreenColumns - (FirstTitleColumn - 1);
constexpr int DropDownTopRow = BarBottomRow + 1;
// Frame and marker on either side of the items.
constexpr int DropDownMargin = 4;

constexpr int RejectedDefinitionExitCode = 12;
constexpr int ComplaintRow = 24;

struct MainPick {
  std::string title;
  int column = FirstTitleColumn;  // where the title starts on the bar
  std::vector<std::string> items;
};

struct Menu {
  std::vector<MainPick> picks;
  std::string complaint;  // empty when the definition keeps every rule
};

std::string Numbered(std::string_view what, std::size_t number, std::string_view rest) {
  return std::string(what) + std::to_string(number) + std::string(rest);
}

Menu ReadDefinition(std::span<const std::string> definition) {
  Menu menu;
  if (definition.empty() || definition[0].empty() || definition[0][0] != MainPickMark ||
      definition[0] == EndMarker) {
    menu.complaint = "the first entry does not start a main pick";
    return menu;
  }
  const std::size_t entries =
      std::min(definition.size(), static_cast<std::size_t>(MenuDefinitionEntries));
  bool ended = false;
  for (std::size_t i = 0; i < entries && !ended; ++i) {
    const std::string& text = definition[i];
    if (text.size() > static_cast<std::size_t>(MenuTextLength)) {
      menu.complaint = Numbered("entry ", i + 1, " is longer than 30 characters");
      return menu;
    }
    if (text == EndMarker) {
      ended = true;
    } else if (!text.empty() && text[0] == MainPickMark) {
      if (menu.picks.size() == MaximumMainPicks) {
        menu.complaint = "more than 7 main picks";
        return menu;
      }
      menu.picks.push_back({text.substr(1), FirstTitleColumn, {}});
    } else {
      MainPick& pick = menu.picks.back();
      if (pick.items.size() == MaximumSubPicks) {
        menu.complaint = Numbered("main pick ", menu.picks.size(), " has more than 10 sub picks");
        return menu;
      }
      pick.items.push_back(text);
    }
  }
  if (!ended) {
    menu.complaint = "no end marker within the 60 entries";
    return menu;
  }
  if (menu.picks.size() < MinimumMainPicks) {
    menu.complaint = "fewer than 2 main picks";
    return menu;
  }
  int column = FirstTitleColumn;
  for (MainPick& pick : menu.picks) {
    pick.column = column;
    column += static_cast<int>(pick.title.size()) + TitleGap;
  }
  const MainPick& last = menu.picks.back();
  if (last.column + static_cast<int>(last.title.size()) - 1 > LastTitleColumn) {
    menu.complaint = "the bar does not fit in 80 columns";
  }
  return menu;
}

[[noreturn]] void Reject(const std::string& complaint) {
  WriteCentered(ComplaintRow, White, Red, " Menu rejected: " + complaint + " - press any key ");
  platform::ReadKey();
  platform::Halt(RejectedDefinitionExitCode);
}

void DrawBar(const Menu& menu, int current) {
  DrawBox(1, BarTopRow, platform::ScreenColumns, BarBottomRow, PickFrameColour, PickBackColour,
          SingleFrame);
  for (std::size_t k = 0; k < menu.picks.size(); ++k) {
    const MainPick& pick = menu.picks[k];
    WritePickText(pick.column, BarTitleRow, pick.title, static_cast<int>(k) == current,
                  FirstCapitalLetter(pick.title));
  }
}

// The drop-down hangs below its title, its items one column right of the title's
// start, moved left when it would pass the right edge of the screen.
void DrawDropDown(const MainPick& pick, int currentItem) {
  std::size_t longest = 0;
  for (const std::string& item : pick.items) longest = std::max(longest, item.size());
  const int width = static_cast<int>(longest) + DropDownMargin;
  const int column1 = std::min(pick.column - 1, platform::ScreenColumns - width + 1);
  const int column2 = column1 + width - 1;
  const int row2 = DropDownTopRow + static_cast<int>(pick.items.size()) + 1;
  DrawBox(column1, DropDownTopRow, column2, row2, PickFrameColour, PickBackColour, SingleFrame);
  for (std::size_t i = 0; i < pick.items.size(); ++i) {
    const std::string& item = pick.items[i];
    WritePickLine(column1 + 1, DropDownTopRow + 1 + static_cast<int>(i), item,
                  static_cast<int>(longest), static_cast<int>(i) == currentItem,
                  FirstCapitalLetter(item));
  }
  RecolourRegion(column2 + 1, DropDownTopRow + 1, column2 + 2, row2 + 1, DarkGrey, Black);
  RecolourRegion(column1 + 2, row2 + 1, column2, row2 + 1, DarkGrey, Black);
}

// The first text whose highlight letter is the key's, if any.
template <typename TextOf>
std::optional<int> FindByLetter(int key, std::size_t count, TextOf textOf) {
  for (std::size_t i = 0; i < count; ++i) {
    const std::string& text = textOf(i);
    if (IsLetterKey(key, text, FirstCapitalLetter(text))) return static_cast<int>(i);
  }
  return std::nullopt;
}

}  // namespace

void PullDownMenu(std::span<const std::string> definition, std::uint8_t& mainPick,
                  std::uint8_t& subPick) {
  const Menu menu = ReadDefinition(definition);
  if (!menu.complaint.empty()) Reject(menu.complaint);

  const int pickCount = static_cast<int>(menu.picks.size());
  int current = mainPick >= 1 && mainPick <= pickCount ? mainPick - 1 : 0;
  bool dropped = subPick != 0;
  int item = 0;
  if (dropped) {
    const int itemCount =
        static_cast<int>(menu.picks[static_cast<std::size_t>(current)].items.size());
    item = subPick <= itemCount ? subPick - 1 : 0;
  }

  const platform::ScreenModel under = platform::Screen();
  CursorOff();
  const auto finish = [&](int chosenMain, int chosenSub) {
    platform::Screen() = under;
    mainPick = static_cast<std::uint8_t>(chosenMain);
    subPick = static_cast<std::uint8_t>(chosenSub);
  };

  for (;;) {
    const MainPick& pick = menu.picks[static_cast<std::size_t>(current)];
    const int itemCount = static_cast<int>(pick.items.size());
    const bool showing = dropped && itemCount > 0;
    platform::Screen() = under;
    DrawBar(menu, current);
    if (showing) DrawDropDown(pick, item);

    const int key = platform::ReadKey();
    switch (key) {
      case keys::Escape:
      case keys::RightButton:
        finish(0, showing ? item + 1 : 0);
        return;
      case keys::Enter:
      case keys::LeftButton:
        if (itemCount == 0) {
          finish(current + 1, 0);
          return;
        }
        if (showing) {
          finish(current + 1, item + 1);
          return;
        }
        dropped = true;
        item = 0;
        break;
      case keys::Left:
      case keys::MouseLeft:
        current = (current + pickCount - 1) % pickCount;
        item = 0;
        break;
      case keys::Right:
      case keys::MouseRight:
        current = (current + 1) % pickCount;
        item = 0;
        break;
      case keys::Up:
      case keys::MouseUp:
        if (showing) item = (item + itemCount - 1) % itemCount;
        break;
      case keys::Down:
      case keys::MouseDown:
        // On the bar, Down drops the pull-down as Enter does.
        if (showing) {
          item = (item + 1) % itemCount;
        } else if (itemCount > 0) {
          dropped = true;
          item = 0;
        }
        break;
      case keys::Home:
        item = 0;
        break;
      case keys::End:
        item = std::max(itemCount - 1, 0);
        break;
      default: {
        if (showing) {
          if (auto chosen = FindByLetter(
                  key, pick.items.size(),
                  [&](std::size_t i) -> const std::string& { return pick.items[i]; })) {
            finish(current + 1, *chosen + 1);
            return;
          }
        }
        // A main pick's letter, also from an open drop-down whose items lack it.
        if (auto chosen = FindByLetter(
                key, menu.picks.size(),
                [&](std::size_t i) -> const std::string& { return menu.picks[i].title; })) {
          current = *chosen;
          item = 0;
          if (menu.picks[static_cast<std::size_t>(current)].items.empty()) {
            finish(current + 1, 0);
            return;
          }
          dropped = true;
        }
        break;
      }
    }
  }
}

}  // namespace vostrika::screenkit
