// --list-requests: the entries of vostrika.drq, numbered as the Receive Dump pick list
// numbers them (1 is "Initiate Pannel Dump"), so that a script can name one by number.
#pragma once

#include <ostream>

namespace vostrika::commands {

// Writes "NUMBER<TAB>NAME" lines on `out`. A missing or unreadable file is told on
// `err` in the words the screen uses, and gives UnusableExitCode.
int ListRequests(std::ostream& out, std::ostream& err);

}  // namespace vostrika::commands
