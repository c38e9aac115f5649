// --list-ports: what the interface's MIDI side can be wired to on this machine, in the
// words --port= takes. A stack that is not there (no sound support, no sequencer, no
// JACK server running) is left out without a word.
#pragma once

#include <ostream>

namespace vostrika::platform {

void ListPorts(std::ostream& out);

}  // namespace vostrika::platform
