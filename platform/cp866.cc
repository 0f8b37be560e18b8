/*
 * Converts whole strings between UTF-8 and code page 866 at run time, both ways through the
 * header's one table.
 */
#include "platform/cp866.h"

namespace platform {

std::optional<std::string> toCp866(std::string_view utf8) {
  // Each character takes at least one UTF-8 byte and yields exactly one, so the input's size is
  // room enough; the resize below cuts the excess.
  std::string out(utf8.size(), '\0');
  bool ok = true;
  out.resize(utf8ToCp866(utf8, out.data(), ok));
  if (!ok) return std::nullopt;
  return out;
}

void appendCp866AsUtf8(std::string_view cp866, std::string& out) {
  for (char byte : cp866) {
    char16_t cp = cp866CodePoint(static_cast<unsigned char>(byte));
    // Every code point of the table is below 0x10000: one, two or three bytes.
    if (cp < 0x80) {
      out += static_cast<char>(cp);
    } else if (cp < 0x800) {
      out += static_cast<char>(0xC0 | (cp >> 6));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      // The light shade 0x2591 becomes E2 96 91.
      out += static_cast<char>(0xE0 | (cp >> 12));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }
}

std::string cp866ToUtf8(std::string_view cp866) {
  std::string out;
  out.reserve(cp866.size() * 2);
  appendCp866AsUtf8(cp866, out);
  return out;
}

}  // namespace platform
