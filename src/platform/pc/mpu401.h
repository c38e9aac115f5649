/*
 * The emulated MPU-401 compatible MIDI interface, as far as a driver in UART mode
 * sees it through its two ports.
 *
 *   330h data     read:  the byte waiting in the input queue (MIDI IN or an acknowledge)
 *                 write: a byte for MIDI OUT (UART mode only)
 *   331h status   read:  bit 6 OutputNotReady  set while no byte can be taken
 *                        bit 7 InputEmpty      set while nothing waits to be read
 *                        bits 0..5             read as 1, as on many cards
 *        command  write: FFh reset, 3Fh enter UART mode
 *
 *   interrupt line: a level, high while a byte waits in the input queue
 *
 * Start mode (after power-on and after a reset): commands are acknowledged with FEh in
 * the data port; data bytes written are ignored and bytes heard on MIDI IN are dropped.
 * UART mode: data bytes go to a small output queue that the bus drains to the MIDI link;
 * bytes heard on MIDI IN enter the input queue at most one per wire byte time (320 us
 * at 31250 baud); the only command obeyed is the reset, which returns to start mode and
 * acknowledges or not, as the settings say (the first interfaces of this kind did not).
 * A reset empties the input queue.
 *
 * The device holds no more than a card would: the input queue, and the few bytes taken
 * from the link that are still on their way in at the wire's pace. The bus takes from
 * the link only while the wire has room (WireRoom), so a peer that sends faster than
 * the wire waits in the system's buffers instead of here. A byte that comes off the
 * wire while the input queue is full is lost, as on the card, and counted.
 *
 * Not implemented: the intelligent mode (its other commands are acknowledged and have
 * no effect), a transmitter that paces MIDI OUT (the link takes bytes as fast as it
 * can), timing of the acknowledge.
 */
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "platform/pc/fixed_queue.h"
#include "platform/time/clock.h"

namespace vostrika::platform::mpu401 {

inline constexpr std::uint16_t DataPort = 0x330;
inline constexpr std::uint16_t StatusPort = 0x331;  // also the command port

inline constexpr std::uint8_t OutputNotReady = 0x40;
inline constexpr std::uint8_t InputEmpty = 0x80;
inline constexpr std::uint8_t UnusedStatusBits = 0x3F;

inline constexpr std::uint8_t ResetCommand = 0xFF;
inline constexpr std::uint8_t UartModeCommand = 0x3F;
inline constexpr std::uint8_t Acknowledge = 0xFE;

// One byte on the MIDI wire: 10 bits at 31250 baud.
inline constexpr Instant WireByteTime = std::chrono::microseconds(320);

inline constexpr std::size_t OutputQueueCapacity = 4;
inline constexpr std::size_t InputQueueCapacity = 64;
// Bytes taken from the link that have not yet come off the wire.
inline constexpr std::size_t WireCapacity = 64;

enum class Mode { Start, Uart };

struct Settings {
  // Whether a reset given in UART mode is acknowledged.
  bool acknowledgeResetInUart = true;
};

// Faults a test can give the device.
struct Faults {
  bool dead = false;                 // no card: every status read FFh, nothing works
  bool outputStuck = false;          // bit 6 never clears
  bool acknowledgesMissing = false;  // commands are obeyed but never acknowledged
  int readyAfterPolls = 0;           // after each byte taken, bit 6 stays set for n status reads
  bool inputFasterThanWire = false;  // MIDI IN bytes enter as soon as they are heard
};

class Device {
 public:
  explicit Device(Settings settings = {}) : settings_(settings) {}

  // Port accesses from the processor's side.
  std::uint8_t Read(std::uint16_t port);
  void Write(std::uint16_t port, std::uint8_t value);

  // The MIDI side. Whether anything is behind the interface (a link that went away
  // leaves bit 6 set).
  void SetConnected(bool connected) { connected_ = connected; }
  // How many more bytes the wire takes now.
  std::size_t WireRoom() const { return WireCapacity - wire_.size(); }
  // Bytes heard on MIDI IN, at most WireRoom() of them (any beyond are lost and counted
  // as overrun); they enter the input queue through Tick. They came in at the wire's
  // pace after `arrivedAfter` and by `now`: a link is looked at now and then, not at
  // every byte, and the time its bytes spent waiting there was the wire's time too.
  void Hear(std::span<const std::uint8_t> bytes, Instant now, Instant arrivedAfter);
  void Hear(std::span<const std::uint8_t> bytes, Instant now) { Hear(bytes, now, now); }
  // Moves the next byte heard into the input queue once its wire time has come.
  // True when a byte was taken off the wire (it may have been dropped).
  bool Tick(Instant now);
  // When Tick next has a byte to move; Instant::max() when the wire is idle.
  Instant NextWireTime() const;
  // When the wire's last byte comes off it; Instant::min() when the wire is idle.
  Instant WireClearTime() const { return wire_.empty() ? Instant::min() : lastWireDue_; }
  // The oldest byte for MIDI OUT, and its removal once the link has taken it.
  std::optional<std::uint8_t> PeekOutput() const {
    if (output_.empty()) return std::nullopt;
    return output_.front();
  }
  void PopOutput() {
    if (!output_.empty()) output_.pop_front();
  }

  bool InterruptLine() const { return !faults_.dead && !input_.empty(); }
  // When the newest MIDI byte that a data port read took came in (see WireByte),
  // however late the handler ran.
  Instant LastReadArrival() const { return lastReadArrival_; }
  Mode CurrentMode() const { return mode_; }
  // Data port reads that took a byte out of the input queue, since power-on.
  std::uint64_t BytesTaken() const { return bytesTaken_; }
  // Bytes heard that the input queue had no room for, since power-on.
  std::uint64_t BytesOverrun() const { return bytesOverrun_; }
  // Drops every byte heard that has not been read yet: on the wire and in the queue.
  void DiscardInput();

  void SetFaults(const Faults& faults);
  Settings& CurrentSettings() { return settings_; }

 private:
  // A byte on the wire, when it has come off it, and when it came in: as it came off
  // the wire, or when the interface found it below, if that was sooner. A link hands
  // over bytes that reached the machine together (a USB packet, a terminal's read) at
  // once; the wire spreads them out, but they were in by the look that found them.
  struct WireByte {
    std::uint8_t value;
    Instant due;
    Instant arrival;
  };

  std::uint8_t ReadStatus();
  std::uint8_t ReadData();
  void WriteCommand(std::uint8_t command);
  void WriteData(std::uint8_t value);
  void Reset();
  void PlaceAcknowledge();
  void TookByte() { busyPolls_ = faults_.readyAfterPolls; }

  Settings settings_;
  Faults faults_;
  Mode mode_ = Mode::Start;
  bool connected_ = true;
  int busyPolls_ = 0;
  std::uint8_t dataLatch_ = 0;
  FixedQueue<WireByte, InputQueueCapacity> input_;  // each with the time it came off the wire
  FixedQueue<std::uint8_t, OutputQueueCapacity> output_;
  FixedQueue<WireByte, WireCapacity> wire_;  // in order
  // Far enough in the past that the next byte is due when it is heard.
  static constexpr Instant NoWireByteYet = Instant::min() / 2;
  Instant lastWireDue_ = NoWireByteYet;
  Instant lastReadArrival_{0};
  std::uint64_t bytesTaken_ = 0;
  std::uint64_t bytesOverrun_ = 0;
};

}  // namespace vostrika::platform::mpu401
