#include "platform/pc/mpu401.h"

#include <algorithm>

namespace vostrika::platform::mpu401 {

namespace {
// What a port without a card behind it reads.
constexpr std::uint8_t FloatingBus = 0xFF;
}  // namespace

std::uint8_t Device::Read(std::uint16_t port) {
  if (faults_.dead) return FloatingBus;
  if (port == StatusPort) return ReadStatus();
  if (port == DataPort) return ReadData();
  return FloatingBus;
}

void Device::Write(std::uint16_t port, std::uint8_t value) {
  if (faults_.dead) return;
  if (port == StatusPort) {
    WriteCommand(value);
  } else if (port == DataPort) {
    WriteData(value);
  }
}

std::uint8_t Device::ReadStatus() {
  std::uint8_t status = UnusedStatusBits;
  const bool busy = busyPolls_ > 0;
  if (busy) --busyPolls_;
  if (busy || faults_.outputStuck || !connected_ || output_.size() >= OutputQueueCapacity) {
    status |= OutputNotReady;
  }
  if (input_.empty()) status |= InputEmpty;
  return status;
}

std::uint8_t Device::ReadData() {
  // An empty queue leaves the last byte in the data latch.
  if (!input_.empty()) {
    dataLatch_ = input_.front().value;
    lastReadArrival_ = std::max(lastReadArrival_, input_.front().arrival);
    input_.pop_front();
    ++bytesTaken_;
  }
  return dataLatch_;
}

void Device::WriteCommand(std::uint8_t command) {
  TookByte();
  if (mode_ == Mode::Uart) {
    // UART mode obeys nothing but the reset.
    if (command != ResetCommand) return;
    Reset();
    if (settings_.acknowledgeResetInUart) PlaceAcknowledge();
    return;
  }
  if (command == ResetCommand) {
    Reset();
  } else if (command == UartModeCommand) {
    mode_ = Mode::Uart;
  }
  PlaceAcknowledge();
}

void Device::WriteData(std::uint8_t value) {
  TookByte();
  if (mode_ != Mode::Uart) return;
  // A byte written while the queue is full is lost, as on the card.
  if (output_.size() < OutputQueueCapacity) output_.push_back(value);
}

void Device::Reset() {
  mode_ = Mode::Start;
  input_.clear();
}

void Device::PlaceAcknowledge() {
  if (faults_.acknowledgesMissing) return;
  // An acknowledge did not come over the wire: it leaves the arrival of the last MIDI
  // byte read as it was.
  if (input_.size() < InputQueueCapacity)
    input_.push_back({Acknowledge, NoWireByteYet, NoWireByteYet});
}

void Device::Hear(std::span<const std::uint8_t> bytes, Instant now, Instant arrivedAfter) {
  // The first byte may have come right after the look before; each one a byte time
  // after the one before it at the soonest.
  Instant soonest = std::min(arrivedAfter, now);
  for (const std::uint8_t value : bytes) {
    if (wire_.size() == WireCapacity) {
      ++bytesOverrun_;
      continue;
    }
    const Instant due =
        faults_.inputFasterThanWire ? now : std::max(soonest, lastWireDue_ + WireByteTime);
    wire_.push_back({value, due, std::min(due, now)});
    lastWireDue_ = due;
    soonest = due + WireByteTime;
  }
}

bool Device::Tick(Instant now) {
  if (wire_.empty() || wire_.front().due > now) return false;
  const WireByte byte = wire_.front();
  wire_.pop_front();
  if (faults_.dead || mode_ != Mode::Uart) return true;
  if (input_.size() < InputQueueCapacity) {
    input_.push_back(byte);
  } else {
    ++bytesOverrun_;
  }
  return true;
}

Instant Device::NextWireTime() const {
  return wire_.empty() ? Instant::max() : wire_.front().due;
}

void Device::DiscardInput() {
  wire_.clear();
  input_.clear();
  // The bytes dropped never took the wire's time.
  lastWireDue_ = NoWireByteYet;
}

void Device::SetFaults(const Faults& faults) {
  faults_ = faults;
  busyPolls_ = faults.readyAfterPolls;
}

}  // namespace vostrika::platform::mpu401
