// The screen model as lines of plain text, for the terminal's normal screen after
// full-screen mode has ended (the closing notice stays readable there).
#pragma once

#include <string>

#include "platform/terminal/cp437.h"
#include "platform/terminal/screen_model.h"

namespace vostrika::platform {

// The rows from the first to the last that holds a visible character, each with
// its trailing blanks cut and ending in a newline; empty for a blank screen.
std::string ScreenAsText(const ScreenModel& screen, GlyphSet glyphs);

}  // namespace vostrika::platform
