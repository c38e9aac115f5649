// The bus for an actual MPU-401 card (--port=io:330): the card's ports 330h/331h are the
// machine's own, reached with in/out instructions (x86 Linux, root: ioperm).
//
// The interrupt controller at 20h/21h stays emulated: the kernel owns the real one, and
// a user program writing its mask or ending its interrupts would upset the whole
// machine. There is no interrupt in user space either, so a thread stands in for IRQ 2:
// it polls the card's status port and, while the line is unmasked and not in service
// and interrupts are enabled, runs the handler on vector 0Ah, as the controller would.
// DisableInterrupts holds the lock that thread needs, as on the emulated bus.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "platform/pc/interrupt_lock.h"
#include "platform/pc/io_bus.h"
#include "platform/pc/pic.h"

namespace vostrika::platform {

// How the bus reaches the card: the machine's ports, or a model of a card in tests.
struct CardPorts {
  std::function<std::uint8_t(std::uint16_t port)> in;
  std::function<void(std::uint16_t port, std::uint8_t value)> out;
};

// Whether --port= names real port I/O ("io:..."), which is a bus rather than a link.
bool NamesPortIo(std::string_view portArgument);

class PortIoBus final : public IoBus {
 public:
  // The bus on the machine's ports 330h/331h, or nullptr with the port and the reason
  // (no permission, not an x86 machine, another address) in `error`.
  static std::unique_ptr<PortIoBus> Open(std::string_view portArgument, std::string& error);
  explicit PortIoBus(CardPorts card);
  ~PortIoBus() override;
  PortIoBus(const PortIoBus&) = delete;
  PortIoBus& operator=(const PortIoBus&) = delete;

  std::uint8_t In(std::uint16_t port) override;
  void Out(std::uint16_t port, std::uint8_t value) override;
  // Called by the main flow only: Disable holds the interrupt lock until Enable.
  void DisableInterrupts() override;
  void EnableInterrupts() override;
  // Reads the card's input buffer empty. What the card drops when it overruns, it
  // does not report: InterfaceInputLost is always false.
  void DiscardInterfaceInput() override;
  bool InterfaceInputLost() override { return false; }
  Instant MidiOutTime() override;

  // The thread standing in for IRQ 2; the clock must be installed. Stop returns once
  // no handler runs any more.
  void StartInterruptPolling();
  void StopInterruptPolling();

 private:
  void Poll();
  // Runs the handler once when the card has input and the controller would take it.
  bool DeliverInterrupt();

  CardPorts card_;
  bool ownsMachinePorts_ = false;
  // One access to the card or the controller at a time.
  std::mutex portLock_;
  pic::Controller controller_;
  InterruptLock interruptLock_;
  Instant midiOutAt_ = Instant::min() / 2;  // the last data byte written to the card
  std::atomic<bool> stopping_{false};
  std::thread poller_;
};

}  // namespace vostrika::platform
