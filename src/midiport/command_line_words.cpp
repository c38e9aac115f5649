#include "midiport/command_line_words.h"

#include <string_view>

namespace vostrika::midiport {

namespace {

constexpr bool IsBlank(char character) {
  return static_cast<unsigned char>(character) <= ' ';
}

// True when `test` holds for any blank-separated word of the parameters.
template <typename WordTest>
bool AnyWord(const std::vector<std::string>& parameters, WordTest test) {
  for (const std::string& parameter : parameters) {
    std::string_view rest = parameter;
    while (!rest.empty()) {
      std::size_t start = 0;
      while (start < rest.size() && IsBlank(rest[start])) ++start;
      std::size_t end = start;
      while (end < rest.size() && !IsBlank(rest[end])) ++end;
      if (end > start && test(rest.substr(start, end - start))) return true;
      rest.remove_prefix(end);
    }
  }
  return false;
}

}  // namespace

bool TestModeAsked(const std::vector<std::string>& parameters) {
  return AnyWord(parameters,
                 [](std::string_view word) { return word == "TEST" || word == "test"; });
}

bool NoticeSuppressed(const std::vector<std::string>& parameters) {
  return AnyWord(parameters,
                 [](std::string_view word) { return word.find("NM") != std::string_view::npos; });
}

}  // namespace vostrika::midiport
