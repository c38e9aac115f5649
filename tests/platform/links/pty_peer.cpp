#include "pty_peer.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <stdexcept>

namespace vostrika::testing {

namespace {
// Long enough for a loaded machine; a test waits this long only when bytes are missing.
constexpr int QuietMs = 2000;
}  // namespace

PtyPeer::PtyPeer() {
  master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) {
    throw std::runtime_error("no pseudo-terminal");
  }
  path_ = ptsname(master_);
}

void PtyPeer::Write(const std::vector<std::uint8_t>& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t written = write(master_, bytes.data() + done, bytes.size() - done);
    if (written <= 0) throw std::runtime_error("pty peer: write failed");
    done += static_cast<std::size_t>(written);
  }
}

std::size_t PtyPeer::Offer(const std::vector<std::uint8_t>& bytes) {
  constexpr int NoRoomMs = 200;
  // Without blocking: a terminal's write waits until all of it has gone.
  const int flags = fcntl(master_, F_GETFL);
  fcntl(master_, F_SETFL, flags | O_NONBLOCK);
  std::size_t done = 0;
  while (done < bytes.size()) {
    pollfd watched{master_, POLLOUT, 0};
    if (poll(&watched, 1, NoRoomMs) <= 0) break;
    const ssize_t written = write(master_, bytes.data() + done, bytes.size() - done);
    if (written > 0) done += static_cast<std::size_t>(written);
  }
  fcntl(master_, F_SETFL, flags);
  return done;
}

std::vector<std::uint8_t> PtyPeer::Read(std::size_t count) {
  std::vector<std::uint8_t> bytes(count);
  std::size_t done = 0;
  while (done < count) {
    pollfd watched{master_, POLLIN, 0};
    if (poll(&watched, 1, QuietMs) <= 0) break;
    const ssize_t got = read(master_, bytes.data() + done, count - done);
    if (got <= 0) break;
    done += static_cast<std::size_t>(got);
  }
  bytes.resize(done);
  return bytes;
}

void PtyPeer::Close() {
  if (master_ >= 0) close(master_);
  master_ = -1;
}

}  // namespace vostrika::testing
