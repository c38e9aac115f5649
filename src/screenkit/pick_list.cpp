#include "screenkit/pick_list.h"

#include <algorithm>

#include "platform/terminal/input.h"
#include "screenkit/list_box.h"

namespace vostrika::screenkit {

int PickLastKey = 0;
int PickedIndex = 0;

void PickFromList(std::span<const std::string> texts, int capacity, int count) {
  const auto shownCount =
      static_cast<std::size_t>(std::clamp(count, 0, static_cast<int>(texts.size())));
  if (shownCount == 0) {
    // Nothing to pick from: the pick ends as if the user had left it.
    PickLastKey = platform::keys::Escape;
    PickedIndex = 0;
    return;
  }
  ListBox box;
  box.marking = true;
  // Each text holds at most `capacity` characters; none given, the texts stand whole.
  const std::size_t width = capacity > 0 ? static_cast<std::size_t>(capacity) : std::string::npos;
  for (std::size_t i = 0; i < shownCount; ++i) box.texts.push_back(texts[i].substr(0, width));

  const ListBoxEnd end = RunListBox(box);
  PickLastKey = end.key;
  PickedIndex = end.highlighted + 1;
}

}  // namespace vostrika::screenkit
