/*
 * Opens one sequencer client for input and lookups and an RtMidi client for output, and connects
 * them to the ports the target names. Outgoing bytes go from Send through the assembler to Emit,
 * which hands whole messages to RtMidi; incoming events are drained by Receive and turned into
 * bytes by Append. Both directions look at connected_, which CheckConnections clears from within
 * WaitForInput, so a lost peer is noticed only while that wait keeps being called. The decoder,
 * the output and the connections are made by Start, so a link is usable only once Open has
 * returned it.
 */
#include "platform/sequencer_link.h"

#include <RtMidi.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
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
// Decoding a channel or system message needs no more than this.
constexpr std::size_t DecodedMessageBytes = 16;
// How often the interrupt thread looks whether the connections still stand.
constexpr Instant ConnectionCheckInterval = Milliseconds(100);

snd_seq_addr_t Address(int client, int port) {
  return {static_cast<unsigned char>(client), static_cast<unsigned char>(port)};
}
snd_seq_addr_t Address(const SequencerPort& port) {
  return Address(port.client, port.port);
}

// RtMidi makes a client of its own. It starts under a name no other client has, so that
// the program finds it among those of any other copy running, and is then named after
// the program.
std::string UniqueClientName() {
  // The process id separates running copies and the serial separates links within one process:
  // process 4711 gets "vostrika-4711-out-0", then "vostrika-4711-out-1".
  static std::atomic<int> serial{0};
  return std::string(ClientName) + "-" + std::to_string(getpid()) + "-out-" +
         std::to_string(serial.fetch_add(1));
}

// Both names and the process must match, since the input client already bears the program's plain
// name and other processes may use any name.
std::optional<SequencerPort> FindOwnPort(snd_seq_t* client, const std::string& clientName,
                                         const char* portName) {
  for (const SequencerPort& port : SequencerPorts(client)) {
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

// Returns null when the allocation fails; Subscribe then skips the connection and CheckConnections
// counts it as gone.
Subscription MakeSubscription(const snd_seq_addr_t& sender, const snd_seq_addr_t& destination) {
  snd_seq_port_subscribe_t* raw = nullptr;
  if (snd_seq_port_subscribe_malloc(&raw) < 0) return nullptr;
  snd_seq_port_subscribe_set_sender(raw, &sender);
  snd_seq_port_subscribe_set_dest(raw, &destination);
  return Subscription(raw);
}

}  // namespace

std::unique_ptr<SequencerLink> SequencerLink::Open(std::string_view portArgument,
                                                   std::string& error) {
  // The cut is limited to the argument's length because substr throws beyond it: "se" yields an
  // empty target, while "seq:20:0" yields "20:0".
  const std::string_view target = portArgument.substr(std::min(portArgument.size(), Prefix.size()));
  if (!portArgument.starts_with(Prefix) || target.empty()) {
    error = PortRefusal(portArgument, "expected seq:CLIENT or seq:CLIENT:PORT");
    return nullptr;
  }
  SilenceAlsaLibrary();
  snd_seq_t* client = nullptr;
  // Non-blocking mode is what lets Receive read until nothing is left and then return instead of
  // hanging.
  const int opened = snd_seq_open(&client, "default", SND_SEQ_OPEN_DUPLEX, SND_SEQ_NONBLOCK);
  if (opened < 0) {
    error =
        PortRefusal(portArgument, std::string("no ALSA sequencer (") + snd_strerror(opened) + ")");
    return nullptr;
  }
  snd_seq_set_client_name(client, ClientName);
  // From here the link owns the client, so a failing Start closes it through the destructor. That
  // destructor must therefore cope with a link that has no decoder or output yet.
  std::unique_ptr<SequencerLink> link(new SequencerLink(client));
  if (!link->Start(portArgument, target, error)) return nullptr;
  return link;
}

SequencerLink::SequencerLink(snd_seq_t* client)
    : client_(client),
      assembler_(SequencerSysexPieceBytes,
                 [this](std::span<const std::uint8_t> message) { Emit(message); }) {}

SequencerLink::~SequencerLink() {
  // RtMidi's client goes first, and its connections with it.
  output_.reset();
  if (decoder_ != nullptr) snd_midi_event_free(decoder_);
  snd_seq_close(client_);
}

bool SequencerLink::Start(std::string_view portArgument, std::string_view target,
                          std::string& error) {
  std::vector<SequencerPort> peers = SequencerPorts(client_);
  // Ports of this process are dropped even when the target names them, so the output cannot be
  // looped back into the input.
  std::erase_if(peers, [target](const SequencerPort& port) {
    return port.ownProcess || !SequencerTargetNames(target, port);
  });
  if (peers.empty()) {
    error = PortRefusal(portArgument, "no sequencer port matches " + std::string(target));
    return false;
  }
  std::string reason;
  if (!MakeInputPort() || !wake_.Valid()) {
    error = PortRefusal(portArgument, std::string("the program's own port cannot be made (") +
                                          std::strerror(errno) + ")");
    return false;
  }
  if (!MakeOutput(reason)) {
    error = PortRefusal(portArgument, reason);
    return false;
  }
  // The lookup goes by the temporary unique name, so it has to come after the port is opened and
  // before the client is renamed below.
  const auto ownOutput = FindOwnPort(client_, outputClientName_, OutputPortName);
  if (!ownOutput) {
    error = PortRefusal(portArgument, "the program's own port cannot be made");
    return false;
  }
  output_->setClientName(ClientName);

  const snd_seq_addr_t ownInput = Address(snd_seq_client_id(client_), inputPort_);
  // A peer that is both readable and writable gets two connections. Failures are tolerated one by
  // one; only when none succeeds does Start fail, with the first failure as the reason.
  for (const SequencerPort& peer : peers) {
    if (peer.readable) Subscribe({Address(peer), ownInput}, reason);
    if (peer.writable) Subscribe({Address(*ownOutput), Address(peer)}, reason);
  }
  if (connections_.empty()) {
    error =
        PortRefusal(portArgument, "cannot connect to " + std::string(target) + " (" + reason + ")");
    return false;
  }
  return true;
}

bool SequencerLink::MakeInputPort() {
  // A pool the kernel cannot give leaves the default one: the link still works.
  snd_seq_set_client_pool_input(client_, SequencerInputPoolEvents);
  snd_seq_set_input_buffer_size(client_, SequencerInputBufferBytes);
  // The write capabilities are seen from the other side: they let other clients send to this port
  // and subscribe it as a destination.
  inputPort_ = snd_seq_create_simple_port(
      client_, InputPortName, SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE,
      SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_APPLICATION);
  if (inputPort_ < 0 || snd_midi_event_new(DecodedMessageBytes, &decoder_) < 0) return false;
  // Every message decoded with its status byte, as the interface would hear it.
  snd_midi_event_no_status(decoder_, 1);
  const int count = snd_seq_poll_descriptors_count(client_, POLLIN);
  inputPolls_.resize(static_cast<std::size_t>(std::max(count, 0)));
  snd_seq_poll_descriptors(client_, inputPolls_.data(), static_cast<unsigned>(inputPolls_.size()),
                           POLLIN);
  return true;
}

// RtMidi can fail in two ways here: by throwing, or, once the callback is set, by reporting
// through it. The callback leaves its text in outputError_, so an empty text after the port is
// opened means success.
bool SequencerLink::MakeOutput(std::string& reason) {
  outputClientName_ = UniqueClientName();
  try {
    output_ = std::make_unique<RtMidiOut>(RtMidi::LINUX_ALSA, outputClientName_);
    output_->setErrorCallback(
        [](RtMidiError::Type, const std::string& text, void* self) {
          static_cast<SequencerLink*>(self)->NoteOutputError(text);
        },
        this);
    output_->openVirtualPort(OutputPortName);
  } catch (const RtMidiError& failure) {
    reason = failure.getMessage();
    return false;
  }
  std::lock_guard lock(errorMutex_);
  reason = outputError_;
  return reason.empty();
}

// Records only connections that stand, as CheckConnections later searches this list. The reason
// keeps the first failure and is not overwritten by later ones.
void SequencerLink::Subscribe(const Connection& connection, std::string& reason) {
  const Subscription subscription = MakeSubscription(connection.sender, connection.destination);
  if (!subscription) return;
  const int result = snd_seq_subscribe_port(client_, subscription.get());
  // A connection that was there already (made in a patchbay) serves as well.
  if (result < 0 && result != -EBUSY) {
    if (reason.empty()) reason = snd_strerror(result);
    return;
  }
  connections_.push_back(connection);
}

// One surviving connection is enough: with two made and one undone, the link stays connected.
// Clearing the flag is final, since nothing sets it again, even if the peer comes back.
void SequencerLink::CheckConnections() {
  const bool anyLeft =
      std::any_of(connections_.begin(), connections_.end(), [this](const Connection& connection) {
        const Subscription subscription =
            MakeSubscription(connection.sender, connection.destination);
        return subscription && snd_seq_get_port_subscription(client_, subscription.get()) == 0;
      });
  if (!anyLeft) connected_.store(false);
}

// True means that the byte was accepted, not that it went out: it may wait in the assembler until
// its message is complete. A later failure shows up only in OutputErrors.
bool SequencerLink::Send(std::uint8_t byte) {
  if (!connected_.load()) return false;
  assembler_.Push(byte);
  return true;
}

void SequencerLink::Emit(std::span<const std::uint8_t> message) {
  output_->sendMessage(message.data(), message.size());
}

// Drains the client until a read reports an error, which is also how an empty queue looks in
// non-blocking mode. An overrun is counted and reading goes on, because events that survived it
// may still be waiting.
void SequencerLink::Receive(std::vector<std::uint8_t>& bytes) {
  for (;;) {
    snd_seq_event_t* event = nullptr;
    const int result = snd_seq_event_input(client_, &event);
    if (result == -ENOSPC) {
      ++inputOverruns_;
      continue;
    }
    if (result < 0 || event == nullptr) return;
    // After a loss the events are still taken, so that none is left to wake the wait.
    if (connected_.load()) Append(*event, bytes);
  }
}

// Exclusive data is copied straight from the event because its length varies and may exceed the
// 16-byte decoding buffer. The copy must be made before the next read, as the event lies in the
// library's buffer.
void SequencerLink::Append(const snd_seq_event_t& event, std::vector<std::uint8_t>& bytes) {
  if (event.type == SND_SEQ_EVENT_SYSEX) {
    const auto* data = static_cast<const std::uint8_t*>(event.data.ext.ptr);
    bytes.insert(bytes.end(), data, data + event.data.ext.len);
    return;
  }
  std::array<unsigned char, DecodedMessageBytes> decoded{};
  // Events that are not MIDI (connections made and undone) decode to nothing.
  const long count = snd_midi_event_decode(decoder_, decoded.data(), decoded.size(), &event);
  if (count > 0) bytes.insert(bytes.end(), decoded.begin(), decoded.begin() + count);
}

// May return before the deadline without input, so callers have to loop. With a deadline 250 ms
// away the poll ends after 100 ms at most, when the next connection check is due.
void SequencerLink::WaitForInput(Instant deadline) {
  const Instant now = CurrentClock().Now();
  if (now >= nextCheck_) {
    CheckConnections();
    nextCheck_ = now + ConnectionCheckInterval;
  }
  // Events read into the library's buffer but not yet taken would not wake the poll.
  if (snd_seq_event_input_pending(client_, 0) > 0) return;
  std::vector<pollfd> watched{{wake_.Descriptor(), POLLIN, 0}};
  watched.insert(watched.end(), inputPolls_.begin(), inputPolls_.end());
  // Entry 0 is the wake descriptor, and only that one is emptied here; sequencer events stay
  // queued for Receive.
  if (PollUntil(watched, std::min(deadline, nextCheck_)) > 0 &&
      (watched[0].revents & POLLIN) != 0) {
    wake_.Drain();
  }
}

// Reached from RtMidi's callback. The counter is atomic and can be read without the lock, but the
// text needs it because MakeOutput copies the string.
void SequencerLink::NoteOutputError(const std::string& text) {
  ++outputErrors_;
  std::lock_guard lock(errorMutex_);
  outputError_ = text;
}

}  // namespace vostrika::platform
