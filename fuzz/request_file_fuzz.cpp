// Random request files, read block by block in random block sizes. Both readings of
// the file (the list of names and the lookup of a picked entry) must agree with the
// file's entry lines: the list names the first 99 of them and says when there are
// more, never holding more than its 100 slots; a picked entry is found again whole.
//
// Input: byte 0 picks the block size, byte 1 the entry picked, the rest is the file.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "transfer/request_file.h"

namespace {

using namespace vostrika::transfer;

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "request file invariant broken: %s\n", what);
  std::abort();
}

BlockSource Source(const std::string& text, std::size_t blockSize) {
  auto position = std::make_shared<std::size_t>(0);
  return [&text, blockSize, position](std::span<std::uint8_t> block) -> std::optional<std::size_t> {
    const std::size_t count = std::min({blockSize, block.size(), text.size() - *position});
    std::memcpy(block.data(), text.data() + *position, count);
    *position += count;
    return count;
  };
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const std::size_t blockSize = 1 + data[0] % 64;
  const std::uint8_t pick = data[1];
  const std::string text(reinterpret_cast<const char*>(data + 2), size - 2);

  const std::optional<RequestListRecord> list = BuildRequestList(Source(text, blockSize));
  if (!list) Fail("a readable file gave no list");
  if (list->count < 1 || list->count > RequestListSlots) Fail("list size");
  if (list->slots[0] != PanelDumpEntry) Fail("first entry");

  // Every entry line of the file, read in one go.
  std::vector<std::string> lines;
  const bool read =
      ForEachEntryLine(Source(text, 4096), [&lines](int number, std::string_view line) {
        if (number != static_cast<int>(lines.size()) + 1) Fail("entries not numbered 1, 2, ...");
        if (line.size() > RequestLineLength) Fail("line too long");
        if (ClassifyRequestLine(line) != RequestLineKind::Entry) Fail("a line that is no entry");
        lines.emplace_back(line);
        return true;
      });
  if (!read) Fail("a readable file was not read");
  const std::size_t listed = std::min<std::size_t>(lines.size(), RequestListSlots - 1);
  if (static_cast<std::size_t>(list->count) != 1 + listed) Fail("entries listed");
  if (list->entriesLeftOut != (lines.size() > listed)) Fail("entries left out");
  for (std::size_t k = 0; k < listed; ++k) {
    if (list->slots[k + 1] != RequestName(lines[k])) Fail("a name not as its line gives it");
    if (list->slots[k + 1].size() > RequestNameLength) Fail("name too long");
  }

  // The lookup of a picked entry, in the same blocks as the list, finds that line.
  if (listed > 0) {
    const int entry = 1 + static_cast<int>(pick % listed);
    if (FindEntryLine(Source(text, blockSize), entry) !=
        lines[static_cast<std::size_t>(entry - 1)]) {
      Fail("the entry found is not the one listed");
    }
  }
  if (!list->entriesLeftOut && FindEntryLine(Source(text, blockSize), list->count)) {
    Fail("an entry beyond the list");
  }
  return 0;
}
