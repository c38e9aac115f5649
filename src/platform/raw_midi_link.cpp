#include "platform/raw_midi_link.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstring>

#include "platform/alsa_quiet.h"
#include "platform/port_refusal.h"

namespace vostrika::platform {

namespace {

constexpr std::string_view Prefix = "hw:";
constexpr std::size_t ReadChunk = 4096;
constexpr short Failure = POLLERR | POLLHUP | POLLNVAL;

bool AllDigits(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
  });
}

// A card is named by its number or by its ALSA id ("VirMIDI", "UM2").
bool CardName(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_' || c == '-';
  });
}

// Enlarges the buffer and wakes a reader for every byte; a port that refuses the size
// keeps its own.
void Configure(snd_rawmidi_t* port, std::size_t bufferBytes) {
  snd_rawmidi_params_t* params = nullptr;
  if (snd_rawmidi_params_malloc(&params) < 0) return;
  if (snd_rawmidi_params_current(port, params) == 0) {
    snd_rawmidi_params_set_avail_min(port, params, 1);
    // Closing must not put an active-sensing byte on the wire that was never sent.
    snd_rawmidi_params_set_no_active_sensing(port, params, 1);
    const std::size_t ownBytes = snd_rawmidi_params_get_buffer_size(params);
    snd_rawmidi_params_set_buffer_size(port, params, std::max(ownBytes, bufferBytes));
    if (snd_rawmidi_params(port, params) < 0) {
      snd_rawmidi_params_set_buffer_size(port, params, ownBytes);
      snd_rawmidi_params(port, params);
    }
  }
  snd_rawmidi_params_free(params);
}

// Both directions, or the one the port has; a port another program holds is refused
// as busy rather than opened halfway.
int OpenPort(const std::string& name, snd_rawmidi_t*& input, snd_rawmidi_t*& output) {
  input = output = nullptr;
  const int both = snd_rawmidi_open(&input, &output, name.c_str(), SND_RAWMIDI_NONBLOCK);
  if (both == 0 || both == -EBUSY) return both;
  input = output = nullptr;
  if (snd_rawmidi_open(nullptr, &output, name.c_str(), SND_RAWMIDI_NONBLOCK) == 0) return 0;
  output = nullptr;
  if (snd_rawmidi_open(&input, nullptr, name.c_str(), SND_RAWMIDI_NONBLOCK) == 0) return 0;
  input = nullptr;
  return both;
}

}  // namespace

bool WellFormedRawMidiArgument(std::string_view portArgument) {
  if (!portArgument.starts_with(Prefix)) return false;
  std::string_view rest = portArgument.substr(Prefix.size());
  std::vector<std::string_view> fields;
  for (;;) {
    const std::size_t comma = rest.find(',');
    fields.push_back(rest.substr(0, comma));
    if (comma == std::string_view::npos) break;
    rest.remove_prefix(comma + 1);
  }
  if (fields.size() < 2 || fields.size() > 3 || !CardName(fields[0])) return false;
  return std::all_of(fields.begin() + 1, fields.end(), AllDigits);
}

std::unique_ptr<RawMidiLink> RawMidiLink::Open(std::string_view portArgument, std::string& error) {
  if (!WellFormedRawMidiArgument(portArgument)) {
    error = PortRefusal(portArgument, "expected hw:CARD,DEVICE or hw:CARD,DEVICE,SUBDEVICE");
    return nullptr;
  }
  SilenceAlsaLibrary();
  snd_rawmidi_t* input = nullptr;
  snd_rawmidi_t* output = nullptr;
  const int opened = OpenPort(std::string(portArgument), input, output);
  if (opened < 0) {
    error = PortRefusal(portArgument, snd_strerror(opened));
    return nullptr;
  }
  if (input != nullptr) Configure(input, RawMidiInputBufferBytes);
  if (output != nullptr) Configure(output, RawMidiOutputBufferBytes);
  std::unique_ptr<RawMidiLink> link(new RawMidiLink(input, output));
  if (!link->wake_.Valid()) {
    error = PortRefusal(portArgument, std::strerror(errno));
    return nullptr;
  }
  // Some ports (a virtual raw MIDI device) drop what comes in until a reader has
  // asked for input once; what this first read brings is kept for the first Receive.
  if (input != nullptr) link->ReadAvailable(link->firstInput_);
  return link;
}

RawMidiLink::RawMidiLink(snd_rawmidi_t* input, snd_rawmidi_t* output)
    : input_(input), output_(output) {
  if (input_ == nullptr) return;
  const int count = snd_rawmidi_poll_descriptors_count(input_);
  inputPolls_.resize(static_cast<std::size_t>(std::max(count, 0)));
  snd_rawmidi_poll_descriptors(input_, inputPolls_.data(),
                               static_cast<unsigned>(inputPolls_.size()));
}

RawMidiLink::~RawMidiLink() {
  if (input_ != nullptr) snd_rawmidi_close(input_);
  if (output_ != nullptr) {
    // What is still in the buffer goes out first, unless the port has failed.
    if (connected_.load()) snd_rawmidi_drain(output_);
    snd_rawmidi_close(output_);
  }
}

bool RawMidiLink::Send(std::uint8_t byte) {
  if (!connected_.load()) return false;
  // A port without MIDI OUT is like an interface whose OUT socket has no cable.
  if (output_ == nullptr) return true;
  const ssize_t written = snd_rawmidi_write(output_, &byte, 1);
  if (written == 1) return true;
  // A full buffer refuses for now; anything else is final.
  if (written < 0 && written != -EAGAIN && written != -EINTR) Lost();
  return false;
}

void RawMidiLink::Receive(std::vector<std::uint8_t>& bytes) {
  if (!firstInput_.empty()) {
    bytes.insert(bytes.end(), firstInput_.begin(), firstInput_.end());
    firstInput_.clear();
  }
  if (input_ != nullptr && connected_.load()) ReadAvailable(bytes);
}

void RawMidiLink::ReadAvailable(std::vector<std::uint8_t>& bytes) {
  std::array<std::uint8_t, ReadChunk> chunk{};
  for (;;) {
    const ssize_t count = snd_rawmidi_read(input_, chunk.data(), chunk.size());
    if (count > 0) {
      bytes.insert(bytes.end(), chunk.begin(), chunk.begin() + count);
      continue;
    }
    if (count == -EINTR) continue;
    if (count < 0 && count != -EAGAIN) Lost();
    return;
  }
}

void RawMidiLink::WaitForInput(Instant deadline) {
  std::vector<pollfd> watched{{wake_.Descriptor(), POLLIN, 0}};
  // Once the port has failed its descriptors would report that at once, every time.
  const bool watchInput = input_ != nullptr && connected_.load();
  if (watchInput) watched.insert(watched.end(), inputPolls_.begin(), inputPolls_.end());
  if (PollUntil(watched, deadline) <= 0) return;
  if ((watched[0].revents & POLLIN) != 0) wake_.Drain();
  if (!watchInput) return;
  unsigned short events = 0;
  snd_rawmidi_poll_descriptors_revents(input_, watched.data() + 1,
                                       static_cast<unsigned>(inputPolls_.size()), &events);
  // Bytes still waiting after a failure are taken by Receive, which then sees it.
  if ((events & Failure) != 0 && (events & POLLIN) == 0) Lost();
}

void RawMidiLink::Interrupt() {
  wake_.Wake();
}

}  // namespace vostrika::platform
