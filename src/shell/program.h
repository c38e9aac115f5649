// The whole program, from the start of the port to the end-of-program actions.
#pragma once

#include <string>
#include <vector>

namespace vostrika::shell {

// Sets the program parameters (the command-line words, options left out), starts the
// MIDI port, the display probe and the mouse, then runs the shell. Whatever halts the
// program on the way (the low-memory stop, a send failure, a rejected menu, a
// termination signal) ends it there with its exit code. The end-of-program actions run
// once, then the code is returned. Any other failure also runs them, then goes on up.
int RunProgram(std::vector<std::string> words);

}  // namespace vostrika::shell
