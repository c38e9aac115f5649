// Saving the dump in memory as a dump file of the data directory. A dump file is the
// dump's bytes in chain order, nothing before or after them.
#pragma once

#include <string>
#include <string_view>

#include "platform/dos/file_replacement.h"

namespace vostrika::store {

// Asks for a file name (Esc cancels), refuses names that exist already (also one that
// another program takes while the file is written), writes the file and makes its name
// the buffer label. An empty buffer is not saved.
void SaveDump();

// Writes the dump in chain order to a new file at `path`, whole or not at all; a file
// that stands under that name, or comes to while this one is written, stays as it is
// (NameTaken). The reason of a failure is in `error`.
platform::dosfs::NewFileOutcome WriteDumpFile(std::string_view path, std::string* error = nullptr);
// The same, replacing the file that stands under that name, whole or not at all.
bool ReplaceDumpFile(std::string_view path, std::string* error = nullptr);

}  // namespace vostrika::store
