// The program parameters (the DOS command line): the words after the program name.
#pragma once

#include <string>
#include <vector>

namespace vostrika::platform {

void SetProgramParameters(std::vector<std::string> words);
const std::vector<std::string>& ProgramParameters();

}  // namespace vostrika::platform
