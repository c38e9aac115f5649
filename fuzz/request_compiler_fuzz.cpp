// Random entry lines through the request compiler and the expansion of its counter
// loop. A compiled request has at most 20 entries, ends at its first F7, and has a
// counter range when it has a placeholder; its bytes are the entries before the first
// placeholder once, then the rest once per counter value, placeholders replaced; a
// refused request is refused for what it really lacks.
//
// Input: byte 0 is the answer to every question (0..128), the rest is the line.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "transfer/request_compiler.h"

namespace {

using namespace vostrika::transfer;

constexpr std::uint8_t F7 = 0xF7;
constexpr std::size_t LongestExpansionChecked = 2'000'000;

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "request compiler invariant broken: %s\n", what);
  std::abort();
}

// What ExpandRequest must give, told plainly.
std::vector<std::uint8_t> Model(const DumpRequestRecord& request) {
  const auto first = request.Entries.begin();
  const auto last = first + request.EntryCount;
  const auto placeholder = std::find(first, last, CounterPlaceholder);
  std::vector<std::uint8_t> bytes(first, placeholder);
  if (placeholder == last) return bytes;
  if (request.From > request.To) {
    std::copy_if(placeholder, last, std::back_inserter(bytes),
                 [](std::uint8_t entry) { return entry != CounterPlaceholder; });
    return bytes;
  }
  for (int counter = request.From; counter <= request.To; ++counter) {
    for (auto entry = placeholder + 1; entry != last; ++entry) {
      bytes.push_back(*entry == CounterPlaceholder ? static_cast<std::uint8_t>(counter & 0xFF)
                                                   : *entry);
    }
  }
  return bytes;
}

std::size_t ModelSize(const DumpRequestRecord& request) {
  const auto first = request.Entries.begin();
  const auto last = first + request.EntryCount;
  const auto placeholder = std::find(first, last, CounterPlaceholder);
  if (placeholder == last || request.From > request.To) return Model(request).size();
  const auto rest = static_cast<std::size_t>(last - placeholder - 1);
  const auto values = static_cast<std::size_t>(request.To - request.From + 1);
  return static_cast<std::size_t>(placeholder - first) + values * rest;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const auto answer = static_cast<std::uint8_t>(data[0] % (AskedValueMaximum + 1));
  const std::string line(reinterpret_cast<const char*>(data + 1),
                         std::min<std::size_t>(size - 1, 255));
  const std::string words = RequestWords(line);

  int questions = 0;
  const CompileResult result = CompileRequest(words, [&](std::string_view) {
    ++questions;
    return answer;
  });
  const DumpRequestRecord& request = result.request;
  if (request.EntryCount < 0 || request.EntryCount > RequestEntryLimit) Fail("entry count");
  if (questions > static_cast<int>(words.size())) Fail("more questions than words");
  const auto first = request.Entries.begin();
  const auto last = first + request.EntryCount;
  const bool hasPlaceholder = std::find(first, last, CounterPlaceholder) != last;

  switch (result.outcome) {
    case CompileOutcome::Compiled:
      if (request.EntryCount == 0 || *(last - 1) != F7) Fail("a compiled request without its F7");
      if (std::find(first, last - 1, F7) != last - 1) Fail("an F7 before the last entry");
      if (hasPlaceholder && !request.CounterRangeSet) Fail("a placeholder without a counter");
      break;
    case CompileOutcome::TooManyEntries:
      if (request.EntryCount != RequestEntryLimit || std::find(first, last, F7) != last) {
        Fail("refused as too long");
      }
      break;
    case CompileOutcome::NoEndOfExclusive:
      if (std::find(first, last, F7) != last) Fail("refused without F7 but has one");
      break;
    case CompileOutcome::PlaceholderWithoutCounter:
      if (!hasPlaceholder || request.CounterRangeSet) Fail("refused for a placeholder");
      break;
  }
  if (result.outcome != CompileOutcome::Compiled) return 0;

  if (ModelSize(request) <= LongestExpansionChecked) {
    const std::vector<std::uint8_t> bytes = ExpandRequest(request);
    if (bytes != Model(request)) Fail("expanded bytes");
    if (!bytes.empty() && bytes.back() != F7) Fail("the bytes end without F7");
  }
  return 0;
}
