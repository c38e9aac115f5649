// Kawai K4 and K1 dumps: F0 40 0n ff 00 mm s1 s2 <blocks> F7, n the channel, ff the
// function (20h one patch, 22h all patches), mm the machine (04 K4, 03 K1), s1 and s2
// which memory and patch. Every block ends in its own checksum: its data bytes and A5h,
// in 7 bits. A single's or a multi's name is its first 10 bytes.
#include <optional>
#include <string>
#include <vector>

#include "sysex/checksums.h"
#include "sysex/format_rules.h"

namespace vostrika::sysex {

namespace {

constexpr std::size_t FunctionAt = 3;
constexpr std::size_t GroupAt = 4;
constexpr std::size_t MachineAt = 5;
constexpr std::size_t Sub1At = 6;
constexpr std::size_t Sub2At = 7;
constexpr std::size_t DataAt = 8;
constexpr std::size_t Trailer = 1;  // F7

constexpr std::uint8_t SynthesizerGroup = 0x00;
constexpr std::uint8_t OnePatch = 0x20;
constexpr std::uint8_t AllPatches = 0x22;
constexpr std::uint8_t K1 = 0x03;
constexpr std::uint8_t K4 = 0x04;
constexpr std::uint8_t FirstMulti = 64;
constexpr std::uint8_t K4Drum = 32;
constexpr std::uint8_t K4EffectsAndDrum = 0x01;  // s1 bit 0: effects and drum, not patches

constexpr std::size_t NameLength = 10;

// A run of blocks of one kind.
struct BlockRun {
  std::string_view kind;  // "single", shown with its number when a checksum fails
  std::size_t count;
  std::size_t bytes;  // with the checksum
  bool named;
};

constexpr BlockRun K4Single{"single", 64, 131, true};
constexpr BlockRun K4Multi{"multi", 64, 77, true};
constexpr BlockRun K4DrumBlocks{"drum block", 62, 11, false};
constexpr BlockRun K4Effect{"effect", 32, 35, false};
constexpr BlockRun K1Single{"single", 64, 88, true};

MessageCheck CheckBlocks(Bytes message, std::string what, std::vector<BlockRun> runs) {
  std::size_t expected = DataAt + Trailer;
  for (const BlockRun& run : runs) expected += run.count * run.bytes;
  if (message.size() != expected) return WrongLength(std::move(what), expected);
  MessageCheck check = Intact(std::move(what));
  std::size_t at = DataAt;
  for (const BlockRun& run : runs) {
    for (std::size_t block = 0; block < run.count; ++block, at += run.bytes) {
      const Bytes data = message.subspan(at, run.bytes - 1);
      const std::string where = runs.size() == 1 && run.count == 1
                                    ? std::string()
                                    : std::string(run.kind) + " " + std::to_string(block + 1);
      AddChecksum(check, message[at + run.bytes - 1], KawaiChecksum(data), where);
      if (run.named) check.names.push_back(ReadableName(data.first(NameLength)));
    }
  }
  return check;
}

BlockRun One(BlockRun run) {
  run.count = 1;
  return run;
}

}  // namespace

std::optional<MessageCheck> CheckKawaiDump(Bytes message) {
  if (message.size() <= DataAt || message[GroupAt] != SynthesizerGroup) return std::nullopt;
  const std::uint8_t function = message[FunctionAt];
  const std::uint8_t machine = message[MachineAt];
  const std::uint8_t sub2 = message[Sub2At];
  const bool effectsAndDrum = (message[Sub1At] & K4EffectsAndDrum) != 0;
  if (machine == K4 && function == AllPatches && !effectsAndDrum) {
    return CheckBlocks(message, "K4 all patches", {K4Single, K4Multi, K4DrumBlocks, K4Effect});
  }
  if (machine == K4 && function == OnePatch) {
    if (!effectsAndDrum) {
      return sub2 < FirstMulti ? CheckBlocks(message, "K4 single", {One(K4Single)})
                               : CheckBlocks(message, "K4 multi", {One(K4Multi)});
    }
    if (sub2 == K4Drum) return CheckBlocks(message, "K4 drum", {K4DrumBlocks});
    if (sub2 < K4Drum) return CheckBlocks(message, "K4 effect", {One(K4Effect)});
    return std::nullopt;
  }
  if (machine == K1 && function == OnePatch && sub2 < FirstMulti) {
    return CheckBlocks(message, "K1 single", {One(K1Single)});
  }
  return std::nullopt;
}

}  // namespace vostrika::sysex
