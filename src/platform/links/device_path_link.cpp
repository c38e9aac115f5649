#include "platform/links/device_path_link.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

#include "platform/links/descriptor_wait.h"
#include "platform/links/port_refusal.h"
#include "text/quote.h"

namespace vostrika::platform {

namespace {

constexpr std::size_t ReadChunk = 256;
// The most a discard reads from a device that is not a terminal: far more than a MIDI
// device holds.
constexpr std::size_t DiscardReadLimit = 64 * 1024;
constexpr short HangUp = POLLHUP | POLLERR | POLLNVAL;
std::string Refusal(const std::string& path, const std::string& reason) {
  return PortRefusal(path, reason);
}

std::string SystemReason() {
  return std::strerror(errno);
}

bool TryAgain(int error) {
  return error == EAGAIN || error == EWOULDBLOCK || error == EINTR;
}

// A write to a FIFO whose reader went away fails with EPIPE instead of raising SIGPIPE:
// the signal is held back for the write in this thread and taken back unless it was
// pending before (the way libraries that write to pipes do it). `sentAt`: when the byte
// left, from the times around the write alone.
ssize_t WriteHoldingSigpipe(int descriptor, const std::uint8_t& byte, DepartureTimes& departures,
                            Instant& sentAt) {
  sigset_t pipeOnly;
  sigemptyset(&pipeOnly);
  sigaddset(&pipeOnly, SIGPIPE);
  sigset_t before;
  pthread_sigmask(SIG_BLOCK, &pipeOnly, &before);
  sigset_t pending;
  sigpending(&pending);
  const bool pendingBefore = sigismember(&pending, SIGPIPE) == 1;
  const Instant writeBegan = CurrentClock().Now();
  const ssize_t written = write(descriptor, &byte, 1);
  const int writeError = errno;
  sentAt = departures.Of(writeBegan, CurrentClock().Now());
  if (written < 0 && writeError == EPIPE && !pendingBefore) {
    const timespec now{0, 0};
    sigtimedwait(&pipeOnly, nullptr, &now);
  }
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  errno = writeError;
  return written;
}

}  // namespace

std::unique_ptr<DevicePathLink> DevicePathLink::Open(const std::string& path, std::string& error) {
  struct stat status {};
  if (stat(path.c_str(), &status) != 0) {
    error = Refusal(path, SystemReason());
    return nullptr;
  }
  const bool fifo = S_ISFIFO(status.st_mode);
  if (!fifo && !S_ISCHR(status.st_mode)) {
    error = Refusal(path, "not a character device, FIFO or pseudo-terminal");
    return nullptr;
  }
  // A FIFO is opened for writing only, so that the program never reads its own output
  // back nor counts as its own reader: without a reader the open fails at once (ENXIO)
  // and nothing is sent.
  const int descriptor =
      open(path.c_str(), (fifo ? O_WRONLY : O_RDWR) | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (descriptor < 0) {
    error = fifo && errno == ENXIO
                ? "no program reads FIFO " + text::Quote(path, text::QuoteStyle::AsNeeded)
                : Refusal(path, SystemReason());
    return nullptr;
  }
  std::optional<termios> saved;
  if (isatty(descriptor)) {
    termios settings{};
    if (tcgetattr(descriptor, &settings) == 0) {
      saved = settings;
      // Without raw mode a terminal turns 0Ah into 0Dh 0Ah, eats 03h and waits for lines.
      cfmakeraw(&settings);
      if (tcsetattr(descriptor, TCSANOW, &settings) != 0) {
        error = Refusal(path, SystemReason());
        close(descriptor);
        return nullptr;
      }
    }
  }
  std::unique_ptr<DevicePathLink> link(new DevicePathLink(descriptor, !fifo, saved));
  if (!link->wake_.Valid()) {
    // The link puts the terminal back and closes the descriptor as it goes.
    error = Refusal(path, std::strerror(link->wake_.Failure()));
    return nullptr;
  }
  return link;
}

DevicePathLink::DevicePathLink(int descriptor, bool carriesInput,
                               std::optional<termios> savedTerminal)
    : descriptor_(descriptor), carriesInput_(carriesInput), savedTerminal_(savedTerminal) {}

DevicePathLink::~DevicePathLink() {
  if (savedTerminal_) tcsetattr(descriptor_, TCSANOW, &*savedTerminal_);
  close(descriptor_);
}

bool DevicePathLink::Send(std::uint8_t byte) {
  if (!connected_.load()) return false;
  const ssize_t written = WriteHoldingSigpipe(descriptor_, byte, departures_, lastSendTime_);
  if (written == 1) return true;
  // A full buffer (a peer that does not read) refuses for now; anything else is final.
  if (written < 0 && !TryAgain(errno)) Lost();
  return false;
}

void DevicePathLink::Receive(std::vector<std::uint8_t>& bytes, std::size_t most) {
  // Read also after a hang-up: what the peer wrote before it closed is still there.
  if (!carriesInput_) return;
  std::array<std::uint8_t, ReadChunk> chunk{};
  while (most > 0) {
    const ssize_t count = read(descriptor_, chunk.data(), std::min(most, chunk.size()));
    if (count > 0) {
      bytes.insert(bytes.end(), chunk.begin(), chunk.begin() + count);
      most -= static_cast<std::size_t>(count);
      continue;
    }
    if (count < 0 && errno == EINTR) continue;
    // End of file: the peer has closed (a terminal whose other side went away).
    if (count == 0 || !TryAgain(errno)) Lost();
    return;
  }
}

void DevicePathLink::DiscardInput() {
  if (!carriesInput_) return;
  if (isatty(descriptor_) != 0) {
    tcflush(descriptor_, TCIFLUSH);
    return;
  }
  // A device without an input queue of its own to flush: what it holds now, as far as
  // a bound, so a device that never stops cannot hold the program here.
  std::array<std::uint8_t, ReadChunk> chunk{};
  for (std::size_t discarded = 0; discarded < DiscardReadLimit;) {
    const ssize_t count = read(descriptor_, chunk.data(), chunk.size());
    if (count <= 0) return;
    discarded += static_cast<std::size_t>(count);
  }
}

void DevicePathLink::WaitForInput(Instant deadline) {
  std::array<pollfd, 2> watched{{{wake_.Descriptor(), POLLIN, 0}, {descriptor_, POLLIN, 0}}};
  // Once the link is lost the descriptor would report its hang-up at once, every time.
  const bool watchLink = carriesInput_ && connected_.load();
  if (PollUntil(std::span(watched.data(), watchLink ? 2 : 1), deadline) <= 0) return;
  if ((watched[0].revents & POLLIN) != 0) wake_.Drain();
  // A hang-up with bytes still to read is noticed by Receive once they are taken.
  if (watchLink && (watched[1].revents & HangUp) != 0 && (watched[1].revents & POLLIN) == 0) {
    Lost();
  }
}

void DevicePathLink::Interrupt() {
  wake_.Wake();
}

}  // namespace vostrika::platform
