// The file picker: the subdirectories and the matching files of the mask's directory.
#pragma once

#include <string>
#include <string_view>

namespace vostrika::screenkit {

enum PickFileResult : int {
  FileChosen = 0,
  PickCancelled = 1,
  PickNoMemory = 2,
  PickNothingListed = 3,
  PickUnreadableDirectory = 99,
};

// `path` becomes the full path of the chosen file. Returns a PickFileResult.
int PickFile(std::string_view mask, std::string& path);

}  // namespace vostrika::screenkit
