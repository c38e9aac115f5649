#include "platform/dos/program_parameters.h"

namespace vostrika::platform {

namespace {
std::vector<std::string>& Words() {
  static std::vector<std::string> words;
  return words;
}
}  // namespace

void SetProgramParameters(std::vector<std::string> words) {
  Words() = std::move(words);
}
const std::vector<std::string>& ProgramParameters() {
  return Words();
}

}  // namespace vostrika::platform
