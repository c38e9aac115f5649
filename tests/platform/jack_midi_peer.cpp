// A stand-alone instrument on JACK for tests that run the whole program (the end-to-end
// tests in a terminal): a client NAME with the ports "in" and "out" that answers the
// demo instrument's requests with its dumps at the MIDI wire rate, and on SIGTERM or
// SIGINT writes every byte it received to FILE.
//
//   jack_midi_peer NAME FILE
#include <csignal>
#include <fstream>
#include <iostream>
#include <thread>

#include "jack_peer.h"
#include "platform/real_clock.h"

namespace {
volatile std::sig_atomic_t ending = 0;
void End(int) {
  ending = 1;
}
}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: jack_midi_peer NAME FILE\n";
    return 2;
  }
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
  std::cout << "ready" << std::endl;
  while (ending == 0) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  const auto received = peer.Received();
  std::ofstream(argv[2], std::ios::binary)
      .write(reinterpret_cast<const char*>(received.data()),
             static_cast<std::streamsize>(received.size()));
  return 0;
}
