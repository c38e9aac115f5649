/*
 * Moves through a pull-down menu one key at a time, without drawing it. OpeningState turns the
 * caller's numbers into a first state; HandleMenuKey then either changes that state or returns how
 * the menu ended. The state counts picks and items from 0, a MenuEnd from 1, with 0 for none.
 * `dropped` stays set while the bar passes a pick without items, so ShowsDropDown is what tells
 * whether a list is open.
 */
#include "screenkit/menu_keys.h"

#include <algorithm>
#include <string>

#include "platform/terminal/input.h"
#include "screenkit/list_box.h"

namespace vostrika::screenkit {

namespace keys = platform::keys;

namespace {

int ItemCount(const Menu& menu, int pick) {
  return static_cast<int>(menu.picks[static_cast<std::size_t>(pick)].items.size());
}

// The first text whose highlight letter is the key's, if any.
template <typename TextOf>
std::optional<int> FindByLetter(int key, std::size_t count, TextOf textOf) {
  for (std::size_t i = 0; i < count; ++i) {
    const std::string& text = textOf(i);
    // A text without a capital is never found here; there is no fallback to small letters or
    // digits as in the list box.
    if (IsLetterKey(key, text, FirstCapitalLetter(text))) return static_cast<int>(i);
  }
  return std::nullopt;
}

void MoveAlongBar(const Menu& menu, MenuState& state, int step) {
  const int pickCount = static_cast<int>(menu.picks.size());
  // Adding pickCount keeps the remainder from going negative: with 4 picks, a step left from 0
  // gives 3. The item returns to 0 because the new pick may have fewer items.
  state.current = (state.current + step + pickCount) % pickCount;
  state.item = 0;
}

// Needs at least one item, or the remainder would divide by zero; HandleMenuKey calls it only
// while a drop-down shows.
void MoveAlongDropDown(const Menu& menu, MenuState& state, int step) {
  const int itemCount = ItemCount(menu, state.current);
  state.item = (state.item + step + itemCount) % itemCount;
}

void OpenDropDown(MenuState& state) {
  state.dropped = true;
  state.item = 0;
}

// A pick without items is chosen at once. One with items takes two steps: the first accept opens
// the list, the next takes the highlighted item.
std::optional<MenuEnd> Accept(const Menu& menu, MenuState& state) {
  if (ItemCount(menu, state.current) == 0) return MenuEnd{state.current + 1, 0};
  if (ShowsDropDown(menu, state)) return MenuEnd{state.current + 1, state.item + 1};
  OpenDropDown(state);
  return std::nullopt;
}

// Items of an open drop-down are searched before the titles, so an item wins over a title with the
// same letter.
std::optional<MenuEnd> ChooseByLetter(const Menu& menu, MenuState& state, int key) {
  if (ShowsDropDown(menu, state)) {
    const std::vector<std::string>& items =
        menu.picks[static_cast<std::size_t>(state.current)].items;
    if (auto chosen = FindByLetter(key, items.size(),
                                   [&](std::size_t i) -> const std::string& { return items[i]; })) {
      return MenuEnd{state.current + 1, *chosen + 1};
    }
  }
  // A main pick's letter, also from an open drop-down whose items lack it.
  const auto chosen =
      FindByLetter(key, menu.picks.size(),
                   [&](std::size_t i) -> const std::string& { return menu.picks[i].title; });
  if (!chosen) return std::nullopt;
  state.current = *chosen;
  state.item = 0;
  if (ItemCount(menu, state.current) == 0) return MenuEnd{state.current + 1, 0};
  state.dropped = true;
  return std::nullopt;
}

}  // namespace

MenuState OpeningState(const Menu& menu, std::uint8_t mainPick, std::uint8_t subPick) {
  MenuState state;
  const int pickCount = static_cast<int>(menu.picks.size());
  // A main pick out of range falls back to the first one.
  state.current = mainPick >= 1 && mainPick <= pickCount ? mainPick - 1 : 0;
  state.dropped = subPick != 0;
  if (state.dropped && subPick <= ItemCount(menu, state.current)) state.item = subPick - 1;
  return state;
}

bool ShowsDropDown(const Menu& menu, const MenuState& state) {
  return state.dropped && ItemCount(menu, state.current) > 0;
}

std::optional<MenuEnd> HandleMenuKey(const Menu& menu, MenuState& state, int key) {
  switch (key) {
    case keys::Escape:
    case keys::RightButton:
      return MenuEnd{0, ShowsDropDown(menu, state) ? state.item + 1 : 0};
    case keys::Enter:
    case keys::LeftButton:
      return Accept(menu, state);
    case keys::Left:
    case keys::MouseLeft:
      MoveAlongBar(menu, state, -1);
      break;
    case keys::Right:
    case keys::MouseRight:
      MoveAlongBar(menu, state, 1);
      break;
    case keys::Up:
    case keys::MouseUp:
      if (ShowsDropDown(menu, state)) MoveAlongDropDown(menu, state, -1);
      break;
    case keys::Down:
    case keys::MouseDown:
      if (ShowsDropDown(menu, state)) {
        MoveAlongDropDown(menu, state, 1);
      } else if (ItemCount(menu, state.current) > 0) {
        OpenDropDown(state);
      }
      break;
    case keys::Home:
      state.item = 0;
      break;
    case keys::End:
      // Held at 0 for a pick without items, where the count less one would be -1.
      state.item = std::max(ItemCount(menu, state.current) - 1, 0);
      break;
    default:
      return ChooseByLetter(menu, state, key);
  }
  return std::nullopt;
}

}  // namespace vostrika::screenkit
