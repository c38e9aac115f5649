// The menu command " Send data in buffer ": the whole dump goes to the instrument byte
// by byte, exactly as stored, while "Processing..." changes colour every 100 bytes.
#pragma once

#include <functional>

namespace vostrika::transfer {

void SendBuffer();

// Draws the colour of each recolouring, 0..4 (shown as 10 + the number). By default a
// generator seeded from the time of day at the start of every send; a test may put
// its own draw in place (an empty one restores the default).
using ColourDraw = std::function<int()>;
void SetColourDrawForTesting(ColourDraw draw);

}  // namespace vostrika::transfer
