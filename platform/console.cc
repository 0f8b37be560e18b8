#include "platform/console.h"

namespace platform {

std::string substitute(std::string_view format, std::string_view value) {
  std::string out(format);
  if (auto at = out.find("%s"); at != std::string::npos) out.replace(at, 2, value);
  return out;
}

void Console::put(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stream_);
  std::fflush(stream_);
}

void Console::putLine(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stream_);
  std::fputc('\n', stream_);
  std::fflush(stream_);
}

void Console::putFormatted(std::string_view format, std::string_view name) { put(substitute(format, name)); }

void Console::putLineFormatted(std::string_view format, std::string_view name) { putLine(substitute(format, name)); }

}  // namespace platform
