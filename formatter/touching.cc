#include "formatter/touching.h"

#include <string_view>

namespace kivra {

namespace {

// Two bytes that C or C++ reads as the beginning of one longer token (or
// of a comment): "a - -b" is no "a --b", "x / *p" no "x /*p". "? ?" is
// kept apart too: what follows the second "?" (in "? ?-b" the "-") may make
// a trigraph of the two, and that byte is not known here.
constexpr std::string_view kPairs[] = {
    "?\?", "++", "--", "&&", "||", "<<", ">>", "##", "//", "..", "->", "/*", "*/", "::", "<:", "<%",  "%>",
    "%:",  ":>", "+=", "-=", "*=", "/=", "%=", "&=", "|=", "^=", "<=", ">=", "==", "!=", ".*", "\\u", "\\U",
};
// Three: "-> *" is no "->*", "<= >" no "<=>", "%: %:" no "%:%:", and "?? ="
// no trigraph "??=" ("#") in the readings that replace them.
constexpr std::string_view kTriples[] = {
    "->*", "<=>", "%:%", "?\?=", "?\?(", "?\?/", "?\?)", "?\?'", "?\?<", "?\?!", "?\?>", "?\?-",
};

bool isPair(int a, int b) {
  for (std::string_view p : kPairs)
    if (p[0] == a && p[1] == b) return true;
  return false;
}

bool isTriple(int a, int b, int c) {
  for (std::string_view t : kTriples)
    if (t[0] == a && t[1] == b && t[2] == c) return true;
  return false;
}

// The rules for two bytes that both may take part in a longer token.
bool joinsByRule(const WrittenTail& tail, int next) {
  const int last = tail.last;
  // gcc's C++ reads a name that touches a <...> file name into it, as a
  // literal's suffix ("#include <a.h>x" asks for "a.h>").
  if (tail.headerName) return hasClass(next, kWordStart) || next == '\\';
  // The bytes a C compiler reads into one name or number ("$" and 0x80..0xFF
  // taken as some compilers take them) are those that begin a word.
  if (hasClass(last, kWordStart)) {
    if (hasClass(next, kWordStart)) return true;
    // A number takes in a "." that touches it (12_m .v is no 12_m.v), and
    // an exponent its sign (1e -5 is not 1e-5).
    if (next == '.') return tail.number;
    return tail.exponent && (next == '+' || next == '-');
  }
  // ". 5" is no number .5.
  if (last == '.' && isDigit(next)) return true;
  return isPair(last, next) || isTriple(tail.before, last, next);
}

}  // namespace

bool wouldJoin(const WrittenTail& tail, int next) {
  // Most tokens meet at bytes that join nothing: the table lets them pass
  // before any rule is looked at.
  return hasClass(tail.last, kJoinable) && hasClass(next, kJoinable) && joinsByRule(tail, next);
}

}  // namespace kivra
