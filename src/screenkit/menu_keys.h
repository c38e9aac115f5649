// How the pull-down menu answers its keys: where it stands between two keys (the current
// main pick, whether its drop-down is open, the current item) and one handler that
// moves it or ends the menu with a choice.
#pragma once

#include <cstdint>
#include <optional>

#include "screenkit/menu_definition.h"

namespace vostrika::screenkit {

struct MenuState {
  int current = 0;       // main pick, from 0
  bool dropped = false;  // the drop-down is open (shown when the pick has items)
  int item = 0;          // the current item of the drop-down, from 0
};

struct MenuEnd {
  int mainPick = 0;  // from 1; 0 after Esc or the right button
  int subPick = 0;   // from 1; 0 when no item was current
};

// Main pick 0, or one past the picks, opens on the first; sub pick 0 shows the bar
// alone, and one past the pick's items opens the drop-down on its first item.
MenuState OpeningState(const Menu& menu, std::uint8_t mainPick, std::uint8_t subPick);

// Whether the current pick's drop-down is on the screen.
bool ShowsDropDown(const Menu& menu, const MenuState& state);

// Left and Right move along the bar (round), Up and Down along the drop-down (round;
// Down on the bar opens it), Home and End to its first and last item; Enter opens the
// drop-down or takes the current pick or item, Esc leaves. A letter takes the item
// whose highlight letter it is, else moves to the main pick whose letter it is and
// takes it at once when it has no items. The mouse moves and buttons act as the keys.
std::optional<MenuEnd> HandleMenuKey(const Menu& menu, MenuState& state, int key);

}  // namespace vostrika::screenkit
