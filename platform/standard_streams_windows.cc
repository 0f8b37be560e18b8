// Standard input and output on Windows, through the C library's descriptors
// in binary mode: its text mode would drop the CRs that tell the input's line
// ends and add CRs the output must not have. A pipe whose writer has finished
// reads as the end, like a file.
#include <fcntl.h>
#include <io.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "platform/standard_streams.h"

namespace platform {

namespace {
// The C library counts in unsigned int.
constexpr std::size_t kLargestTransfer = 1u << 30;
}  // namespace

void useBinaryStandardStreams() {
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
}

long readStandardInput(unsigned char* data, std::size_t capacity, int& error) {
  const int n = _read(0, data, static_cast<unsigned>(std::min(capacity, kLargestTransfer)));
  if (n < 0) error = errno;
  return n;
}

bool writeStandardOutput(const unsigned char* data, std::size_t size, int& error) {
  while (size > 0) {
    const int n = _write(1, data, static_cast<unsigned>(std::min(size, kLargestTransfer)));
    if (n <= 0) {
      error = n < 0 ? errno : ENOSPC;
      return false;
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace platform
