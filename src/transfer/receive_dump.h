// The menu command " Receive Dump ": the buffer is emptied, a request is picked and
// sent, and every byte the instrument sends is copied from the input ring into the
// buffer, with an acknowledge after each F7 and after a stretch of silence when the
// settings ask for it, until a key or a mouse button ends it; then the save dialog.
#pragma once

namespace vostrika::transfer {

void ReceiveDump();

}  // namespace vostrika::transfer
