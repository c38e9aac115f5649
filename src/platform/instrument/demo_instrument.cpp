#include "platform/instrument/demo_instrument.h"

#include <algorithm>
#include <numeric>

#include "sysex/midi_bytes.h"

namespace vostrika::platform {

namespace {

using sysex::midi::ActiveSensing;
using sysex::midi::EndOfExclusive;
using sysex::midi::FirstRealTimeByte;
using sysex::midi::StartOfExclusive;
using sysex::midi::StatusBit;

constexpr std::uint8_t DataMask = 0x7F;

// The universal non-real-time message of general information (06): its identity request
// (01), sent to one device or to every one (7F), and the reply (02).
constexpr std::uint8_t UniversalNonRealTime = 0x7E;
constexpr std::uint8_t EveryDevice = 0x7F;
constexpr std::uint8_t GeneralInformation = 0x06;
constexpr std::uint8_t IdentityRequest = 0x01;
constexpr std::uint8_t IdentityReply = 0x02;
constexpr std::size_t IdentityRequestBytes = 6;

// Bytes of a request header: F0, manufacturer, device, message type.
constexpr std::size_t HeaderBytes = 4;
constexpr std::size_t VoiceNumberAt = 4;
constexpr std::size_t VoiceDataAt = 5;
// Longer messages are not for this instrument; they are not kept whole.
constexpr std::size_t LongestMessageKept = 256;

constexpr std::array<std::string_view, DemoVoiceCount> FactoryNames{
    "Glass Bell", "Warm Pad",   "Brass Sect", "Soft Piano", "Slap Bass",  "Hollow Str", "Tine Keys",
    "Choir Aah",  "Sync Lead",  "Marimba",    "Church Org", "Pluck Harp", "Dark Drone", "Bright EP",
    "Wood Flute", "Steel Gtr",  "Sub Bass",   "Vox Shimmr", "Clav Funk",  "Noise Wash", "Koto Pick",
    "Poly Saw",   "Tubular Bl", "Reed Oboe",  "Fretless",   "Space Bell", "Hard Lead",  "Celesta",
    "Ana Strngs", "Log Drum",   "Whistle",    "Init Voice"};

std::vector<std::uint8_t> Header(std::uint8_t messageType) {
  return {StartOfExclusive, DemoManufacturerId, DemoDeviceId, messageType};
}

}  // namespace

DemoVoice FactoryVoice(int voice) {
  DemoVoice data{};
  const std::string_view name = FactoryNames[static_cast<std::size_t>(voice) % FactoryNames.size()];
  std::fill(data.begin(), data.begin() + DemoVoiceNameLength, ' ');
  std::copy(name.begin(), name.end(), data.begin());
  // 54 parameters (levels, rates, tunings), different for every voice and all 7-bit.
  for (std::size_t i = DemoVoiceNameLength; i < DemoVoiceDataBytes; ++i) {
    const std::size_t value = static_cast<std::size_t>(voice) * 37u + i * 11u + (i * i) % 17u;
    data[i] = static_cast<std::uint8_t>(value & DataMask);
  }
  return data;
}

std::uint8_t DemoChecksum(std::span<const std::uint8_t> data) {
  const unsigned sum = std::accumulate(data.begin(), data.end(), 0u);
  return static_cast<std::uint8_t>((0x80u - (sum & DataMask)) & DataMask);
}

std::vector<std::uint8_t> DemoVoiceMessage(int voice, const DemoVoice& data) {
  std::vector<std::uint8_t> message = Header(demo_message::VoiceData);
  message.push_back(static_cast<std::uint8_t>(voice));
  message.insert(message.end(), data.begin(), data.end());
  message.push_back(DemoChecksum(data));
  message.push_back(EndOfExclusive);
  return message;
}

DemoInstrument::DemoInstrument(DemoInstrumentSettings settings) : settings_(settings) {
  for (int voice = 0; voice < DemoVoiceCount; ++voice) {
    voices_[static_cast<std::size_t>(voice)] = FactoryVoice(voice);
  }
}

bool DemoInstrument::Send(std::uint8_t byte) {
  bool answering = false;
  {
    std::lock_guard lock(mutex_);
    const Instant now = CurrentClock().Now();
    StartOnce(now);
    AdvanceTo(now);
    const std::size_t answersBefore = answers_.size();
    Hear(byte, now);
    answering = answers_.size() != answersBefore;
  }
  // A waiting interrupt thread learns of the earlier input time.
  if (answering) wake_.Wake();
  return true;
}

void DemoInstrument::Receive(std::vector<std::uint8_t>& bytes, std::size_t most) {
  std::lock_guard lock(mutex_);
  const Instant now = CurrentClock().Now();
  StartOnce(now);
  AdvanceTo(now);
  const auto end = arrived_.begin() + static_cast<std::ptrdiff_t>(std::min(most, arrived_.size()));
  for (auto waiting = arrived_.begin(); waiting != end; ++waiting) bytes.push_back(waiting->byte);
  arrived_.erase(arrived_.begin(), end);
}

void DemoInstrument::DiscardInput() {
  std::lock_guard lock(mutex_);
  const Instant now = CurrentClock().Now();
  StartOnce(now);
  AdvanceTo(now);
  arrived_.clear();
}

void DemoInstrument::WaitForInput(Instant deadline) {
  wake_.WaitUntil(CurrentClock(), std::min(deadline, NextInputTime()));
}

Instant DemoInstrument::NextInputTime() {
  std::lock_guard lock(mutex_);
  const Instant now = CurrentClock().Now();
  StartOnce(now);
  // Bytes waiting to be taken came when they came, however long ago.
  if (!arrived_.empty()) return arrived_.front().at;
  NextByte next{};
  return PeekNext(next) ? next.at : Instant::max();
}

std::vector<DemoInstrument::HeardByte> DemoInstrument::Heard() const {
  std::lock_guard lock(mutex_);
  return heard_;
}

std::array<DemoVoice, DemoVoiceCount> DemoInstrument::Voices() const {
  std::lock_guard lock(mutex_);
  return voices_;
}

void DemoInstrument::SetVoice(int voice, const DemoVoice& data) {
  std::lock_guard lock(mutex_);
  voices_.at(static_cast<std::size_t>(voice)) = data;
}

int DemoInstrument::VoicesStored() const {
  std::lock_guard lock(mutex_);
  return voicesStored_;
}

int DemoInstrument::VoiceMessagesRefused() const {
  std::lock_guard lock(mutex_);
  return voiceMessagesRefused_;
}

std::uint64_t DemoInstrument::BytesDelivered() const {
  std::lock_guard lock(mutex_);
  return bytesDelivered_;
}

void DemoInstrument::StartOnce(Instant now) {
  if (started_) return;
  started_ = true;
  wireFreeAt_ = now;
  nextSensingAt_ = now + DemoActiveSensingInterval;
}

Instant DemoInstrument::ByteTime() const {
  if (settings_.bytesPerSecond <= 0) return Instant{0};
  return Instant{std::chrono::seconds(1)} / settings_.bytesPerSecond;
}

bool DemoInstrument::PeekNext(NextByte& next) const {
  const bool haveData = !answers_.empty();
  const Instant dataStart =
      haveData ? std::max(wireFreeAt_, answers_.front().readyAt) : Instant::max();
  const Instant sensingStart =
      settings_.activeSensing ? std::max(wireFreeAt_, nextSensingAt_) : Instant::max();
  if (!haveData && !settings_.activeSensing) return false;
  // Active sensing is a real-time byte: it goes between any two bytes of a message.
  next.sensing = sensingStart <= dataStart;
  next.at = (next.sensing ? sensingStart : dataStart) + ByteTime();
  return true;
}

void DemoInstrument::AdvanceTo(Instant now) {
  // A handshake dump whose acknowledge did not come in time has ended.
  if (awaitingAcknowledge_ && now > acknowledgeDeadline_) {
    awaitingAcknowledge_ = false;
    handshakeRemaining_.clear();
  }
  // After a stall of the caller, one active-sensing byte stands for the missed ones.
  if (settings_.activeSensing && nextSensingAt_ + DemoActiveSensingInterval < now) {
    nextSensingAt_ = now;
  }
  NextByte next{};
  while (PeekNext(next) && next.at <= now) {
    wireFreeAt_ = next.at;
    ++bytesDelivered_;
    if (next.sensing) {
      arrived_.push_back({ActiveSensing, next.at});
      nextSensingAt_ = next.at - ByteTime() + DemoActiveSensingInterval;
      continue;
    }
    Answer& answer = answers_.front();
    arrived_.push_back({answer.bytes[answer.sent++], next.at});
    if (answer.sent < answer.bytes.size()) continue;
    if (answer.awaitsAcknowledge && !handshakeRemaining_.empty()) {
      awaitingAcknowledge_ = true;
      acknowledgeDeadline_ = next.at + DemoHandshakeTimeout;
    }
    answers_.pop_front();
  }
}

void DemoInstrument::Hear(std::uint8_t byte, Instant now) {
  if (settings_.keepsWhatItHears) heard_.push_back({byte, now});
  if (byte >= FirstRealTimeByte) return;  // real-time bytes do not interrupt a message
  if (byte == StartOfExclusive) {
    message_.assign(1, byte);
    inMessage_ = true;
    return;
  }
  if (!inMessage_) return;
  if ((byte & StatusBit) != 0 && byte != EndOfExclusive) {
    inMessage_ = false;  // any other status byte ends an unfinished message
    return;
  }
  if (message_.size() < LongestMessageKept) message_.push_back(byte);
  if (byte != EndOfExclusive) return;
  inMessage_ = false;
  Obey(message_, now);
}

void DemoInstrument::Obey(const std::vector<std::uint8_t>& message, Instant now) {
  if (message.size() > 1 && message[1] == UniversalNonRealTime) {
    AnswerIdentityRequest(message, now);
    return;
  }
  // The shortest message is a header and F7.
  if (message.size() < HeaderBytes + 1 || message[1] != DemoManufacturerId ||
      message[2] != DemoDeviceId) {
    return;
  }
  const std::size_t size = message.size();
  switch (message[3]) {
    case demo_message::BankRequest:
      if (size == HeaderBytes + 1) AnswerVoices(0, DemoVoiceCount - 1, false, now);
      break;
    case demo_message::VoiceRequest:
      if (size == HeaderBytes + 2 && message[VoiceNumberAt] < DemoVoiceCount) {
        AnswerVoices(message[VoiceNumberAt], message[VoiceNumberAt], false, now);
      }
      break;
    case demo_message::HandshakeBankRequest:
      if (size == HeaderBytes + 1) AnswerVoices(0, DemoVoiceCount - 1, true, now);
      break;
    case demo_message::Acknowledge:
      if (size == HeaderBytes + 1 && awaitingAcknowledge_ && now <= acknowledgeDeadline_) {
        awaitingAcknowledge_ = false;
        answers_.push_back({handshakeRemaining_.front(), now + DemoReplyLatency, true});
        handshakeRemaining_.pop_front();
      }
      break;
    case demo_message::VoiceData:
      StoreVoice(message);
      break;
    default:
      break;
  }
}

void DemoInstrument::AnswerVoices(int first, int last, bool handshake, Instant now) {
  if (!handshake) {
    Answer answer{{}, now + DemoReplyLatency};
    for (int voice = first; voice <= last; ++voice) {
      const std::vector<std::uint8_t> message =
          DemoVoiceMessage(voice, voices_[static_cast<std::size_t>(voice)]);
      answer.bytes.insert(answer.bytes.end(), message.begin(), message.end());
    }
    answers_.push_back(std::move(answer));
    return;
  }
  // One handshake dump at a time: a second request while one runs is not answered.
  const bool handshakeRunning = awaitingAcknowledge_ || !handshakeRemaining_.empty() ||
                                std::any_of(answers_.begin(), answers_.end(),
                                            [](const Answer& a) { return a.awaitsAcknowledge; });
  if (handshakeRunning) return;
  for (int voice = first; voice <= last; ++voice) {
    handshakeRemaining_.push_back(
        DemoVoiceMessage(voice, voices_[static_cast<std::size_t>(voice)]));
  }
  answers_.push_back({handshakeRemaining_.front(), now + DemoReplyLatency, true});
  handshakeRemaining_.pop_front();
}

void DemoInstrument::AnswerIdentityRequest(const std::vector<std::uint8_t>& message, Instant now) {
  const bool forThisDevice = message.size() == IdentityRequestBytes &&
                             (message[2] == EveryDevice || message[2] == DemoDeviceId) &&
                             message[3] == GeneralInformation && message[4] == IdentityRequest;
  if (!forThisDevice) return;
  std::vector<std::uint8_t> reply{StartOfExclusive,   UniversalNonRealTime, DemoDeviceId,
                                  GeneralInformation, IdentityReply,        DemoManufacturerId};
  reply.insert(reply.end(), DemoIdentity.begin(), DemoIdentity.end());
  reply.push_back(EndOfExclusive);
  answers_.push_back({std::move(reply), now + DemoReplyLatency});
}

void DemoInstrument::StoreVoice(const std::vector<std::uint8_t>& message) {
  const bool wellFormed = message.size() == DemoVoiceMessageBytes &&
                          message[VoiceNumberAt] < DemoVoiceCount &&
                          std::all_of(message.begin() + VoiceDataAt, message.end() - 1,
                                      [](std::uint8_t byte) { return (byte & StatusBit) == 0; });
  if (!wellFormed) {
    ++voiceMessagesRefused_;
    return;
  }
  DemoVoice data{};
  std::copy_n(message.begin() + VoiceDataAt, DemoVoiceDataBytes, data.begin());
  if (DemoChecksum(data) != message[VoiceDataAt + DemoVoiceDataBytes]) {
    ++voiceMessagesRefused_;
    return;
  }
  voices_[message[VoiceNumberAt]] = data;
  ++voicesStored_;
}

std::unique_ptr<MidiLink> OpenDemoInstrument(std::string_view portArgument, std::string& error) {
  DemoInstrumentSettings settings{.keepsWhatItHears = false};
  const std::size_t colon = portArgument.find(':');
  std::string_view options =
      colon == std::string_view::npos ? std::string_view{} : portArgument.substr(colon + 1);
  while (!options.empty()) {
    const std::size_t comma = options.find(',');
    const std::string_view option = options.substr(0, comma);
    options = comma == std::string_view::npos ? std::string_view{} : options.substr(comma + 1);
    if (option == "fast") {
      settings.bytesPerSecond = 0;
    } else if (option == "quiet") {
      settings.activeSensing = false;
    } else {
      error = "demo: unknown option \"" + std::string(option) + "\" (options: fast, quiet)";
      return nullptr;
    }
  }
  return std::make_unique<DemoInstrument>(settings);
}

}  // namespace vostrika::platform
