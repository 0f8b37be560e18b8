// Number reading as the DOS C library did it, independent of the host's.
#pragma once

#include <cstdint>
#include <string_view>

namespace platform {

/// Signed 16-bit wrap (modulo 65536), the arithmetic the programs count in.
constexpr std::int16_t toInt16(long long value) {
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(static_cast<unsigned long long>(value) & 0xFFFFu));
}

/// atol with a 32-bit long: leading white space, one optional sign, decimal
/// digits up to the first non-digit (0 when there are none), wrapping silently.
constexpr std::int32_t dosAtol(std::string_view text) {
  std::size_t i = 0;
  auto isSpace = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
  while (i < text.size() && isSpace(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  std::uint32_t value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
    value = value * 10u + static_cast<std::uint32_t>(text[i] - '0');
  if (negative) value = 0u - value;
  return static_cast<std::int32_t>(value);
}

}  // namespace platform
