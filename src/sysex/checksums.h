// The checksum rules of the public dump formats. Each gives the 7-bit value that the
// message stores after the bytes it covers.
#pragma once

#include <cstdint>
#include <span>

namespace vostrika::sysex {

// The two's complement of the sum, in 7 bits: the covered bytes and the checksum add up
// to a multiple of 128 (Yamaha, Roland, the demo synth).
std::uint8_t ComplementChecksum(std::span<const std::uint8_t> covered);
// The sum and A5h, in 7 bits (Kawai).
std::uint8_t KawaiChecksum(std::span<const std::uint8_t> covered);
// The bytes' exclusive or, in 7 bits (the MIDI Sample Dump Standard).
std::uint8_t XorChecksum(std::span<const std::uint8_t> covered);
// The plain sum, in 7 bits (Oberheim, over the unpacked bytes).
std::uint8_t SumChecksum(std::span<const std::uint8_t> covered);

}  // namespace vostrika::sysex
