// The toolkit's keyboard unit: the beep, the flush and the timed wait.
#pragma once

namespace vostrika::screenkit {

// 800 Hz for 150 ms, then 600 Hz for 100 ms.
void Beep();
// Discards all pending keystrokes.
void FlushKeyboard();
// Waits in steps of 100 ms, (milliseconds div 100) - 1 steps; a key pressed meanwhile
// is read, discarded, and ends the wait.
void WaitOrKey(int milliseconds);

}  // namespace vostrika::screenkit
