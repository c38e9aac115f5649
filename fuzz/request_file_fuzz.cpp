// Random request files, read block by block in random block sizes. Both readings of
// the file (the list of names and the lookup of a picked entry) must agree: every
// listed entry is found again, as an entry line, with the name that was listed; the
// list never holds more than its 100 slots; and the blocks do not change anything.
//
// Input: byte 0 picks the block size, the rest is the file.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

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
  if (size == 0) return 0;
  const std::size_t blockSize = 1 + data[0] % 64;
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);

  const std::optional<RequestListRecord> list = BuildRequestList(Source(text, blockSize));
  if (!list) Fail("a readable file gave no list");
  const std::optional<RequestListRecord> whole = BuildRequestList(Source(text, 4096));
  if (!whole || whole->count != list->count || whole->slots != list->slots ||
      whole->entriesLeftOut != list->entriesLeftOut) {
    Fail("the block size changed the list");
  }
  if (list->count < 1 || list->count > RequestListSlots) Fail("list size");
  if (list->slots[0] != PanelDumpEntry) Fail("first entry");

  for (int entry = 1; entry < list->count; ++entry) {
    const std::string& name = list->slots[static_cast<std::size_t>(entry)];
    if (name.size() > RequestNameLength) Fail("name too long");
    const std::optional<std::string> line = FindEntryLine(Source(text, blockSize), entry);
    if (!line) Fail("a listed entry was not found again");
    if (line->size() > RequestLineLength) Fail("line too long");
    if (ClassifyRequestLine(*line) != RequestLineKind::Entry) Fail("found a line that is no entry");
    if (RequestName(*line) != name) Fail("the entry found is not the one listed");
  }
  if (!list->entriesLeftOut && FindEntryLine(Source(text, blockSize), list->count)) {
    Fail("an entry beyond the list");
  }
  return 0;
}
