// The ports of the ALSA sequencer that another program can be connected to, and which
// of them a --port=seq:TARGET names:
//   seq:C       every port of client number C      seq:C:P   port P of client C
//   seq:NAME:P  port P of every client whose name contains NAME
//   seq:NAME    every port whose full name ("client:port") contains NAME
#pragma once

#include <alsa/asoundlib.h>

#include <string>
#include <string_view>
#include <vector>

namespace vostrika::platform {

struct SequencerPort {
  int client = 0;
  int port = 0;
  std::string clientName;
  std::string portName;
  bool readable = false;    // the program can receive from it
  bool writable = false;    // the program can send to it
  bool ownProcess = false;  // one of this program's own ports
};

// "seq:C:P", as --port= takes it, and "client name:port name".
std::string SequencerPortArgument(const SequencerPort& port);
std::string SequencerFullName(const SequencerPort& port);

// Whether `target` (what follows "seq:") names the port.
bool SequencerTargetNames(std::string_view target, const SequencerPort& port);

// The ports others may connect to, without the system's own (timer, announcements).
std::vector<SequencerPort> SequencerPorts(snd_seq_t* sequencer);

}  // namespace vostrika::platform
