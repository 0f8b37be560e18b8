#include "platform/cp866.h"

namespace platform {

std::optional<std::string> toCp866(std::string_view utf8) {
  std::string out(utf8.size(), '\0');
  bool ok = true;
  out.resize(utf8ToCp866(utf8, out.data(), ok));
  if (!ok) return std::nullopt;
  return out;
}

}  // namespace platform
