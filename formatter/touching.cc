#include "formatter/touching.h"

#include <string_view>

namespace kivra {

namespace {

constexpr bool isOneOf(int c, std::string_view set) { return c >= 0 && c < 0x80 && set.find(static_cast<char>(c)) != set.npos; }

// The rules for two bytes that both may take part in a longer token.
bool joinsByRule(const WrittenTail& tail, int next) {
  const int last = tail.last;
  // The bytes a C compiler reads into one name or number ("$" and 0x80..0xFF
  // taken as some compilers take them) are those that begin a word.
  if (hasClass(last, kWordStart)) {
    if (hasClass(next, kWordStart)) return true;
    // A number takes in a "." that touches it (12_m .v is no 12_m.v), and
    // an exponent its sign (1e -5 is not 1e-5).
    if (next == '.') return tail.number;
    return tail.exponent && (next == '+' || next == '-');
  }
  if (last == next && isOneOf(last, "+-&|<>#/.")) return true;  // ++ -- && || << >> ## // and the dots of ...
  if ((last == '-' && next == '>') || (last == '/' && next == '*') || (last == '*' && next == '/')) return true;
  // ": ::f()" is no ":::", and "< ::x" no digraph "<:" ("[").
  if ((last == ':' && next == ':') || (last == '<' && (next == ':' || next == '%')) ||
      (last == '%' && (next == '>' || next == ':')) || (last == ':' && next == '>'))
    return true;
  if (next == '=' && isOneOf(last, "+-*/%&|^<>=!")) return true;
  // ". *" is no ".*", and ". 5" no number .5.
  if (last == '.' && (next == '*' || isDigit(next))) return true;
  // Operators of three bytes: "-> *" is no "->*", "<= >" no "<=>", "%: %:" no "%:%:" ("##").
  if ((tail.before == '-' && last == '>' && next == '*') || (tail.before == '<' && last == '=' && next == '>') ||
      (tail.before == '%' && last == ':' && next == '%'))
    return true;
  // "? ?=" is no trigraph "??=" ("#"), in the readings that replace them.
  if (tail.before == '?' && last == '?' && isOneOf(next, "=(/)'<!>-")) return true;
  // A backslash before a name would make a universal character name of it.
  return last == '\\' && (next == 'u' || next == 'U');
}

}  // namespace

bool wouldJoin(const WrittenTail& tail, int next) {
  // Most tokens meet at bytes that join nothing: the table lets them pass
  // before any rule is looked at.
  return hasClass(tail.last, kJoinable) && hasClass(next, kJoinable) && joinsByRule(tail, next);
}

}  // namespace kivra
