// What a whole system-exclusive message is, where its format's rules are public, and
// whether it is intact by them: its length, its checksums, the patch names it holds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vostrika::sysex {

enum class Verdict : std::uint8_t {
  Ok,
  BadChecksum,
  CutOff,       // no F7 ends it
  WrongLength,  // its format does not allow its length
  NoRule,       // its maker's or format's rules are not known here: not damage
};

std::string_view VerdictWord(Verdict verdict);  // "ok", "bad checksum", ...
bool IsDamage(Verdict verdict);

struct MessageCheck {
  std::string what;  // "DX7 32-voice bank"; empty when the format is not known
  Verdict verdict = Verdict::NoRule;
  // BadChecksum: the first checksum that does not match, in `where` (a block of a
  // message with several, empty for the message's one), and how many do not.
  std::uint8_t stored = 0;
  std::uint8_t computed = 0;
  std::string where;
  std::size_t badChecksums = 0;
  std::size_t expectedLength = 0;  // WrongLength
  std::vector<std::string> names;  // the patch names, in the order the message holds them
};

// `message` runs from its F0 to its F7.
MessageCheck CheckMessage(std::span<const std::uint8_t> message);

}  // namespace vostrika::sysex
