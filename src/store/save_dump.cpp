#include "store/save_dump.h"

#include "platform/dos/file_replacement.h"
#include "settings/settings.h"
#include "store/dump_buffer.h"
#include "text/strings.h"

namespace vostrika::store {

namespace {

using settings::Settings;

constexpr std::size_t SaveNameLength = 80;
constexpr std::size_t NameWithoutDotLength = 8;
constexpr std::string_view DefaultExtension = "MEX";

bool HasWildcard(std::string_view text) {
  return text.find_first_of("*?") != std::string_view::npos;
}

}  // namespace

std::string CompleteDumpFileName(std::string typed) {
  if (typed.empty()) typed = DefaultDumpFileName;
  if (HasWildcard(Settings.Extension)) Settings.Extension = DefaultExtension;
  if (typed.find('.') == std::string::npos) {
    typed = typed.substr(0, NameWithoutDotLength) + "." + Settings.Extension;
  }
  return text::Cut(std::move(typed), SaveNameLength);
}

platform::dosfs::NewFileOutcome WriteDumpFile(std::string_view path, std::string* error) {
  const std::vector<std::span<const std::uint8_t>> pieces = ChainPieces();
  return platform::dosfs::WriteNewFile(path, pieces, error);
}

}  // namespace vostrika::store
