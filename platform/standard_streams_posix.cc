// Standard input and output on POSIX systems: there is no text mode, and a
// call cut short by a signal is made again.
#include <unistd.h>

#include <cerrno>

#include "platform/standard_streams.h"

namespace platform {

void useBinaryStandardStreams() {}

long readStandardInput(unsigned char* data, std::size_t capacity, int& error) {
  for (;;) {
    const ssize_t n = ::read(STDIN_FILENO, data, capacity);
    if (n >= 0) return static_cast<long>(n);
    if (errno != EINTR) {
      error = errno;
      return -1;
    }
  }
}

bool writeStandardOutput(const unsigned char* data, std::size_t size, int& error) {
  while (size > 0) {
    const ssize_t n = ::write(STDOUT_FILENO, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      error = n < 0 ? errno : EIO;
      return false;
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace platform
