// Erasing dump files: the user picks one file after another, each erased at once,
// until Esc.
#pragma once

namespace vostrika::store {

void DeleteDumps();

}  // namespace vostrika::store
