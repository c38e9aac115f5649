#include "commands/standard_output.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <iostream>
#include <streambuf>
#include <string>

#include "commands/say.h"
#include "platform/dos/exit_codes.h"

namespace vostrika::commands {

namespace {

// Descriptor 1, buffered; after the first failed write it takes nothing more.
class StandardOutputBuffer : public std::streambuf {
 public:
  StandardOutputBuffer() { setp(buffer_.data(), buffer_.data() + buffer_.size()); }

  // The errno of the first write that failed; 0 while none did.
  int Failure() const { return failure_; }

 protected:
  int_type overflow(int_type character) override {
    if (!Drain()) return traits_type::eof();
    if (traits_type::eq_int_type(character, traits_type::eof())) return traits_type::not_eof(0);
    *pptr() = traits_type::to_char_type(character);
    pbump(1);
    return character;
  }

  int sync() override { return Drain() ? 0 : -1; }

 private:
  bool Drain() {
    const char* next = pbase();
    while (failure_ == 0 && next < pptr()) {
      const ssize_t written = write(STDOUT_FILENO, next, static_cast<std::size_t>(pptr() - next));
      if (written < 0 && errno == EINTR) continue;
      if (written <= 0) {
        failure_ = written < 0 ? errno : ENOSPC;
        break;
      }
      next += written;
    }
    setp(buffer_.data(), buffer_.data() + buffer_.size());
    return failure_ == 0;
  }

  std::array<char, 8192> buffer_{};
  int failure_ = 0;
};

// Never destroyed: std::cout flushes it once more when the program's statics go.
StandardOutputBuffer& OutputBuffer() {
  static auto* const buffer = new StandardOutputBuffer;
  return *buffer;
}

}  // namespace

void PrepareStandardStreams() {
  for (const int descriptor : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
    if (fcntl(descriptor, F_GETFD) >= 0 || errno != EBADF) continue;
    // The lowest free number is the one that was closed.
    open("/dev/null", O_RDONLY);
  }
  std::cout.rdbuf(&OutputBuffer());
}

int CloseStandardOutput(int exitCode, std::ostream& err) {
  std::cout.flush();
  int failure = OutputBuffer().Failure();
  if (close(STDOUT_FILENO) != 0 && failure == 0 && errno != EINTR) failure = errno;
  if (failure == 0) return exitCode;
  Say(err, std::string("write error: ") + std::strerror(failure));
  return std::max(exitCode, platform::UnusableExitCode);
}

}  // namespace vostrika::commands
