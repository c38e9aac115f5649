// Nothing behind the interface: no cable, no instrument. The interface then never
// becomes ready for output, so the first byte sent ends in the port's failure stop.
#pragma once

#include "platform/links/midi_link.h"
#include "platform/links/wake_signal.h"

namespace vostrika::platform {

class NoLink final : public MidiLink {
 public:
  bool Send(std::uint8_t) override { return false; }
  void Receive(std::vector<std::uint8_t>&, std::size_t) override {}
  void DiscardInput() override {}
  void WaitForInput(Instant deadline) override { wake_.WaitUntil(CurrentClock(), deadline); }
  bool Connected() override { return false; }
  void Interrupt() override { wake_.Wake(); }

 private:
  WakeSignal wake_;
};

}  // namespace vostrika::platform
