// Saving the dump in memory as a dump file of the data directory. A dump file is the
// dump's bytes in chain order, nothing before or after them.
#pragma once

#include <string>
#include <string_view>

namespace vostrika::store {

// Asks for a file name (Esc cancels), refuses names that exist already, writes the
// file and makes its name the buffer label. An empty buffer is not saved.
void SaveDump();

// Writes the dump in chain order to the file at `path`, replacing it whole or not at
// all; the reason of a failure is in `error`.
bool WriteDumpFile(std::string_view path, std::string* error = nullptr);

}  // namespace vostrika::store
