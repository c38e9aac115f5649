// The shell's main procedure: start-up, the command loop, and the end after File, Quit.
#pragma once

namespace vostrika::shell {

// Runs after the toolkit, the MIDI port and the console devices have started. Returns
// after File, Quit (the program then ends with exit code 0); with less than one segment of
// free memory it shows the message and halts with exit code 0.
void RunShell();

// The start-up steps up to the first menu: settings, memory check, primary segment, the
// screen, the about box, the parameter file and the menu.
void StartShell();

}  // namespace vostrika::shell
