// The PC's port I/O and interrupt flag, as the MIDI port driver reaches them:
// PortIn/PortOut on 330h/331h (the MPU-401) and 20h/21h (the interrupt controller),
// DisableInterrupts/EnableInterrupts, and the interrupt vector table. Behind them
// stands an installed bus: the emulated interface and controller, or real ports.
#pragma once

#include <cstdint>

#include "platform/time/clock.h"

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
  // Drops the input that waits below the ports: in the interface and in whatever
  // feeds it (a link, the system's buffers), and forgets the losses until now. Called
  // with interrupts disabled.
  virtual void DiscardInterfaceInput() = 0;
  // Whether input was lost below the ports since the last DiscardInterfaceInput (the
  // interface's queue overran, a link had to drop bytes).
  virtual bool InterfaceInputLost() = 0;
  // Whether what stood behind the interface went away (a peer that hung up, a device
  // pulled, the JACK server gone, the sequencer port removed) and the interface holds
  // nothing more of what it sent: no input will come any more. What never was there
  // did not go away. Called with interrupts disabled, so no handler is half way through
  // a byte.
  virtual bool InterfaceSideGone() { return false; }
  // When the interface last sent a MIDI OUT byte on (handed it to the link, or the
  // card took it), on the installed clock: the time the byte left.
  virtual Instant MidiOutTime() = 0;
  // When the newest MIDI byte read from the data port came in, on the installed clock:
  // the time its interrupt was raised, which may be before the handler ran. A bus that
  // runs the handler as each byte comes gives the time of the read.
  virtual Instant InputArrival() { return CurrentClock().Now(); }
  // How long input that keeps coming may gather below the ports before the interrupt
  // side hands it over: the longer, the fewer wake-ups. A bus that hands every byte
  // over as it comes ignores it.
  virtual void SetInputGathering(Instant) {}
};

// The gathering: none while a receive answers each block, whose acknowledge is timed
// from when the block's F7 came in (the interrupt side then looks at the link as soon
// as it has input, at one wake-up for each piece the system hands on); 2 ms elsewhere,
// while a time-out may wait on input; and when nothing does, a receive without
// acknowledges looks at its input no more often (see its loop). A fifth of a second is
// as soon as a counter needs to move or a key to end a receive, and a stream at the
// wire rate then costs five wake-ups a second of each thread.
inline constexpr Instant InputAsItComes{0};
inline constexpr Instant PromptInputGathering = Milliseconds(2);
inline constexpr Instant LeisurelyInputGathering = Milliseconds(200);

void InstallBus(IoBus& bus);
IoBus& CurrentBus();

std::uint8_t PortIn(std::uint16_t port);
void PortOut(std::uint16_t port, std::uint8_t value);
void DisableInterrupts();
void EnableInterrupts();
void DiscardInterfaceInput();
bool InterfaceInputLost();
bool InterfaceSideGone();
Instant MidiOutTime();
Instant InputArrival();
void SetInputGathering(Instant longest);

// The interrupt vector table (the DOS get/set vector services). A bus raises
// hardware interrupt line n of the first controller through vector 8 + n.
InterruptHandler GetInterruptVector(std::uint8_t vector);
void SetInterruptVector(std::uint8_t vector, InterruptHandler handler);
// Every vector empty again, as a fresh run finds them.
void ResetInterruptVectorsForTesting();

}  // namespace vostrika::platform
