// dos_copy IN OUT: copies a file through the programs' own text-mode streams
// and nothing else, CR dropped and Ctrl-Z ending the input on the way in, each
// LF written as CR LF on the way out. It is the floor for the formatter: the
// least that any program reading and writing through these streams must pay.
// It takes whole buffers at a time, so that what it measures is the streams'
// bulk cost, not a call per byte.
#include <cstdio>

#include "platform/text_stream.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: dos_copy IN OUT\n");
    return 2;
  }
  platform::DosFileInput in(argv[1]);
  if (!in.isOpen()) {
    std::perror(argv[1]);
    return 1;
  }
  platform::DosFileOutput out(argv[2]);
  if (!out.isOpen()) {
    std::perror(argv[2]);
    return 1;
  }
  platform::copyAll(in, out);
  bool ok = !in.failed() && out.close();
  return ok ? 0 : 1;
}
