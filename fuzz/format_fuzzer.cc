// libFuzzer target: the scanner and the layout engine on arbitrary bytes
// under options taken from the first bytes (see format_check.h).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "fuzz/format_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string failure = kivra::fuzz::checkFormatting({reinterpret_cast<const char*>(data), size});
  if (!failure.empty()) {
    std::fprintf(stderr, "format check failed: %s\n", failure.c_str());
    std::abort();
  }
  return 0;
}
