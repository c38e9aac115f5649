// A stand-alone instrument on JACK for tests that run the whole program (the end-to-end
// tests in a terminal): a client NAME with the ports "in" and "out" that answers the
// demo instrument's requests with its dumps at the MIDI wire rate. It keeps every byte
// it received in RECEIVED and every byte it sent in SENT, each file replaced whole as it
// grows, so a test can wait for a size and then compare; SIGTERM or SIGINT ends it.
//
//   jack_midi_peer NAME RECEIVED SENT
#include <csignal>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "jack_peer.h"
#include "platform/time/real_clock.h"

namespace {

volatile std::sig_atomic_t ending = 0;
void End(int) {
  ending = 1;
}

// Replaces `path` with `bytes` by a rename, so a reader never sees half of them.
bool Keep(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  const std::string temporary = path + ".new";
  {
    std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    if (!file.flush()) return false;
  }
  return std::rename(temporary.c_str(), path.c_str()) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::cerr << "usage: jack_midi_peer NAME RECEIVED SENT\n";
    return 2;
  }
  const std::string receivedPath = argv[2];
  const std::string sentPath = argv[3];
  vostrika::platform::RealClock clock;
  vostrika::platform::InstallClock(clock);
  std::signal(SIGTERM, End);
  std::signal(SIGINT, End);
  vostrika::testing::JackPeer peer;
  std::string problem;
  if (!peer.Open(argv[1], {.answersRequests = true}, problem)) {
    std::cerr << "jack_midi_peer: " << problem << "\n";
    return 1;
  }
  std::size_t keptReceived = 0;
  std::size_t keptSent = 0;
  if (!Keep(receivedPath, {}) || !Keep(sentPath, {})) {
    std::cerr << "jack_midi_peer: cannot write " << receivedPath << " or " << sentPath << "\n";
    return 1;
  }
  std::cout << "ready" << std::endl;
  while (ending == 0) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const auto received = peer.Received();
    const auto sent = peer.Sent();
    if (received.size() != keptReceived && Keep(receivedPath, received)) {
      keptReceived = received.size();
    }
    if (sent.size() != keptSent && Keep(sentPath, sent)) keptSent = sent.size();
  }
  return 0;
}
