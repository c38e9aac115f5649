#include "midiport/port_protocol.h"

#include "platform/pc/io_bus.h"

namespace vostrika::midiport {

namespace {
constexpr std::int16_t NotSent = -1;
}

bool WaitForStatusClear(std::uint8_t bit) {
  for (int read = 1; read <= StatusPollLimit; ++read) {
    if ((platform::PortIn(StatusPort) & bit) == 0) return true;
  }
  return false;
}

std::int16_t WriteDataByte(std::uint8_t value) {
  if (!WaitForStatusClear(status::OutputNotReady)) return NotSent;
  platform::PortOut(DataPort, value);
  return value;
}

std::int16_t SendPortCommand(std::uint8_t command) {
  if (!WaitForStatusClear(status::OutputNotReady)) {
    platform::EnableInterrupts();
    return NotSent;
  }
  platform::DisableInterrupts();
  platform::PortOut(StatusPort, command);
  if (!WaitForStatusClear(status::InputEmpty)) {
    platform::EnableInterrupts();
    return NotSent;
  }
  const std::uint8_t reply = platform::PortIn(DataPort);
  platform::EnableInterrupts();
  return reply == CommandAcknowledge ? std::int16_t{CommandAcknowledge} : NotSent;
}

}  // namespace vostrika::midiport
