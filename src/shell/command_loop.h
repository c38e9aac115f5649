// The command loop: the menu, one command at a time, until File, Quit.
#pragma once

namespace vostrika::shell {

// Set by File, Quit; the loop ends after the command in which it was set.
extern bool QuitRequested;

// Runs the menu and its commands until QuitRequested is set.
void RunCommandLoop();
// Runs the command of MenuChoice as the user left the menu; after a Setup command the
// main screen is rebuilt and the parameter file written, whatever the dialog's outcome.
void DispatchCommand();

}  // namespace vostrika::shell
