// The pick list: a framed list centred from row 7, ten texts at a time.
#pragma once

#include <span>
#include <string>

namespace vostrika::screenkit {

// The key that ended the last pick (27 = Esc) and the text highlighted then (from 1).
extern int PickLastKey;
extern int PickedIndex;

void PickFromList(std::span<const std::string> texts, int capacity, int count);

}  // namespace vostrika::screenkit
