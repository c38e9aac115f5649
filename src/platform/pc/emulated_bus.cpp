#include "platform/pc/emulated_bus.h"

#include <algorithm>
#include <limits>

namespace vostrika::platform {

namespace {
// What a port with nothing behind it reads.
constexpr std::uint8_t FloatingBus = 0xFF;
constexpr std::uint8_t MidiVector = pic::VectorOf(pic::MidiLine);
// The most the interrupt thread takes from the link at a time: a link faster than the
// wire (a fault of the interface in tests) cannot keep it, and so the main flow,
// waiting for the interrupt lock.
constexpr std::size_t InterruptPumpInputLimit = 4096;

bool IsInterfacePort(std::uint16_t port) {
  return port == mpu401::DataPort || port == mpu401::StatusPort;
}
bool IsControllerPort(std::uint16_t port) {
  return port == pic::CommandPort || port == pic::MaskPort;
}

// The bus whose handler this thread is running: the delivery holds that bus's device
// lock, so the handler's own port accesses find it held for them, as a processor in
// its interrupt handler owns the bus.
thread_local const EmulatedBus* deliveringBus = nullptr;

class RunningHandlerOf {
 public:
  explicit RunningHandlerOf(const EmulatedBus& bus) { deliveringBus = &bus; }
  ~RunningHandlerOf() { deliveringBus = nullptr; }
  RunningHandlerOf(const RunningHandlerOf&) = delete;
  RunningHandlerOf& operator=(const RunningHandlerOf&) = delete;
};
}  // namespace

EmulatedBus::EmulatedBus(MidiLink& link, mpu401::Settings settings)
    : link_(&link), device_(settings) {}

template <typename Access>
auto EmulatedBus::WithDevice(Access access) {
  if (deliveringBus == this) return access();
  std::lock_guard lock(deviceLock_);
  return access();
}

std::uint8_t EmulatedBus::In(std::uint16_t port) {
  return WithDevice([&] {
    if (IsInterfacePort(port)) {
      // Each status poll gives a link that refused a byte the chance to take it now.
      DrainOutput();
      return device_.Read(port);
    }
    if (IsControllerPort(port)) return controller_.Read(port);
    return FloatingBus;
  });
}

void EmulatedBus::Out(std::uint16_t port, std::uint8_t value) {
  WithDevice([&] {
    if (IsInterfacePort(port)) {
      RefreshConnected();
      device_.Write(port, value);
      DrainOutput();
    } else if (IsControllerPort(port)) {
      controller_.Write(port, value);
    }
  });
}

void EmulatedBus::RefreshConnected() {
  const bool connected = link_->Connected();
  device_.SetConnected(connected);
  if (connected) linkWasConnected_ = true;
  linkGone_ = !connected && linkWasConnected_;
}

bool EmulatedBus::InterfaceSideGone() {
  return WithDevice([&] {
    RefreshConnected();
    return linkGone_ && device_.NextWireTime() == Instant::max() && !device_.InterruptLine();
  });
}

void EmulatedBus::DisableInterrupts() {
  interruptLock_.Disable();
}

void EmulatedBus::EnableInterrupts() {
  interruptLock_.Enable();
}

int EmulatedBus::Pump(Instant now) {
  return PumpUpTo(now, std::numeric_limits<std::size_t>::max()).delivered;
}

EmulatedBus::PumpResult EmulatedBus::PumpAsInterrupt(Instant now) {
  std::lock_guard lock(interruptLock_);
  return PumpUpTo(now, InterruptPumpInputLimit);
}

EmulatedBus::PumpResult EmulatedBus::PumpUpTo(Instant now, std::size_t inputLimit) {
  std::size_t heard = 0;
  // Whether the link may hold more than it gave: it gave all it was asked for, or was
  // not asked at all.
  bool linkMayHoldMore = true;
  const auto take = [&] {
    const std::size_t room = std::min(inputLimit - heard, device_.WireRoom());
    const std::size_t got = TakeLinkInput(now, room);
    heard += got;
    linkMayHoldMore = got == room;
  };
  std::unique_lock lock(deviceLock_);
  RefreshConnected();
  take();
  DrainOutput();
  // What waits in the interface from before (the line was masked, interrupts off).
  int taken = DeliverInterrupts();
  for (;;) {
    // Each byte coming off the wire gets its interrupt before the next one arrives.
    bool moved = false;
    while (device_.Tick(now)) {
      moved = true;
      taken += DeliverInterrupts();
    }
    // The room that made on the wire is filled from the link again; what it brings may
    // be due at once (an interface faster than the wire).
    if (!moved || !linkMayHoldMore || heard >= inputLimit) break;
    // A wire's worth at a time: the main flow's port accesses wait no longer than that.
    lock.unlock();
    lock.lock();
    take();
  }
  if (InputLosses() != lossesAtDiscard_) inputLost_.store(true, std::memory_order_release);
  return {taken, heard};
}

Instant EmulatedBus::NextEventTime() {
  return WithDevice([&] {
    const Instant wire = device_.NextWireTime();
    // The link's next byte is not taken before the wire has room for it.
    if (device_.WireRoom() == 0) return wire;
    return std::min(link_->NextInputTime(), wire);
  });
}

void EmulatedBus::WaitForLinkInput(Instant deadline) {
  link_->WaitForInput(deadline);
  WithDevice([&] { linkLookedAt_ = std::max(linkLookedAt_, CurrentClock().Now()); });
}

Instant EmulatedBus::WireClearTime() {
  return WithDevice([&] { return device_.WireClearTime(); });
}

bool EmulatedBus::TakesLinkInput() {
  return WithDevice([&] { return device_.WireRoom() > 0; });
}

Instant EmulatedBus::MidiOutTime() {
  return WithDevice([&] { return midiOutAt_; });
}

Instant EmulatedBus::InputArrival() {
  return WithDevice([&] { return device_.LastReadArrival(); });
}

bool EmulatedBus::OutputWaiting() {
  return WithDevice([&] { return device_.PeekOutput().has_value(); });
}

void EmulatedBus::DiscardInterfaceInput() {
  WithDevice([&] {
    device_.DiscardInput();
    link_->DiscardInput();
    linkLookedAt_ = CurrentClock().Now();
    lossesAtDiscard_ = InputLosses();
    inputLost_.store(false, std::memory_order_release);
  });
}

void EmulatedBus::SetLink(MidiLink& link) {
  WithDevice([&] {
    link_ = &link;
    linkWasConnected_ = false;
    lossesAtDiscard_ = InputLosses();
  });
}

std::size_t EmulatedBus::TakeLinkInput(Instant now, std::size_t room) {
  if (room == 0) return 0;
  arrived_.clear();
  link_->Receive(arrived_, room);
  // The bytes came after the last look, or after the time the link said they would.
  device_.Hear(arrived_, now, std::max(linkLookedAt_, linkNextInputAt_));
  // What a link still holds after giving all it was asked for came after the same look
  // as what it gave: only a link that gave less has been read to its end now.
  if (arrived_.size() < room) linkLookedAt_ = now;
  // A link that cannot tell (a real one) may have its next byte any time after that.
  const Instant next = link_->NextInputTime();
  linkNextInputAt_ = next == Instant::max() ? linkLookedAt_ : next;
  return arrived_.size();
}

void EmulatedBus::SendWaitingOutput() {
  while (const auto byte = device_.PeekOutput()) {
    if (!link_->Send(*byte)) return;
    midiOutAt_ = link_->LastSendTime().value_or(CurrentClock().Now());
    device_.PopOutput();
  }
}

bool EmulatedBus::InterruptDue() const {
  return device_.InterruptLine() && controller_.WouldTake(pic::MidiLine);
}

int EmulatedBus::DeliverInterrupts() {
  if (interruptLock_.Disabled()) return 0;
  int taken = 0;
  while (InterruptDue()) {
    const InterruptHandler handler = GetInterruptVector(MidiVector);
    if (handler == nullptr) break;
    controller_.Take(pic::MidiLine);
    const std::uint64_t takenBefore = device_.BytesTaken();
    {
      const RunningHandlerOf running(*this);
      handler();
    }
    const auto took = static_cast<int>(device_.BytesTaken() - takenBefore);
    // A handler that leaves the byte waiting would be entered again forever; it gets
    // its next chance at the next Pump.
    if (took == 0) break;
    taken += took;
  }
  return taken;
}

}  // namespace vostrika::platform
