// The about box: who made the program and how much memory is left, for five seconds
// or until a key.
#pragma once

namespace vostrika::shell {

void ShowAboutBox();

}  // namespace vostrika::shell
