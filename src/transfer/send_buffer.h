// The menu command " Send data in buffer ": the whole dump goes to the instrument byte
// by byte, exactly as stored, while "Processing..." changes colour every 100 bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

namespace vostrika::transfer {

void SendBuffer();

// Called after each byte sent, with its position within its segment (1..65000: every
// segment starts again at 1).
using ByteSent = std::function<void(std::uint8_t byte, std::size_t position)>;

// The dump in the buffer to the instrument, byte by byte in chain order, exactly as
// stored; the pause after each byte and the block delay after each F7 are the sender's.
void SendBufferBytes(const ByteSent& byteSent);

// Draws the colour of each recolouring, 0..4 (shown as 10 + the number). By default a
// generator seeded from the time of day at the start of every send; a test may put
// its own draw in place (an empty one restores the default).
using ColourDraw = std::function<int()>;
void SetColourDrawForTesting(ColourDraw draw);

}  // namespace vostrika::transfer
