// The port's shutdown: the program's end-of-program action, registered by StartMidiPort.
#pragma once

namespace vostrika::midiport {

// Hands the end-of-program chain back, takes the input interrupt out (mask, vector)
// and the ring back, resets the interface, clears the screen and, unless a command-line
// word suppresses it, shows the notice and waits for Enter. When the program is ending
// on a termination signal the notice is written without the wait; when it runs
// unattended there is no screen to clear.
void StopMidiPort();

}  // namespace vostrika::midiport
