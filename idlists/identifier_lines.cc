#include "idlists/identifier_lines.h"

#include <cstdio>

#include "platform/conversions.h"
#include "platform/dos_random.h"

namespace pelso {
namespace {

constexpr int kDrawRange = platform::DosRandom::kMaxDraw + 1;  // 32768
constexpr int kMaxSize = 32;
constexpr int kFirstCode = 48;  // '0'
constexpr int kCodeCount = 79;  // '0'..'~'

// Room after the prefix for the largest serial (five digits), the newline and
// the NUL that snprintf always writes.
constexpr std::size_t kSerialRoom = 8;

}  // namespace

void writeRandomIdentifiers(platform::TextOutput& out, std::int16_t idCount, std::uint16_t seed) {
  platform::DosRandom random(seed);
  std::string lineBuffer;
  for (std::int16_t line = 0; line < idCount; ++line) {
    // The order of draws is fixed: the size first, then one per character,
    // so a seed always gives the same file.
    std::int16_t size = platform::toInt16(1 + random.draw() * kMaxSize / kDrawRange);
    lineBuffer.clear();
    for (std::int16_t i = 0; i < size; ++i)
      lineBuffer += static_cast<char>(kFirstCode + random.draw() * kCodeCount / kDrawRange);
    lineBuffer += '\n';
    out.write(lineBuffer);
  }
}

void writeNumberedIdentifiers(platform::TextOutput& out, std::int16_t idCount, const std::string& idPrefix) {
  // The buffer grows with the prefix, so a prefix of any length is written whole.
  std::string lineBuffer(idPrefix.size() + kSerialRoom, '\0');
  for (std::int16_t serial = 0; serial < idCount; ++serial) {
    int length = std::snprintf(lineBuffer.data(), lineBuffer.size(), "%s%03d\n", idPrefix.c_str(), serial);
    out.write(std::string_view(lineBuffer.data(), static_cast<std::size_t>(length)));
  }
}

}  // namespace pelso
