#include "platform/links/jack_ports.h"

#include <jack/midiport.h>

#include <mutex>

namespace vostrika::platform {

namespace {

constexpr const char* ListingClientName = "vostrika-list";

void DropJackMessage(const char*) {}

void SilenceJackLibrary() {
  static std::once_flag once;
  std::call_once(once, [] {
    jack_set_error_function(DropJackMessage);
    jack_set_info_function(DropJackMessage);
  });
}

}  // namespace

jack_client_t* OpenJackClient(const char* name, jack_status_t& status) {
  SilenceJackLibrary();
  return jack_client_open(name, JackNoStartServer, &status);
}

std::optional<std::vector<JackMidiPort>> JackMidiPorts() {
  jack_status_t status{};
  jack_client_t* client = OpenJackClient(ListingClientName, status);
  if (client == nullptr) return std::nullopt;
  std::vector<JackMidiPort> ports;
  if (const char** names = jack_get_ports(client, nullptr, JACK_DEFAULT_MIDI_TYPE, 0)) {
    for (const char** name = names; *name != nullptr; ++name) {
      const jack_port_t* port = jack_port_by_name(client, *name);
      if (port == nullptr) continue;
      const int flags = jack_port_flags(port);
      ports.push_back({*name, (flags & JackPortIsOutput) != 0, (flags & JackPortIsInput) != 0});
    }
    jack_free(static_cast<void*>(names));
  }
  jack_client_close(client);
  return ports;
}

}  // namespace vostrika::platform
