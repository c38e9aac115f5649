// The interface's input interrupt: IRQ 2 of the first interrupt controller, on vector
// 0Ah. Each interrupt takes at most one byte from the interface into the input ring.
#pragma once

#include <cstdint>

namespace vostrika::midiport {

inline constexpr std::uint16_t ControllerCommandPort = 0x20;
inline constexpr std::uint16_t ControllerMaskPort = 0x21;
inline constexpr std::uint8_t InputLineMaskBit = 0x04;  // IRQ 2; set = masked
inline constexpr std::uint8_t EndOfInterrupt = 0x20;    // non-specific

// Points vector 0Ah at MidiInputInterrupt, then unmasks IRQ 2.
void InstallInputInterrupt();
// Masks IRQ 2 at the controller.
void MaskInputInterrupt();
// The handler on vector 0Ah; runs with interrupts disabled and never enables them.
void MidiInputInterrupt();

}  // namespace vostrika::midiport
