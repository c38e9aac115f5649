// File-name helpers of the toolkit, on the dosfs layer (names found case-insensitively).
#pragma once

#include <string>
#include <string_view>

namespace vostrika::screenkit {

// True when a directory search for the path with every attribute finds an entry.
bool FileExists(std::string_view path);
// The name without directory and extension.
std::string FileNamePart(std::string_view path);
// The extension without its dot, at most 3 characters; empty when there is none.
std::string FileExtPart(std::string_view path);

}  // namespace vostrika::screenkit
