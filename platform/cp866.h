// Console texts are written in the source as UTF-8 and leave the program as
// code page 866 bytes, the DOS Cyrillic code page the programs speak.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

/// The code page 866 byte for a Unicode code point, or -1 when it has none
/// among those the programs use (ASCII and the Russian alphabet).
constexpr int cp866Byte(char32_t cp) {
  if (cp < 0x80) return static_cast<int>(cp);
  if (cp >= 0x410 && cp <= 0x43F) return static_cast<int>(cp - 0x410 + 0x80);  // А..Я, а..п
  if (cp >= 0x440 && cp <= 0x44F) return static_cast<int>(cp - 0x440 + 0xE0);  // р..я
  if (cp == 0x401) return 0xF0;                                              // Ё
  if (cp == 0x451) return 0xF1;                                              // ё
  return -1;
}

/// Converts UTF-8 to code page 866; stops at the first byte it cannot take and
/// reports how far it got through ok (false: malformed or unmappable text).
constexpr std::size_t utf8ToCp866(std::string_view utf8, char* out, bool& ok) {
  std::size_t n = 0;
  ok = true;
  for (std::size_t i = 0; i < utf8.size();) {
    auto b = static_cast<unsigned char>(utf8[i]);
    char32_t cp = 0;
    std::size_t len = 0;
    if (b < 0x80) { cp = b; len = 1; }
    else if ((b & 0xE0) == 0xC0) { cp = b & 0x1F; len = 2; }
    else if ((b & 0xF0) == 0xE0) { cp = b & 0x0F; len = 3; }
    else { ok = false; return n; }
    if (i + len > utf8.size()) { ok = false; return n; }
    for (std::size_t k = 1; k < len; ++k) {
      auto cont = static_cast<unsigned char>(utf8[i + k]);
      if ((cont & 0xC0) != 0x80) { ok = false; return n; }
      cp = (cp << 6) | (cont & 0x3F);
    }
    int byte = cp866Byte(cp);
    if (byte < 0) { ok = false; return n; }
    out[n++] = static_cast<char>(byte);
    i += len;
  }
  return n;
}

/// The conversion at run time, for tests and tools; nullopt if it cannot be done.
std::optional<std::string> toCp866(std::string_view utf8);

/// A console text fixed at compile time: a UTF-8 literal that becomes code page
/// 866 while the program is compiled, so a character without such a byte stops
/// the build rather than a run. N is the room for its bytes; a lone text takes
/// the literal's size, the rows of a table share one large enough for all.
template <std::size_t N>
struct Cp866Text {
  char bytes[N]{};
  std::size_t size = 0;

  template <std::size_t M>
  consteval Cp866Text(const char (&utf8)[M]) {  // NOLINT: implicit on purpose
    static_assert(M <= N, "text does not fit");
    bool ok = true;
    size = utf8ToCp866(std::string_view(utf8, M - 1), bytes, ok);
    if (!ok) throw "text has a character that code page 866 lacks";
  }
  constexpr std::string_view view() const { return {bytes, size}; }
  constexpr operator std::string_view() const { return view(); }  // NOLINT
};

template <std::size_t M>
Cp866Text(const char (&)[M]) -> Cp866Text<M>;

}  // namespace platform
