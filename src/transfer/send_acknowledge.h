// The acknowledge command of the settings, sent to the instrument after each block
// received and after a stretch of silence.
#pragma once

namespace vostrika::transfer {

// Sends each blank-separated word of AckCommand as a hex byte; nothing when it is empty.
void SendAcknowledge();

}  // namespace vostrika::transfer
