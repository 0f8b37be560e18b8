// libFuzzer target: the option reader and the output name on arbitrary
// argument bytes (NUL separates the arguments).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "fuzz/command_line_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string failure = kivra::fuzz::checkCommandLine({reinterpret_cast<const char*>(data), size});
  if (!failure.empty()) {
    std::fprintf(stderr, "command line check failed: %s\n", failure.c_str());
    std::abort();
  }
  return 0;
}
