// The PC's port I/O and interrupt flag, as the MIDI port driver reaches them:
// PortIn/PortOut on 330h/331h (the MPU-401) and 20h/21h (the interrupt controller),
// DisableInterrupts/EnableInterrupts, and the interrupt vector table. Behind them
// stands an installed bus: the emulated interface and controller, or real ports.
#pragma once

#include <cstdint>

namespace vostrika::platform {

using InterruptHandler = void (*)();

class IoBus {
 public:
  virtual ~IoBus() = default;
  virtual std::uint8_t In(std::uint16_t port) = 0;
  virtual void Out(std::uint16_t port, std::uint8_t value) = 0;
  // While interrupts are disabled no interrupt handler runs. Enabling when they are
  // already enabled does nothing.
  virtual void DisableInterrupts() = 0;
  virtual void EnableInterrupts() = 0;
};

void InstallBus(IoBus& bus);
IoBus& CurrentBus();

std::uint8_t PortIn(std::uint16_t port);
void PortOut(std::uint16_t port, std::uint8_t value);
void DisableInterrupts();
void EnableInterrupts();

// The interrupt vector table (the DOS get/set vector services). A bus raises
// hardware interrupt line n of the first controller through vector 8 + n.
InterruptHandler GetInterruptVector(std::uint8_t vector);
void SetInterruptVector(std::uint8_t vector, InterruptHandler handler);
// Every vector empty again, as a fresh run finds them.
void ResetInterruptVectorsForTesting();

}  // namespace vostrika::platform
