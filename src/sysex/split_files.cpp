#include "sysex/split_files.h"

#include <algorithm>
#include <optional>
#include <string_view>

#include "sysex/format_rules.h"

namespace vostrika::sysex {

namespace {

constexpr std::size_t FewestDigits = 3;
// Enough for any patch name a format stores, short enough for every file system.
constexpr std::size_t LongestName = 64;
constexpr std::string_view Extension = ".syx";
// Besides '/' and the control bytes, what FAT and other file systems refuse in a name.
constexpr std::string_view RefusedCharacters = "/\\:*?\"<>|";
constexpr char Replacement = '_';

// The name of the message's one named patch; none when it holds no such patch, or several.
std::optional<std::string> OnePatchName(const MessageCheck& check) {
  if (check.patches.size() != 1 || !check.patches.front().name) return std::nullopt;
  return check.patches.front().name;
}

std::string SafeName(std::string_view name) {
  std::string safe;
  for (const char character : name.substr(0, LongestName)) {
    const auto byte = static_cast<unsigned char>(character);
    const bool printable = byte >= 0x20 && byte < 0x7F;
    safe += printable && RefusedCharacters.find(character) == std::string_view::npos ? character
                                                                                     : Replacement;
  }
  safe.erase(safe.find_last_not_of(" .") + 1);
  safe.erase(0, safe.find_first_not_of(' '));
  return safe;
}

}  // namespace

std::vector<SplitFile> SplitFiles(std::span<const std::uint8_t> dump, const DumpCheck& checked) {
  const std::size_t count = checked.messages.size();
  const int width = static_cast<int>(std::max(FewestDigits, std::to_string(count).size()));
  std::vector<SplitFile> files;
  for (std::size_t i = 0; i < count; ++i) {
    std::string name = SlotDigits(static_cast<int>(i + 1), width);
    if (const std::optional<std::string> patchName = OnePatchName(checked.messages[i].check)) {
      const std::string safe = SafeName(*patchName);
      if (!safe.empty()) name += " " + safe;
    }
    const std::size_t start = i == 0 ? 0 : checked.messages[i].message.offset;
    const std::size_t end = i + 1 < count ? checked.messages[i + 1].message.offset : dump.size();
    files.push_back({name + std::string(Extension), dump.subspan(start, end - start)});
  }
  return files;
}

}  // namespace vostrika::sysex
