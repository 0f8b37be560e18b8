#include "idlists/identifier_lines.h"

#include "platform/conversions.h"
#include "platform/dos_random.h"

namespace pelso {
namespace {

constexpr unsigned kDrawRange = platform::DosRandom::kMaxDraw + 1;  // 32768
constexpr unsigned kMaxSize = 32;
constexpr unsigned kFirstCode = 48;  // '0'
constexpr unsigned kCodeCount = 79;  // '0'..'~'

}  // namespace

void writeRandomIdentifiers(platform::TextOutput& out, std::int16_t idCount, std::uint16_t seed) {
  platform::DosRandom random(seed);
  // The longest line: 32 characters and the newline.
  char lineBuffer[kMaxSize + 1];
  for (std::int16_t line = 0; line < idCount; ++line) {
    // The order of draws is fixed: the size first, then one per character,
    // so a seed always gives the same file.
    unsigned size = 1 + static_cast<unsigned>(random.draw()) * kMaxSize / kDrawRange;
    for (unsigned i = 0; i < size; ++i)
      lineBuffer[i] = static_cast<char>(kFirstCode + static_cast<unsigned>(random.draw()) * kCodeCount / kDrawRange);
    lineBuffer[size] = '\n';
    out.write(std::string_view(lineBuffer, static_cast<std::size_t>(size) + 1));
  }
}

void writeNumberedIdentifiers(platform::TextOutput& out, std::int16_t idCount, const std::string& idPrefix) {
  // The line as "%s%03d\n" makes it: the prefix, whole whatever its length,
  // then the serial with at least three digits. The serial counts up from 0,
  // so its digits are kept as text and counted up in place.
  std::string lineBuffer = idPrefix + "000\n";
  const std::size_t firstDigit = idPrefix.size();
  for (std::int16_t serial = 0; serial < idCount; ++serial) {
    out.write(lineBuffer);
    std::size_t i = lineBuffer.size() - 2;  // the last digit
    while (i > firstDigit && lineBuffer[i] == '9') lineBuffer[i--] = '0';
    if (lineBuffer[i] != '9') {
      ++lineBuffer[i];
    } else {  // 999 becomes 1000: one more digit in front
      lineBuffer[i] = '0';
      lineBuffer.insert(firstDigit, 1, '1');
    }
  }
}

}  // namespace pelso
