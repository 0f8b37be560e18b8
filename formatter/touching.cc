#include "formatter/touching.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace kivra {

namespace {

// Two bytes that C or C++ reads as the beginning of one longer token (or
// of a comment): "a - -b" is no "a --b", "x / *p" no "x /*p". "? ?" is
// kept apart too: what follows the second "?" (in "? ?-b" the "-") may make
// a trigraph of the two, and that byte is not known here.
constexpr std::string_view kPairs[] = {
    "?\?", "|?", "#?", "++", "--", "&&", "||", "<<", ">>", "##", "//", "..", "->", "/*", "*/", "::", "<:", "<%",  "%>",
    "%:",  ":>", "+=", "-=", "*=", "/=", "%=", "&=", "|=", "^=", "<=", ">=", "==", "!=", ".*", "\\u", "\\U",
};
// Three: "-> *" is no "->*", "<= >" no "<=>", "%: %:" no "%:%:", and "?? ="
// no trigraph "??=" ("#") in the readings that replace them. There a
// trigraph's last two bytes also join what its character joins: "??/ u" is
// no "\u" (a universal character's beginning), "??' =" no "^=", "??! =" and
// "??! |" no "|=" and "||", "??= #" no "##"; and before a trigraph, "| ??!"
// is no "||", "# ??=" no "##" (a "?" after them is kept apart wherever it
// stands, as is "?/" before "u": a blank too many is harmless).
constexpr std::string_view kTriples[] = {
    "->*", "<=>", "%:%", "?\?=", "?\?(", "?\?/", "?\?)", "?\?'", "?\?<", "?\?!", "?\?>", "?\?-",
    "?/u", "?/U", "?'=", "?!=", "?!|", "?!?", "?=#", "?=?",
};

// The pairs as a table of bits, a row for each first byte: every byte in
// them is ASCII. The triples are few, and most bytes begin none.
struct PairTable {
  std::array<std::array<std::uint64_t, 2>, 128> rows{};
  std::array<bool, 128> beginsTriple{};
};
constexpr PairTable makePairTable() {
  PairTable table;
  for (std::string_view p : kPairs) {
    const auto a = static_cast<unsigned char>(p[0]);
    const auto b = static_cast<unsigned char>(p[1]);
    table.rows[a][b >> 6] |= std::uint64_t{1} << (b & 63);
  }
  for (std::string_view t : kTriples) table.beginsTriple[static_cast<unsigned char>(t[0])] = true;
  return table;
}
constexpr PairTable kPairTable = makePairTable();

bool isPair(int a, int b) {
  if (a >= 128 || b >= 128) return false;
  return ((kPairTable.rows[static_cast<std::size_t>(a)][static_cast<std::size_t>(b >> 6)] >> (b & 63)) & 1) != 0;
}

bool isTriple(int a, int b, int c) {
  if (a < 0 || a >= 128 || !kPairTable.beginsTriple[static_cast<std::size_t>(a)]) return false;
  for (std::string_view t : kTriples)
    if (t[0] == a && t[1] == b && t[2] == c) return true;
  return false;
}

}  // namespace

namespace {

// After a byte that C reads into a name or number ("$" and 0x80..0xFF taken
// as some compilers take them are those that begin a word).
bool joinsAfterWordByte(const WrittenTail& tail, int next) {
  // A backslash may begin a universal character name, part of the name; a
  // quote makes the name a literal's prefix (L'a', u8"s"), or the number's
  // digit separator.
  if (hasClass(next, kWordStart) || next == '\\' || next == '\'' || next == '"') return true;
  // A number takes in a "." that touches it (12_m .v is no 12_m.v), and an
  // exponent its sign (1e -5 is not 1e-5).
  if (next == '.') return tail.number;
  return tail.exponent && (next == '+' || next == '-');
}

}  // namespace

bool joinsByRule(const WrittenTail& tail, int next) {
  const int last = tail.last;
  // gcc's C++ reads a name that touches a <...> file name into it, as a
  // literal's suffix ("#include <a.h>x" asks for "a.h>").
  if (tail.headerName) return hasClass(next, kWordStart) || next == '\\';
  if (hasClass(last, kWordStart)) return joinsAfterWordByte(tail, next);
  // C++ reads a name that touches a literal into it, as its suffix.
  if ((last == '\'' || last == '"') && (hasClass(next, kWordStart) || next == '\\')) return true;
  // ". 5" is no number .5, and "1. a" no number 1.a.
  if (last == '.' && (isDigit(next) || (tail.number && (hasClass(next, kWordStart) || next == '\\' || next == '\''))))
    return true;
  return isPair(last, next) || isTriple(tail.before, last, next);
}

}  // namespace kivra
