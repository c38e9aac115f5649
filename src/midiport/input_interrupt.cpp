#include "midiport/input_interrupt.h"

#include "midiport/input_ring.h"
#include "midiport/port_protocol.h"
#include "midiport/port_state.h"
#include "platform/pc/io_bus.h"

namespace vostrika::midiport {

void InstallInputInterrupt() {
  platform::SetInterruptVector(InputVector, MidiInputInterrupt);
  const std::uint8_t mask = platform::PortIn(ControllerMaskPort);
  platform::PortOut(ControllerMaskPort, static_cast<std::uint8_t>(mask & ~InputLineMaskBit));
}

void MaskInputInterrupt() {
  const std::uint8_t mask = platform::PortIn(ControllerMaskPort);
  platform::PortOut(ControllerMaskPort, static_cast<std::uint8_t>(mask | InputLineMaskBit));
}

void MidiInputInterrupt() {
  if ((platform::PortIn(StatusPort) & status::InputEmpty) == 0) {
    StoreInputByte(platform::PortIn(DataPort));
  }
  // Also after an interrupt that found nothing, so the controller is ready for the next.
  platform::PortOut(ControllerCommandPort, EndOfInterrupt);
}

}  // namespace vostrika::midiport
