// The normal bus: the emulated MPU-401 at 330h/331h and the interrupt controller at
// 20h/21h, with the interface's MIDI side wired to a link.
//
// Interrupts: while the interface's line is high, IRQ 2 unmasked and not in service,
// and interrupts enabled, the handler on vector 0Ah runs; it reads the byte and ends
// the interrupt, so each entry takes one byte. Interrupts are delivered by Pump: in
// tests on the virtual clock as time advances (one thread), in the real program by
// the interrupt thread under the interrupt lock, which DisableInterrupts holds.
//
// Input is taken from the link only as far as the interface's wire has room, so what
// a fast peer sends beyond that waits in the link and the system's buffers. Bytes that
// the interface or the link had to drop are counted; InterfaceInputLost reports them
// from the last DiscardInterfaceInput on.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

#include "platform/links/midi_link.h"
#include "platform/pc/interrupt_lock.h"
#include "platform/pc/io_bus.h"
#include "platform/pc/mpu401.h"
#include "platform/pc/pic.h"

namespace vostrika::platform {

class EmulatedBus final : public IoBus {
 public:
  explicit EmulatedBus(MidiLink& link, mpu401::Settings settings = {});

  std::uint8_t In(std::uint16_t port) override;
  void Out(std::uint16_t port, std::uint8_t value) override;
  // Called by the main flow only: Disable holds the interrupt lock until Enable.
  void DisableInterrupts() override;
  void EnableInterrupts() override;
  bool InterruptsDisabled() const { return interruptLock_.Disabled(); }
  void DiscardInterfaceInput() override;
  bool InterfaceInputLost() override { return inputLost_.load(std::memory_order_acquire); }
  bool InterfaceSideGone() override;
  Instant MidiOutTime() override;
  // When the newest byte the handler took came off the emulated wire.
  Instant InputArrival() override;
  // Read by the interrupt thread after each delivery.
  void SetInputGathering(Instant longest) override { gatheringNs_.store(longest.count()); }
  Instant InputGathering() const { return Instant{gatheringNs_.load()}; }

  // Brings the machine up to `now`: takes what the link has delivered onto the
  // interface's MIDI IN as far as there is room, drains MIDI OUT to the link, moves
  // input into the interface at wire speed and runs the handler for each byte.
  // Returns the number of input bytes the handler took. On the main thread (virtual
  // clock), or through PumpAsInterrupt from the interrupt thread.
  int Pump(Instant now);
  // As Pump, waiting first while the main flow has interrupts disabled, and taking a
  // bounded amount from the link.
  struct PumpResult {
    int delivered = 0;      // input bytes the handler took
    std::size_t heard = 0;  // bytes taken from the link
  };
  PumpResult PumpAsInterrupt(Instant now);
  // When Pump next has input to deliver; Instant::max() when nothing is scheduled.
  Instant NextEventTime();
  // When what is on the interface's wire has all come off it; Instant::min() when
  // nothing is.
  Instant WireClearTime();
  // Whether the interface takes input from the link now; while it does not, the
  // link's input need not be waited for.
  bool TakesLinkInput();
  // Whether MIDI OUT holds bytes that the link refused so far.
  bool OutputWaiting();
  // The interrupt thread's wait for link input, and its wake-up at shutdown. The link
  // is watched until the wait ends, so what it holds then came at about that time.
  void WaitForLinkInput(Instant deadline);
  void InterruptLinkWait() { link_->Interrupt(); }

  // For tests (faults, settings, evidence) while no interrupt thread runs.
  mpu401::Device& Device() { return device_; }
  pic::Controller& Controller() { return controller_; }
  // Rewires the MIDI side; only before the program starts.
  void SetLink(MidiLink& link);

 private:
  // Pump, taking at most `inputLimit` bytes from the link.
  PumpResult PumpUpTo(Instant now, std::size_t inputLimit);
  // Runs `access` with deviceLock_ held: taken here, or held already by the delivery
  // whose handler this thread runs.
  template <typename Access>
  auto WithDevice(Access access);
  // These run with deviceLock_ held.
  void RefreshConnected();
  // Hears at most `room` bytes from the link (no more than the wire has room for);
  // how many.
  std::size_t TakeLinkInput(Instant now, std::size_t room);
  // Hands MIDI OUT's bytes to the link as far as it takes them.
  void DrainOutput() {
    if (device_.PeekOutput()) SendWaitingOutput();
  }
  void SendWaitingOutput();
  bool InterruptDue() const;
  std::uint64_t InputLosses() { return device_.BytesOverrun() + link_->InputLosses(); }

  // Runs the handler for each byte the line offers, with deviceLock_ held; how many
  // bytes it took.
  int DeliverInterrupts();

  MidiLink* link_;
  mpu401::Device device_;
  pic::Controller controller_;
  // Serialises port accesses of the main flow and the interrupt side, and the link.
  std::mutex deviceLock_;
  InterruptLock interruptLock_;
  std::vector<std::uint8_t> arrived_;
  Instant midiOutAt_ = Instant::min() / 2;
  // When the link was last read, and when it said then that input would come next.
  Instant linkLookedAt_{0};
  Instant linkNextInputAt_{0};
  // The losses counted when input was last discarded, and whether more came since.
  std::uint64_t lossesAtDiscard_ = 0;
  std::atomic<bool> inputLost_{false};
  // The link was connected once, and is no more.
  bool linkWasConnected_ = false;
  bool linkGone_ = false;
  std::atomic<std::int64_t> gatheringNs_{PromptInputGathering.count()};
};

}  // namespace vostrika::platform
