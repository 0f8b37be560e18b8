// Character classes of the scanner and the keyword table.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "platform/text_stream.h"

namespace kivra {

enum CharClass : std::uint8_t {
  kSpace = 1,
  kWordStart = 2,
  kWordPart = 4,
  kGroupOperator = 8,
  kQuote = 16,
  kLineSpace = 32,   // white space other than the line feed
  kGroupPlain = 64,  // stored in a group as it is, with no rule to look at
  // The layout engine's: a byte that can take part in a pair of bytes that C
  // reads as one token (a name's, "++", "->", "/*", "<:", ...).
  kJoinable = 128,
};

// One entry more than the byte values: kEndOfInput (256) has no class, so a
// test of the end needs no branch of its own.
constexpr std::array<std::uint8_t, 257> makeCharClasses() {
  std::array<std::uint8_t, 257> table{};
  for (int c : {' ', '\t', '\n', '\v', '\f', '\r'}) table[static_cast<std::size_t>(c)] |= kSpace;
  auto word = [&](int first, int last) {
    for (int c = first; c <= last; ++c) table[static_cast<std::size_t>(c)] |= kWordStart | kWordPart;
  };
  word('0', '9');
  word('A', 'Z');
  word('a', 'z');
  word('_', '_');
  // "$" and the bytes 0x80..0xFF (the letters of code page 866 or UTF-8) are
  // identifier characters to C compilers: a name holding them is one word.
  word('$', '$');
  word(0x80, 0xFF);
  table['.'] |= kWordPart;  // goes on inside a word, never begins one
  for (int c = 33; c <= 39; ++c) table[static_cast<std::size_t>(c)] |= kGroupOperator;
  for (int c = 42; c <= 47; ++c) table[static_cast<std::size_t>(c)] |= kGroupOperator;
  for (int c : {'<', '>', '^', '|'}) table[static_cast<std::size_t>(c)] |= kGroupOperator;
  table['\''] |= kQuote;
  table['"'] |= kQuote;
  for (int c = 0; c < 256; ++c) {
    auto& bits = table[static_cast<std::size_t>(c)];
    if ((bits & kSpace) && c != '\n') bits |= kLineSpace;
    // A "<" may begin a header name (in __has_include).
    bool special = (bits & (kSpace | kQuote)) || c == '/' || c == '\\' || c == '(' || c == '[' || c == ')' ||
                   c == ']' || c == '=' || c == '<';
    if (!special) bits |= kGroupPlain;
  }
  // Most tokens meet at other bytes: the layout engine lets them pass at once.
  for (int c = 0; c < 256; ++c) {
    auto& bits = table[static_cast<std::size_t>(c)];
    if (bits & kWordStart) bits |= kJoinable;
  }
  // "?" and what may follow "??" take part in trigraphs; a name that touches
  // a literal's closing quote is its suffix in C++.
  for (int c : {'+', '-', '&', '|', '<', '>', '#', '/', '*', '%', '^', '=', '!', ':', '.', '\\', '?', '(', ')', '\'', '"'})
    table[static_cast<std::size_t>(c)] |= kJoinable;
  return table;
}
inline constexpr auto charClasses = makeCharClasses();
static_assert(platform::kEndOfInput == 256);

inline bool hasClass(int c, CharClass cls) { return (charClasses[static_cast<std::size_t>(c)] & cls) != 0; }

inline bool isDigit(int c) { return c >= '0' && c <= '9'; }

/// Whether the last C token of a word (names, numbers and the dots between
/// them, as the scanner returns them) is a number. A word that begins with a
/// digit is one number; in "a.5" a number begins at the "." before the digit
/// and takes the rest, for a number runs on over every word character.
inline bool wordEndsInNumber(std::string_view word) {
  if (word.empty()) return false;
  if (isDigit(static_cast<unsigned char>(word[0]))) return true;
  for (std::size_t dot = word.find('.'); dot != word.npos; dot = word.find('.', dot + 1)) {
    std::size_t next = dot + 1;
    while (next + 1 < word.size() && word[next] == '\\' && word[next + 1] == '\n') next += 2;  // continuations
    if (next < word.size() && isDigit(static_cast<unsigned char>(word[next]))) return true;
  }
  return false;
}

/// Words that open a statement header; searched as written, case counts.
inline constexpr std::array<std::string_view, 8> keywordTable = {
    "for", "while", "do", "if", "switch", "else", "case", "default",
};

/// The text of a keyword's token: the word and the space the scanner adds.
inline constexpr std::array<std::string_view, 8> keywordTexts = {
    "for ", "while ", "do ", "if ", "switch ", "else ", "case ", "default ",
};

/// A keyword's token text, or an empty view for any other word.
inline std::string_view keywordText(std::string_view word) {
  // Every keyword is 2 to 7 small letters, and its first letter leaves one
  // or two to compare: most words are told apart at once.
  if (word.size() < 2 || word.size() > 7) return {};
  auto is = [&](std::size_t i) { return keywordTable[i] == word ? keywordTexts[i] : std::string_view(); };
  switch (word[0]) {
    case 'f': return is(0);
    case 'w': return is(1);
    case 'd': return word.size() == 2 ? is(2) : is(7);
    case 'i': return is(3);
    case 's': return is(4);
    case 'e': return is(5);
    case 'c': return is(6);
    default: return {};
  }
}

inline bool isKeyword(std::string_view word) { return !keywordText(word).empty(); }

}  // namespace kivra
