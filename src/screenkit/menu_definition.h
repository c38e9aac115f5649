// A pull-down menu's definition read into its main picks and their items, with each
// title's place on the bar, or the rule it breaks.
#pragma once

#include <span>
#include <string>
#include <vector>

namespace vostrika::screenkit {

struct MainPick {
  std::string title;
  int column = 0;  // where the title starts on the bar
  std::vector<std::string> items;
};

struct Menu {
  std::vector<MainPick> picks;
  std::string complaint;  // empty when the definition keeps every rule
};

// The titles stand on the bar from column 4, two columns apart; the bar keeps as much
// room right of its last title as left of its first.
Menu ReadDefinition(std::span<const std::string> definition);

}  // namespace vostrika::screenkit
