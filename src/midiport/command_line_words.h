// The program's own command-line words: TEST turns test mode on, a word with NM in it
// suppresses the closing notice. Words are the program parameters split at blanks
// (any character at or below the space).
#pragma once

#include <string>
#include <vector>

namespace vostrika::midiport {

// A word equal to "TEST" or "test" (whole word, exact case).
bool TestModeAsked(const std::vector<std::string>& parameters);
// A word containing the capitals "NM" anywhere (case-sensitive).
bool NoticeSuppressed(const std::vector<std::string>& parameters);

}  // namespace vostrika::midiport
