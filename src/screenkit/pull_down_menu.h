// The pull-down menu. A definition is a list of up to 60 texts of at most 30
// characters: "\Title" starts a main pick, the texts after it are its sub picks, and
// "\\" ends the definition (2 to 7 main picks, at most 10 sub picks each). A pick's
// hot key is its first capital letter.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace vostrika::screenkit {

inline constexpr int MenuDefinitionEntries = 60;
inline constexpr int MenuTextLength = 30;

// Runs the menu. In: where it opens (main pick 0 counts as 1; sub pick 0 shows only
// the bar). Out: what was chosen; main pick 0 after Esc or the right button. A
// definition that breaks the rules writes the complaint and halts with exit code 12.
void PullDownMenu(std::span<const std::string> definition, std::uint8_t& mainPick,
                  std::uint8_t& subPick);

}  // namespace vostrika::screenkit
