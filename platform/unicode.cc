/*
 * Converts between UTF-8 and UTF-16 one code point at a time and tells whether bytes are UTF-8.
 * The judging of bytes is all in decode: the length and validity checks have it refuse surrogates,
 * while both conversions to UTF-16 let it take them. The code points then go to appendUtf16 or
 * appendUtf8, which check nothing and rely on their callers for values up to U+10FFFF. No state
 * outlives a call.
 */
#include "platform/unicode.h"

namespace platform {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Decodes the sequence at text[at] into codePoint and gives its length, or 0
// for anything that is not UTF-8. With loneSurrogates the three-byte forms of
// U+D800..U+DFFF are taken too (utf8FromUtf16 writes them for unpaired
// surrogates).
std::size_t decode(std::string_view text, std::size_t at, bool loneSurrogates, char32_t& codePoint) {
  if (at >= text.size()) return 0;
  const auto lead = static_cast<unsigned char>(text[at]);
  if (lead < 0x80) {
    codePoint = lead;
    return 1;
  }
  std::size_t length = 0;
  // The smallest and the largest second byte: the bounds rule out overlong
  // forms, code points above U+10FFFF and (unless asked for) surrogates.
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  // Two-byte leads begin at 0xC2 because 0xC0 and 0xC1 could only spell values below 0x80, which
  // have a one-byte form.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED && !loneSurrogates) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  // Here at is below the size, so the subtraction cannot wrap; past this check each text[at + k]
  // read lies inside text.
  if (text.size() - at < length) return 0;
  const auto second = static_cast<unsigned char>(text[at + 1]);
  if (second < low || second > high) return 0;
  // The shifted mask keeps the lead's payload bits: 0x1F, 0x0F or 0x07 for lengths 2, 3 and 4. For
  // E0 A0 80 value goes 0, 0x20, 0x800.
  char32_t value = lead & (0x7Fu >> length);
  for (std::size_t k = 1; k < length; ++k) {
    const auto next = static_cast<unsigned char>(text[at + k]);
    if ((next & 0xC0) != 0x80) return 0;
    value = (value << 6) | (next & 0x3Fu);
  }
  // Set only on success, so after a refusal the caller's variable keeps its earlier value.
  codePoint = value;
  return length;
}

void appendUtf8(char32_t cp, std::string& out) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

void appendUtf16(char32_t cp, std::u16string& out) {
  if (cp < 0x10000) {
    out += static_cast<char16_t>(cp);
  } else {
    // U+1F600 leaves 0xF600 after the subtraction: the upper ten bits, 0x3D, give 0xD83D and the
    // lower ten, 0x200, give 0xDE00.
    out += static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
    out += static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
  }
}

bool isHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool isLowSurrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

}  // namespace

std::size_t utf8SequenceLength(std::string_view text, std::size_t at) {
  char32_t codePoint = 0;
  return decode(text, at, false, codePoint);
}

bool isValidUtf8(std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    std::size_t length = utf8SequenceLength(text, at);
    if (length == 0) return false;
    at += length;
  }
  return true;
}

std::string utf8FromUtf16(std::u16string_view text) {
  std::string out;
  // Three bytes per unit is the most needed, as a pair makes four bytes from two units.
  out.reserve(text.size() * 3);
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t unit = text[i];
    if (isHighSurrogate(unit) && i + 1 < text.size() && isLowSurrogate(text[i + 1])) {
      appendUtf8(0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) + (text[i + 1] - 0xDC00u), out);
      ++i;
    } else {
      appendUtf8(unit, out);  // a lone surrogate too, as its own three bytes
    }
  }
  return out;
}

std::optional<std::u16string> utf16FromUtf8(std::string_view text) {
  std::u16string out;
  // Enough for any input: up to three bytes make one unit, and four bytes make two.
  out.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    char32_t codePoint = 0;
    std::size_t length = decode(text, at, true, codePoint);
    if (length == 0) return std::nullopt;
    appendUtf16(codePoint, out);
    at += length;
  }
  return out;
}

std::u16string utf16ForDisplay(std::string_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    char32_t codePoint = kReplacement;
    std::size_t length = decode(text, at, true, codePoint);
    appendUtf16(length == 0 ? kReplacement : codePoint, out);
    // Stepping one byte after a refusal keeps the loop moving and lets the next byte be tried as a
    // lead.
    at += length == 0 ? 1 : length;
  }
  return out;
}

}  // namespace platform
