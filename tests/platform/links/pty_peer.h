// The other side of a pseudo-terminal, as a test's MIDI instrument: the test writes
// and reads raw bytes on the master; the program's link opens the terminal's path.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vostrika::testing {

class PtyPeer {
 public:
  PtyPeer();
  ~PtyPeer() { Close(); }
  PtyPeer(const PtyPeer&) = delete;
  PtyPeer& operator=(const PtyPeer&) = delete;

  // The terminal's path, for the link to open.
  const std::string& Path() const { return path_; }
  void Write(const std::vector<std::uint8_t>& bytes);
  // Writes as much of `bytes` as the terminal takes, until it has had no room for a
  // moment; how much.
  std::size_t Offer(const std::vector<std::uint8_t>& bytes);
  // Reads until `count` bytes have come or nothing more comes for a while.
  std::vector<std::uint8_t> Read(std::size_t count);
  // The instrument goes away.
  void Close();

 private:
  int master_ = -1;
  std::string path_;
};

}  // namespace vostrika::testing
