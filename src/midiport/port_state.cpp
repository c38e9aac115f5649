#include "midiport/port_state.h"

#include "midiport/input_ring.h"
#include "midiport/send_midi_byte.h"

namespace vostrika::midiport {

bool TestMode = false;
bool Unattended = false;
SavedPortStateRecord SavedPortState;

void ResetMidiPortForTesting() {
  TestMode = false;
  Unattended = false;
  SavedPortState = {};
  ResetInputRingForTesting();
  InsideExclusive = false;
}

}  // namespace vostrika::midiport
