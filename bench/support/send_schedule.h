// The schedule a send keeps by design, which the benchmarks measure a send against.
#pragma once

#include <cstdint>
#include <span>

namespace vostrika::bench {

// Seconds for sending `bytes`: the pause after every byte, and `blockDelayMs` more
// after each F7.
double NominalSendSeconds(std::span<const std::uint8_t> bytes, int blockDelayMs);

}  // namespace vostrika::bench
