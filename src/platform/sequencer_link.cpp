#include "platform/sequencer_link.h"

#include <RtMidi.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>

#include "platform/alsa_quiet.h"
#include "platform/port_refusal.h"
#include "platform/sequencer_ports.h"

namespace vostrika::platform {

namespace {

constexpr std::string_view Prefix = "seq:";
constexpr const char* ClientName = "vostrika";
constexpr const char* InputPortName = "in";
constexpr const char* OutputPortName = "out";
// Only the polled queue of RtMidi has a limit; the callback form hands on everything.
constexpr unsigned RtMidiQueueLimit = 100;
// How often the interrupt thread looks whether the connections still stand.
constexpr Instant ConnectionCheckInterval = Milliseconds(100);

snd_seq_addr_t Address(const SequencerPort& port) {
  return {static_cast<unsigned char>(port.client), static_cast<unsigned char>(port.port)};
}

// RtMidi makes a client for each direction. Each starts under a name no other client
// has, so that the program finds its own ports among those of any other copy running,
// and is then named after the program.
std::string UniqueClientName(const char* direction) {
  static std::atomic<int> serial{0};
  return std::string(ClientName) + "-" + std::to_string(getpid()) + "-" + direction + "-" +
         std::to_string(serial.fetch_add(1));
}

std::optional<SequencerPort> FindOwnPort(snd_seq_t* control, const std::string& clientName,
                                         const char* portName) {
  for (const SequencerPort& port : SequencerPorts(control)) {
    if (port.ownProcess && port.clientName == clientName && port.portName == portName) return port;
  }
  return std::nullopt;
}

struct FreeSubscription {
  void operator()(snd_seq_port_subscribe_t* subscription) const {
    snd_seq_port_subscribe_free(subscription);
  }
};
using Subscription = std::unique_ptr<snd_seq_port_subscribe_t, FreeSubscription>;

Subscription MakeSubscription(const snd_seq_addr_t& sender, const snd_seq_addr_t& destination) {
  snd_seq_port_subscribe_t* raw = nullptr;
  if (snd_seq_port_subscribe_malloc(&raw) < 0) return nullptr;
  snd_seq_port_subscribe_set_sender(raw, &sender);
  snd_seq_port_subscribe_set_dest(raw, &destination);
  return Subscription(raw);
}

}  // namespace

std::unique_ptr<SequencerLink> SequencerLink::Open(std::string_view spec, std::string& error) {
  const std::string_view target = spec.substr(std::min(spec.size(), Prefix.size()));
  if (!spec.starts_with(Prefix) || target.empty()) {
    error = PortRefusal(spec, "expected seq:CLIENT or seq:CLIENT:PORT");
    return nullptr;
  }
  SilenceAlsaLibrary();
  snd_seq_t* control = nullptr;
  const int opened = snd_seq_open(&control, "default", SND_SEQ_OPEN_OUTPUT, SND_SEQ_NONBLOCK);
  if (opened < 0) {
    error = PortRefusal(spec, std::string("no ALSA sequencer (") + snd_strerror(opened) + ")");
    return nullptr;
  }
  snd_seq_set_client_name(control, ClientName);
  std::unique_ptr<SequencerLink> link(new SequencerLink(control));
  if (!link->Start(spec, target, error)) return nullptr;
  return link;
}

SequencerLink::SequencerLink(snd_seq_t* control)
    : control_(control),
      assembler_(SequencerSysexPieceBytes,
                 [this](std::span<const std::uint8_t> message) { Emit(message); }) {}

SequencerLink::~SequencerLink() {
  // The clients go first, and their connections with them.
  input_.reset();
  output_.reset();
  snd_seq_close(control_);
}

bool SequencerLink::Start(std::string_view spec, std::string_view target, std::string& error) {
  std::vector<SequencerPort> peers = SequencerPorts(control_);
  std::erase_if(peers, [target](const SequencerPort& port) {
    return port.ownProcess || !SequencerTargetNames(target, port);
  });
  if (peers.empty()) {
    error = PortRefusal(spec, "no sequencer port matches " + std::string(target));
    return false;
  }

  const RtMidiErrorCallback noteError = [](RtMidiError::Type, const std::string& text,
                                           void* self) {
    static_cast<SequencerLink*>(self)->NoteError(text);
  };
  const RtMidiIn::RtMidiCallback deliver = [](double, std::vector<unsigned char>* message,
                                              void* self) {
    static_cast<SequencerLink*>(self)->Deliver(*message);
  };
  const std::string inputClient = UniqueClientName(InputPortName);
  const std::string outputClient = UniqueClientName(OutputPortName);
  try {
    input_ = std::make_unique<RtMidiIn>(RtMidi::LINUX_ALSA, inputClient, RtMidiQueueLimit);
    input_->setErrorCallback(noteError, this);
    // System exclusive, timing and active sensing all reach the interface.
    input_->ignoreTypes(false, false, false);
    input_->setCallback(deliver, this);
    input_->openVirtualPort(InputPortName);
    output_ = std::make_unique<RtMidiOut>(RtMidi::LINUX_ALSA, outputClient);
    output_->setErrorCallback(noteError, this);
    output_->openVirtualPort(OutputPortName);
  } catch (const RtMidiError& failure) {
    NoteError(failure.getMessage());
  }
  const auto ownInput = FindOwnPort(control_, inputClient, InputPortName);
  const auto ownOutput = FindOwnPort(control_, outputClient, OutputPortName);
  if (!ownInput || !ownOutput) {
    const std::string reason = LastError();
    error = PortRefusal(spec, reason.empty() ? "the program's own ports cannot be made" : reason);
    return false;
  }
  input_->setClientName(ClientName);
  output_->setClientName(ClientName);

  std::string reason;
  for (const SequencerPort& peer : peers) {
    if (peer.readable) Subscribe({Address(peer), Address(*ownInput)}, reason);
    if (peer.writable) Subscribe({Address(*ownOutput), Address(peer)}, reason);
  }
  if (connections_.empty()) {
    error = PortRefusal(spec, "cannot connect to " + std::string(target) + " (" + reason + ")");
    return false;
  }
  return true;
}

void SequencerLink::Subscribe(const Connection& connection, std::string& reason) {
  const Subscription subscription = MakeSubscription(connection.sender, connection.destination);
  if (!subscription) return;
  const int result = snd_seq_subscribe_port(control_, subscription.get());
  // A connection that was there already (made in a patchbay) serves as well.
  if (result < 0 && result != -EBUSY) {
    if (reason.empty()) reason = snd_strerror(result);
    return;
  }
  connections_.push_back(connection);
}

void SequencerLink::CheckConnections() {
  const bool anyLeft = std::any_of(connections_.begin(), connections_.end(),
                                   [this](const Connection& connection) {
    const Subscription subscription =
        MakeSubscription(connection.sender, connection.destination);
    return subscription && snd_seq_get_port_subscription(control_, subscription.get()) == 0;
  });
  if (!anyLeft) connected_.store(false);
}

bool SequencerLink::Send(std::uint8_t byte) {
  if (!connected_.load()) return false;
  assembler_.Push(byte);
  return true;
}

void SequencerLink::Emit(std::span<const std::uint8_t> message) {
  output_->sendMessage(message.data(), message.size());
}

void SequencerLink::Receive(std::vector<std::uint8_t>& bytes) {
  std::lock_guard lock(arrivedMutex_);
  // Whatever came before the connection went away is still delivered.
  bytes.insert(bytes.end(), arrived_.begin(), arrived_.end());
  arrived_.clear();
}

void SequencerLink::Deliver(const std::vector<unsigned char>& message) {
  if (!connected_.load()) return;
  {
    std::lock_guard lock(arrivedMutex_);
    arrived_.insert(arrived_.end(), message.begin(), message.end());
  }
  wake_.Wake();
}

void SequencerLink::WaitForInput(Instant deadline) {
  const Instant now = CurrentClock().Now();
  if (now >= nextCheck_) {
    CheckConnections();
    nextCheck_ = now + ConnectionCheckInterval;
  }
  wake_.WaitUntil(CurrentClock(), std::min(deadline, nextCheck_));
}

void SequencerLink::NoteError(const std::string& text) {
  ++errorsReported_;
  std::lock_guard lock(errorMutex_);
  rtMidiError_ = text;
}

std::string SequencerLink::LastError() {
  std::lock_guard lock(errorMutex_);
  return rtMidiError_;
}

}  // namespace vostrika::platform
