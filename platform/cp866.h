// Console texts are written in the source as UTF-8 and become code page 866
// bytes, the DOS Cyrillic code page the programs speak, while the program is
// compiled. A terminal that wants another encoding gets them converted back
// through the same table (console.h).
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

/// The Unicode code points of the code page 866 bytes 0x80..0xFF (the lower
/// half is ASCII): the Russian alphabet in two runs, box drawing between them,
/// then Ё and ё, the Ukrainian and Belarusian letters and a few signs.
inline constexpr std::array<char16_t, 128> kCp866UpperHalf = {
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417,  // 0x80 А..З
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F,  // 0x88 И..П
    0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427,  // 0x90 Р..Ч
    0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F,  // 0x98 Ш..Я
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437,  // 0xA0 а..з
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F,  // 0xA8 и..п
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // 0xB0 shades, box drawing
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  // 0xB8
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // 0xC0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  // 0xC8
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // 0xD0
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  // 0xD8 ... blocks
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447,  // 0xE0 р..ч
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,  // 0xE8 ш..я
    0x0401, 0x0451, 0x0404, 0x0454, 0x0407, 0x0457, 0x040E, 0x045E,  // 0xF0 Ё ё Є є Ї ї Ў ў
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x2116, 0x00A4, 0x25A0, 0x00A0,  // 0xF8 ° ∙ · √ № ¤ ■ no-break space
};

/// The Unicode code point of a code page 866 byte.
constexpr char16_t cp866CodePoint(unsigned char byte) {
  return byte < 0x80 ? static_cast<char16_t>(byte) : kCp866UpperHalf[byte - 0x80u];
}

/// The code page 866 byte for a Unicode code point, or -1 when it has none.
constexpr int cp866Byte(char32_t cp) {
  if (cp < 0x80) return static_cast<int>(cp);
  for (std::size_t i = 0; i < kCp866UpperHalf.size(); ++i)
    if (kCp866UpperHalf[i] == cp) return static_cast<int>(0x80 + i);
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

/// Appends code page 866 text to out as UTF-8 (every byte has a character, so
/// this cannot fail).
void appendCp866AsUtf8(std::string_view cp866, std::string& out);
/// Code page 866 text as UTF-8.
std::string cp866ToUtf8(std::string_view cp866);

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
