// The real program's machine for the benchmarks that run in real time: the real clock,
// the emulated interface wired to a link, its interrupt thread, and the port started as
// at program start.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/links/midi_link.h"
#include "platform/pc/emulated_bus.h"
#include "platform/pc/interrupt_thread.h"
#include "platform/pc/mpu401.h"
#include "platform/terminal/input.h"
#include "platform/terminal/scripted_input.h"
#include "platform/time/real_clock.h"

namespace vostrika::bench {

struct RealMachineSettings {
  std::uint8_t blockDelayMs = 40;  // as at program start
  // The keys the program reads; without them, no keys and no mouse.
  platform::InputSource* keys = nullptr;
  platform::mpu401::Faults faults{};
};

class RealMachine {
 public:
  // Makes the real clock: make the machine before any thread of the benchmark's own
  // (peers, links), so that the threads started afterwards inherit its timer slack.
  RealMachine() = default;
  ~RealMachine() { Stop(); }
  RealMachine(const RealMachine&) = delete;
  RealMachine& operator=(const RealMachine&) = delete;

  // Installs the clock, the interface on `link` and the keys, starts the port (no
  // mouse) with the block delay, then the interrupt thread. `link` must last until Stop.
  void Start(platform::MidiLink& link, const RealMachineSettings& settings = {});
  // Runs the end actions (which stop the port), ends the interrupt thread and lets go
  // of the link; nothing when the machine has not started or has stopped already.
  void Stop();

  bool Started() const { return interrupts_.has_value(); }
  platform::EmulatedBus& Bus() { return *bus_; }

 private:
  platform::RealClock clock_;
  platform::ScriptedInput noKeys_{false};
  std::optional<platform::EmulatedBus> bus_;
  std::optional<platform::InterruptThread> interrupts_;
};

}  // namespace vostrika::bench
