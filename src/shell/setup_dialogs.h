// The Setup menu's dialogs on rows 21..25. Each changes the Settings in memory only; the
// command loop rebuilds the menu and writes the parameter file after every one of them.
#pragma once

namespace vostrika::shell {

// The dump directory, upper case with a trailing '/', asked again while it names a
// directory that does not exist; empty means the current directory.
void EditDataDirectory();
// The dump file extension, up to three characters, upper case.
void EditExtension();
// The pause after each F7 sent, 1..255 ms.
void EditBlockDelay();
// The acknowledge command (two-digit hex words), then whether a time-out also sends it
// and after how many idle polls.
void EditAcknowledge();

}  // namespace vostrika::shell
