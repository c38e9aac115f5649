#include "platform/links/raw_midi_link.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <span>

#include "platform/links/alsa_quiet.h"
#include "platform/links/decimal_digits.h"
#include "platform/links/port_refusal.h"

namespace vostrika::platform {

namespace {

constexpr std::string_view Prefix = "hw:";
constexpr std::size_t ReadChunkBytes = 4096;
constexpr short Failure = POLLERR | POLLHUP | POLLNVAL;

// A card is named by its number or by its ALSA id ("VirMIDI", "UM2").
bool CardName(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_' || c == '-';
  });
}

// Wakes a reader for every byte, keeps an active-sensing byte off the wire at closing,
// and enlarges the buffer to at least `bufferBytes` (0: the port's own size); a port
// that refuses the size keeps its own. Returns the size the buffer has.
std::size_t Configure(snd_rawmidi_t* port, std::size_t bufferBytes) {
  snd_rawmidi_params_t* params = nullptr;
  if (snd_rawmidi_params_malloc(&params) < 0) return 0;
  std::size_t size = 0;
  if (snd_rawmidi_params_current(port, params) == 0) {
    snd_rawmidi_params_set_avail_min(port, params, 1);
    snd_rawmidi_params_set_no_active_sensing(port, params, 1);
    const std::size_t ownBytes = snd_rawmidi_params_get_buffer_size(params);
    snd_rawmidi_params_set_buffer_size(port, params, std::max(ownBytes, bufferBytes));
    if (snd_rawmidi_params(port, params) < 0) {
      snd_rawmidi_params_set_buffer_size(port, params, ownBytes);
      snd_rawmidi_params(port, params);
    }
    if (snd_rawmidi_params_current(port, params) == 0) {
      size = snd_rawmidi_params_get_buffer_size(params);
    }
  }
  snd_rawmidi_params_free(params);
  return size;
}

// Both directions, or the one the port has; a port another program holds is refused
// as busy rather than opened halfway.
int OpenPort(const std::string& name, snd_rawmidi_t*& input, snd_rawmidi_t*& output) {
  input = output = nullptr;
  const int both = snd_rawmidi_open(&input, &output, name.c_str(), SND_RAWMIDI_NONBLOCK);
  if (both == 0 || both == -EBUSY) return both;
  input = output = nullptr;
  const int outputOnly = snd_rawmidi_open(nullptr, &output, name.c_str(), SND_RAWMIDI_NONBLOCK);
  if (outputOnly == 0) return 0;
  output = nullptr;
  const int inputOnly = snd_rawmidi_open(&input, nullptr, name.c_str(), SND_RAWMIDI_NONBLOCK);
  if (inputOnly == 0) return 0;
  input = nullptr;
  return RawMidiOpenFailure(both, outputOnly, inputOnly);
}

}  // namespace

int RawMidiOpenFailure(int bothWays, int outputOnly, int inputOnly) {
  if (outputOnly == -EBUSY || inputOnly == -EBUSY) return -EBUSY;
  return bothWays;
}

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

std::optional<std::string> RawMidiArgumentOfNodePath(std::string_view path) {
  constexpr std::string_view NodePrefix = "/dev/snd/midiC";
  if (!path.starts_with(NodePrefix)) return std::nullopt;
  path.remove_prefix(NodePrefix.size());
  const std::size_t d = path.find('D');
  if (d == std::string_view::npos) return std::nullopt;
  const std::string_view card = path.substr(0, d);
  const std::string_view device = path.substr(d + 1);
  if (!AllDigits(card) || !AllDigits(device)) return std::nullopt;
  return std::string(Prefix).append(card).append(",").append(device);
}

std::optional<std::string> RawMidiArgumentOfDeviceNode(const std::string& path) {
  char resolved[PATH_MAX];
  struct stat status {};
  if (realpath(path.c_str(), resolved) == nullptr || stat(resolved, &status) != 0 ||
      !S_ISCHR(status.st_mode)) {
    return std::nullopt;
  }
  return RawMidiArgumentOfNodePath(resolved);
}

std::unique_ptr<RawMidiLink> RawMidiLink::Open(std::string_view portArgument, std::string& error,
                                               std::string_view shownName) {
  if (shownName.empty()) shownName = portArgument;
  if (!WellFormedRawMidiArgument(portArgument)) {
    error = PortRefusal(shownName, "expected hw:CARD,DEVICE or hw:CARD,DEVICE,SUBDEVICE");
    return nullptr;
  }
  SilenceAlsaLibrary();
  snd_rawmidi_t* input = nullptr;
  snd_rawmidi_t* output = nullptr;
  const int opened = OpenPort(std::string(portArgument), input, output);
  if (opened < 0) {
    error = PortRefusal(shownName, snd_strerror(opened));
    return nullptr;
  }
  if (input != nullptr) Configure(input, RawMidiInputBufferBytes);
  const std::size_t outputBufferBytes = output != nullptr ? Configure(output, 0) : 0;
  std::unique_ptr<RawMidiLink> link(new RawMidiLink(input, output, outputBufferBytes));
  if (!link->wake_.Valid()) {
    error = PortRefusal(shownName, std::strerror(link->wake_.Failure()));
    return nullptr;
  }
  // Some ports (a virtual raw MIDI device) drop what comes in until a reader has
  // asked for input once; what this first read brings is kept for the first Receive.
  if (input != nullptr) link->ReadChunk();
  if (!link->connected_.load()) {
    error = PortRefusal(shownName, "the port failed at its first read");
    return nullptr;
  }
  return link;
}

RawMidiLink::RawMidiLink(snd_rawmidi_t* input, snd_rawmidi_t* output, std::size_t outputBufferBytes)
    : input_(input), output_(output), outputBufferBytes_(outputBufferBytes) {
  polls_.push_back({wake_.Descriptor(), POLLIN, 0});
  if (input_ == nullptr) return;
  const int count = snd_rawmidi_poll_descriptors_count(input_);
  polls_.resize(1 + static_cast<std::size_t>(std::max(count, 0)));
  snd_rawmidi_poll_descriptors(input_, polls_.data() + 1, static_cast<unsigned>(polls_.size() - 1));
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
  if (!OutputTaken()) return false;
  const Instant callBegan = CurrentClock().Now();
  const ssize_t written = snd_rawmidi_write(output_, &byte, 1);
  lastSendTime_ = departures_.Of(callBegan, CurrentClock().Now());
  if (written == 1) return true;
  // A full buffer refuses for now; anything else is final.
  if (written < 0 && written != -EAGAIN && written != -EINTR) Lost();
  return false;
}

bool RawMidiLink::OutputTaken() {
  snd_rawmidi_status_t* status = nullptr;
  snd_rawmidi_status_alloca(&status);
  if (snd_rawmidi_status(output_, status) < 0) {
    Lost();
    return false;
  }
  return snd_rawmidi_status_get_avail(status) >= outputBufferBytes_;
}

void RawMidiLink::Receive(std::vector<std::uint8_t>& bytes, std::size_t most) {
  while (most > 0) {
    if (readAhead_.Empty() && !ReadChunk()) return;
    most -= readAhead_.HandOn(bytes, most);
  }
}

void RawMidiLink::DiscardInput() {
  readAhead_.Clear();
  if (input_ == nullptr || !connected_.load()) return;
  // Draining an input stream drops what its buffer holds.
  snd_rawmidi_drain(input_);
  CountOverruns();
}

bool RawMidiLink::ReadChunk() {
  std::vector<std::uint8_t>& chunk = readAhead_.Refill();
  if (input_ == nullptr || !connected_.load()) return false;
  chunk.resize(ReadChunkBytes);
  ssize_t count = 0;
  do {
    count = snd_rawmidi_read(input_, chunk.data(), chunk.size());
  } while (count == -EINTR);
  chunk.resize(count > 0 ? static_cast<std::size_t>(count) : 0);
  if (count < 0 && count != -EAGAIN) Lost();
  CountOverruns();
  return count > 0;
}

void RawMidiLink::CountOverruns() {
  snd_rawmidi_status_t* status = nullptr;
  snd_rawmidi_status_alloca(&status);
  // The kernel counts the bytes a full buffer dropped, and starts again from 0 each
  // time it is asked.
  if (snd_rawmidi_status(input_, status) == 0) inputLosses_ += snd_rawmidi_status_get_xruns(status);
}

void RawMidiLink::WaitForInput(Instant deadline) {
  // Bytes read ahead and not yet handed on would not wake the poll.
  if (!readAhead_.Empty()) return;
  // Once the port has failed its descriptors would report that at once, every time.
  const bool watchInput = input_ != nullptr && connected_.load();
  if (PollUntil(std::span(polls_.data(), watchInput ? polls_.size() : 1), deadline) <= 0) return;
  if ((polls_[0].revents & POLLIN) != 0) wake_.Drain();
  if (!watchInput) return;
  unsigned short events = 0;
  snd_rawmidi_poll_descriptors_revents(input_, polls_.data() + 1,
                                       static_cast<unsigned>(polls_.size() - 1), &events);
  // Bytes still waiting after a failure are taken by Receive, which then sees it.
  if ((events & Failure) != 0 && (events & POLLIN) == 0) Lost();
}

void RawMidiLink::Interrupt() {
  wake_.Wake();
}

}  // namespace vostrika::platform
