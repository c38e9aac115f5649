#include "platform/links/sequencer_ports.h"

#include <unistd.h>

#include <memory>
#include <utility>

#include "platform/links/decimal_digits.h"

namespace vostrika::platform {

namespace {

constexpr unsigned ReadableCaps = SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ;
constexpr unsigned WritableCaps = SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE;

bool NumberIs(std::string_view digits, int value) {
  return digits == std::to_string(value);
}

bool Contains(const std::string& text, std::string_view part) {
  return !part.empty() && text.find(part) != std::string::npos;
}

struct FreeClientInfo {
  void operator()(snd_seq_client_info_t* info) const { snd_seq_client_info_free(info); }
};
struct FreePortInfo {
  void operator()(snd_seq_port_info_t* info) const { snd_seq_port_info_free(info); }
};

}  // namespace

std::string SequencerPortArgument(const SequencerPort& port) {
  return "seq:" + std::to_string(port.client) + ":" + std::to_string(port.port);
}

std::string SequencerFullName(const SequencerPort& port) {
  return port.clientName + ":" + port.portName;
}

bool SequencerTargetNames(std::string_view target, const SequencerPort& port) {
  const std::size_t colon = target.find(':');
  const std::string_view client = target.substr(0, colon);
  const std::string_view rest =
      colon == std::string_view::npos ? std::string_view{} : target.substr(colon + 1);
  if (AllDigits(client)) {
    if (colon == std::string_view::npos) return NumberIs(client, port.client);
    return AllDigits(rest) && NumberIs(client, port.client) && NumberIs(rest, port.port);
  }
  if (AllDigits(rest)) return Contains(port.clientName, client) && NumberIs(rest, port.port);
  return Contains(SequencerFullName(port), target);
}

std::vector<SequencerPort> SequencerPorts(snd_seq_t* sequencer) {
  std::vector<SequencerPort> ports;
  snd_seq_client_info_t* rawClient = nullptr;
  snd_seq_port_info_t* rawPort = nullptr;
  if (snd_seq_client_info_malloc(&rawClient) < 0) return ports;
  const std::unique_ptr<snd_seq_client_info_t, FreeClientInfo> clientInfo(rawClient);
  if (snd_seq_port_info_malloc(&rawPort) < 0) return ports;
  const std::unique_ptr<snd_seq_port_info_t, FreePortInfo> portInfo(rawPort);
  const int ownPid = getpid();

  snd_seq_client_info_set_client(rawClient, -1);
  while (snd_seq_query_next_client(sequencer, rawClient) >= 0) {
    const int client = snd_seq_client_info_get_client(rawClient);
    if (client == SND_SEQ_CLIENT_SYSTEM) continue;
    const bool own = snd_seq_client_info_get_pid(rawClient) == ownPid;
    snd_seq_port_info_set_client(rawPort, client);
    snd_seq_port_info_set_port(rawPort, -1);
    while (snd_seq_query_next_port(sequencer, rawPort) >= 0) {
      const unsigned caps = snd_seq_port_info_get_capability(rawPort);
      if ((caps & SND_SEQ_PORT_CAP_NO_EXPORT) != 0) continue;
      SequencerPort port{client,
                         snd_seq_port_info_get_port(rawPort),
                         snd_seq_client_info_get_name(rawClient),
                         snd_seq_port_info_get_name(rawPort),
                         (caps & ReadableCaps) == ReadableCaps,
                         (caps & WritableCaps) == WritableCaps,
                         own};
      if (port.readable || port.writable) ports.push_back(std::move(port));
    }
  }
  return ports;
}

}  // namespace vostrika::platform
