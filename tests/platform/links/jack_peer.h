// Another program on the same JACK server, as the instrument of a test: a client with
// the MIDI ports "in" and "out" that keeps every byte it receives and plays bytes out,
// paced or as fast as JACK takes them, in events of whole messages (a long exclusive in
// pieces). It can also answer requests as the demo instrument does (on the installed
// clock, which must be a real one).
#pragma once

#include <jack/jack.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/instrument/demo_instrument.h"
#include "platform/links/byte_ring.h"

namespace vostrika::testing {

struct JackPeerSettings {
  // 0: as fast as the port buffer of each period takes them.
  int bytesPerSecond = 0;
  // The longest event it sends; a longer exclusive goes in pieces of this size.
  std::size_t eventBytes = 4096;
  // Answers the demo instrument's requests with its dumps, at its wire rate.
  bool answersRequests = false;
};

class JackPeer {
 public:
  JackPeer() = default;
  ~JackPeer() { Close(); }
  JackPeer(const JackPeer&) = delete;
  JackPeer& operator=(const JackPeer&) = delete;

  // Opens the client `name` on the process's default server; false with a reason.
  bool Open(const std::string& name, JackPeerSettings settings, std::string& problem);
  // The client goes away, and its connections with it.
  void Close();

  // Queues bytes to go out after those queued before.
  void Play(const std::vector<std::uint8_t>& bytes);
  // Whether everything queued has gone into a period's buffer.
  bool Played();
  // Every byte received so far, in order.
  std::vector<std::uint8_t> Received();
  // Every byte queued to go out so far (played and answers), in order.
  std::vector<std::uint8_t> Sent();
  // Waits until `count` bytes have come or nothing has come for `quiet`.
  std::vector<std::uint8_t> WaitForReceived(std::size_t count, std::chrono::milliseconds quiet);
  std::size_t LargestEventReceived() const { return largestEvent_.load(); }
  std::uint64_t BytesLostOnInput() const { return inputLost_.load(); }
  // Cycles the server reported as late (xruns) since the peer opened.
  std::uint64_t Xruns() const { return xruns_.load(); }

  // "name:in" and "name:out".
  std::string InputPortName() const;
  std::string OutputPortName() const;
  jack_client_t* Client() const { return client_; }

 private:
  static int Process(jack_nframes_t frames, void* self);
  static int CountXrun(void* self);
  void TakeInput(jack_nframes_t frames);
  void PlaceOutput(jack_nframes_t frames);
  void Work();
  // Adds bytes to go out; the caller holds mutex_.
  void Queue(const std::vector<std::uint8_t>& bytes);
  void MoveOutput();

  JackPeerSettings settings_;
  jack_client_t* client_ = nullptr;
  jack_port_t* input_ = nullptr;
  jack_port_t* output_ = nullptr;
  std::unique_ptr<platform::ByteRing> inputRing_;
  std::unique_ptr<platform::ByteRing> outputRing_;
  std::vector<std::uint8_t> scratch_;  // the audio thread's look at the next event
  double credit_ = 0;                  // bytes the pacing allows now
  double bytesPerFrame_ = 0;

  std::mutex mutex_;
  std::vector<std::uint8_t> received_;
  std::vector<std::uint8_t> sent_;
  std::vector<std::uint8_t> pending_;  // queued, not yet in the output ring
  std::unique_ptr<platform::DemoInstrument> instrument_;
  std::atomic<std::size_t> largestEvent_{0};
  std::atomic<std::uint64_t> inputLost_{0};
  std::atomic<std::uint64_t> xruns_{0};

  std::atomic<bool> stopping_{false};
  std::thread worker_;
};

}  // namespace vostrika::testing
