#include "platform/pc/emulated_bus.h"

#include <algorithm>

namespace vostrika::platform {

namespace {
// What a port with nothing behind it reads.
constexpr std::uint8_t FloatingBus = 0xFF;
constexpr std::uint8_t MidiVector = pic::VectorOf(pic::MidiLine);

bool IsInterfacePort(std::uint16_t port) {
  return port == mpu401::DataPort || port == mpu401::StatusPort;
}
bool IsControllerPort(std::uint16_t port) {
  return port == pic::CommandPort || port == pic::MaskPort;
}
}  // namespace

EmulatedBus::EmulatedBus(MidiLink& link, mpu401::Settings settings)
    : link_(&link), device_(settings) {}

std::uint8_t EmulatedBus::In(std::uint16_t port) {
  std::lock_guard lock(deviceLock_);
  if (IsInterfacePort(port)) {
    // Each status poll gives a link that refused a byte the chance to take it now.
    RefreshConnected();
    DrainOutput();
    return device_.Read(port);
  }
  if (IsControllerPort(port)) return controller_.Read(port);
  return FloatingBus;
}

void EmulatedBus::Out(std::uint16_t port, std::uint8_t value) {
  std::lock_guard lock(deviceLock_);
  if (IsInterfacePort(port)) {
    RefreshConnected();
    device_.Write(port, value);
    DrainOutput();
  } else if (IsControllerPort(port)) {
    controller_.Write(port, value);
  }
}

void EmulatedBus::DisableInterrupts() {
  interruptLock_.Disable();
}

void EmulatedBus::EnableInterrupts() {
  interruptLock_.Enable();
}

int EmulatedBus::Pump(Instant now) {
  {
    std::lock_guard lock(deviceLock_);
    RefreshConnected();
    TakeLinkInput(now);
    DrainOutput();
  }
  // Each byte coming off the wire gets its interrupt before the next one arrives.
  int taken = DeliverInterrupts();
  for (;;) {
    {
      std::lock_guard lock(deviceLock_);
      if (!device_.Tick(now)) break;
    }
    taken += DeliverInterrupts();
  }
  return taken;
}

int EmulatedBus::PumpAsInterrupt(Instant now) {
  std::lock_guard lock(interruptLock_);
  return Pump(now);
}

Instant EmulatedBus::NextEventTime() {
  std::lock_guard lock(deviceLock_);
  return std::min(link_->NextInputTime(), device_.NextWireTime());
}

void EmulatedBus::SetLink(MidiLink& link) {
  std::lock_guard lock(deviceLock_);
  link_ = &link;
}

void EmulatedBus::TakeLinkInput(Instant now) {
  arrived_.clear();
  link_->Receive(arrived_);
  device_.Hear(arrived_, now);
}

void EmulatedBus::DrainOutput() {
  while (const auto byte = device_.PeekOutput()) {
    if (!link_->Send(*byte)) return;
    device_.PopOutput();
  }
}

bool EmulatedBus::InterruptDue() const {
  return device_.InterruptLine() && controller_.WouldTake(pic::MidiLine);
}

int EmulatedBus::DeliverInterrupts() {
  if (interruptLock_.Disabled()) return 0;
  int taken = 0;
  for (;;) {
    InterruptHandler handler = nullptr;
    std::uint64_t takenBefore = 0;
    {
      std::lock_guard lock(deviceLock_);
      if (!InterruptDue()) break;
      handler = GetInterruptVector(MidiVector);
      if (handler == nullptr) break;
      controller_.Take(pic::MidiLine);
      takenBefore = device_.BytesTaken();
    }
    // The handler reaches the ports itself, so no lock is held while it runs.
    handler();
    std::lock_guard lock(deviceLock_);
    const auto took = static_cast<int>(device_.BytesTaken() - takenBefore);
    // A handler that leaves the byte waiting would be entered again forever; it gets
    // its next chance at the next Pump.
    if (took == 0) break;
    taken += took;
  }
  return taken;
}

}  // namespace vostrika::platform
