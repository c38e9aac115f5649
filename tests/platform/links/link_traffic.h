// Traffic for tests of the real links: exclusive messages of exact lengths, a dump made
// of them, sending and receiving through a link on the real clock, and the times at
// which bytes reach a peer.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

#include "forwarding_link.h"
#include "platform/links/midi_link.h"

namespace vostrika::testing {

// F0 7D, data bytes that vary with `seed`, F7: `length` bytes in all (at least 3).
std::vector<std::uint8_t> ExclusiveMessage(std::size_t length, int seed);

// `length` bytes of exclusive messages of many sizes (some far longer than any
// stack's event), with clock and active-sensing bytes between some of them.
std::vector<std::uint8_t> DumpOfMessages(std::size_t length, int seed);

// Offers every byte until the link takes it; false when it refuses one for `patience`.
// With `chunkBytes` set, pauses `pause` after each chunk, as a peer reading at its own
// pace needs.
bool SendAll(platform::MidiLink& link, const std::vector<std::uint8_t>& bytes,
             std::size_t chunkBytes = 0, std::chrono::microseconds pause = {},
             std::chrono::milliseconds patience = std::chrono::milliseconds(2000));

// Waits for the link's input until `count` bytes have come or none has come for `quiet`.
std::vector<std::uint8_t> ReceiveAll(platform::MidiLink& link, std::size_t count,
                                     std::chrono::milliseconds quiet);

// A link in front of another that notes, on the installed clock, when the interface
// hands it each byte: the spacing an instrument sees.
class StampedLink final : public ForwardingLink {
 public:
  using ForwardingLink::ForwardingLink;

  struct Stamped {
    std::uint8_t value;
    platform::Instant at;
  };
  std::vector<Stamped> Sent();

  bool Send(std::uint8_t byte) override;

 private:
  std::mutex mutex_;
  std::vector<Stamped> sent_;
};

}  // namespace vostrika::testing
