/*
 * The demo instrument behind --port=demo: a small synthesizer with 32 voices that
 * answers dump requests, for trying the program without hardware and for the tests.
 * Manufacturer ID 7Dh (for non-commercial use), device 10h. All bytes hex.
 *
 *   heard                         answer
 *   F0 7D 10 01 F7                the bank: the 32 voice messages back to back
 *   F0 7D 10 02 vv F7             voice vv (00..1F)
 *   F0 7D 10 03 F7                the bank with a handshake: after each voice message
 *                                 it waits for F0 7D 10 7F F7 and sends the next when it
 *                                 comes; when none comes within 2 s the dump ends
 *   F0 7D 10 40 vv <64> cs F7     a voice message: stores voice vv when its 64 data bytes
 *                                 are below 80h and cs = (-(sum of them)) & 7Fh
 *   F0 7E dd 06 01 F7             the universal identity request, dd 7F (every device)
 *                                 or 10: the identity reply F0 7E 10 06 02 7D, family
 *                                 01 00, member 01 00, version 01 00 00 00, F7 (the
 *                                 codes least significant byte first, as the reply
 *                                 carries them)
 *
 * A voice message is F0 7D 10 40 vv, 64 data bytes (a 10-character name, then 54
 * parameters), the checksum and F7: 71 bytes. Answers start 5 ms after the request's
 * F7 and go out at the MIDI wire rate of 3125 bytes a second (unless the fast setting
 * is asked for); an active-sensing FEh goes out every 300 ms, between any two bytes.
 *
 * It runs as a state machine on the installed clock, so it behaves the same on the
 * virtual clock of the tests and on the real clock of the program. It keeps every
 * byte it heard, with its time, as the evidence of a test.
 *
 * Not implemented: requests for other devices, MIDI channel messages, a reply to a
 * voice message with a bad checksum (it is only counted), the other universal messages.
 */
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/links/midi_link.h"
#include "platform/links/wake_signal.h"

namespace vostrika::platform {

inline constexpr std::uint8_t DemoManufacturerId = 0x7D;
inline constexpr std::uint8_t DemoDeviceId = 0x10;
inline constexpr int DemoVoiceCount = 32;
inline constexpr std::size_t DemoVoiceDataBytes = 64;
inline constexpr std::size_t DemoVoiceNameLength = 10;
// F0 7D 10 40 vv, the data, the checksum, F7.
inline constexpr std::size_t DemoVoiceMessageBytes = 5 + DemoVoiceDataBytes + 2;

// The fourth byte of each message: what it asks or carries.
namespace demo_message {
inline constexpr std::uint8_t BankRequest = 0x01;
inline constexpr std::uint8_t VoiceRequest = 0x02;
inline constexpr std::uint8_t HandshakeBankRequest = 0x03;
inline constexpr std::uint8_t VoiceData = 0x40;
inline constexpr std::uint8_t Acknowledge = 0x7F;
}  // namespace demo_message

// What the identity reply tells after the maker's ID: family, member, version.
inline constexpr std::array<std::uint8_t, 8> DemoIdentity{0x01, 0x00, 0x01, 0x00,
                                                          0x01, 0x00, 0x00, 0x00};

inline constexpr int DemoWireBytesPerSecond = 3125;
inline constexpr Instant DemoReplyLatency = std::chrono::milliseconds(5);
inline constexpr Instant DemoActiveSensingInterval = std::chrono::milliseconds(300);
inline constexpr Instant DemoHandshakeTimeout = std::chrono::seconds(2);

struct DemoInstrumentSettings {
  // 0: every byte of an answer is ready at once, as fast as the interface takes it.
  int bytesPerSecond = DemoWireBytesPerSecond;
  bool activeSensing = true;
  // Every byte heard, kept for tests to read back (Heard); the program's demo keeps
  // none, or each dump sent to it would stay in memory for the rest of the run.
  bool keepsWhatItHears = true;
};

using DemoVoice = std::array<std::uint8_t, DemoVoiceDataBytes>;

// The voices the instrument starts with: a name, then parameters, all below 80h.
DemoVoice FactoryVoice(int voice);
// (-(sum of the data bytes)) & 7Fh.
std::uint8_t DemoChecksum(std::span<const std::uint8_t> data);
// The voice message of one voice, as the instrument sends it and takes it.
std::vector<std::uint8_t> DemoVoiceMessage(int voice, const DemoVoice& data);

class DemoInstrument final : public MidiLink {
 public:
  explicit DemoInstrument(DemoInstrumentSettings settings = {});

  bool Send(std::uint8_t byte) override;
  void Receive(std::vector<std::uint8_t>& bytes, std::size_t most) override;
  // Drops the bytes that have reached the interface's side and were not taken; the
  // instrument goes on with what it is sending.
  void DiscardInput() override;
  void WaitForInput(Instant deadline) override;
  Instant NextInputTime() override;
  bool Connected() override { return true; }
  void Interrupt() override { wake_.Wake(); }

  struct HeardByte {
    std::uint8_t value;
    Instant at;
  };
  // Every byte the interface sent to the instrument, in order, with the time it came
  // (none unless keepsWhatItHears).
  std::vector<HeardByte> Heard() const;
  std::array<DemoVoice, DemoVoiceCount> Voices() const;
  void SetVoice(int voice, const DemoVoice& data);
  // Voice messages taken into memory, and those refused (bad length, data or checksum).
  int VoicesStored() const;
  int VoiceMessagesRefused() const;
  // Bytes that reached the interface, active sensing included.
  std::uint64_t BytesDelivered() const;

 private:
  // An answer: its bytes go on the wire back to back from `readyAt` on.
  struct Answer {
    std::vector<std::uint8_t> bytes;
    Instant readyAt;
    bool awaitsAcknowledge = false;  // a voice message of a handshake dump
    std::size_t sent = 0;
  };
  struct NextByte {
    Instant at;  // when it has reached the interface
    bool sensing;
  };

  void StartOnce(Instant now);
  Instant ByteTime() const;
  // The next byte to reach the interface, if any.
  bool PeekNext(NextByte& next) const;
  // Puts every byte due by `now` into arrived_.
  void AdvanceTo(Instant now);
  void Hear(std::uint8_t byte, Instant now);
  void Obey(const std::vector<std::uint8_t>& message, Instant now);
  void AnswerVoices(int first, int last, bool handshake, Instant now);
  void AnswerIdentityRequest(const std::vector<std::uint8_t>& message, Instant now);
  void StoreVoice(const std::vector<std::uint8_t>& message);

  DemoInstrumentSettings settings_;
  mutable std::mutex mutex_;
  WakeSignal wake_;
  bool started_ = false;

  std::array<DemoVoice, DemoVoiceCount> voices_{};
  std::vector<HeardByte> heard_;
  std::vector<std::uint8_t> message_;  // the system-exclusive message being heard
  bool inMessage_ = false;
  int voicesStored_ = 0;
  int voiceMessagesRefused_ = 0;

  std::deque<Answer> answers_;
  // The voice messages of a handshake dump not yet released, and the wait for the
  // acknowledge of the one sent last.
  std::deque<std::vector<std::uint8_t>> handshakeRemaining_;
  bool awaitingAcknowledge_ = false;
  Instant acknowledgeDeadline_{0};

  Instant wireFreeAt_{0};
  Instant nextSensingAt_{0};
  // At the interface's side, not yet taken, with when each came off the wire.
  struct ArrivedByte {
    std::uint8_t byte;
    Instant at;
  };
  std::deque<ArrivedByte> arrived_;
  std::uint64_t bytesDelivered_ = 0;
};

// The link for "demo" and "demo:OPTIONS" (options separated by commas: "fast" for no
// wire pacing, "quiet" for no active sensing); nullptr with a message for another option.
std::unique_ptr<MidiLink> OpenDemoInstrument(std::string_view portArgument, std::string& error);

}  // namespace vostrika::platform
