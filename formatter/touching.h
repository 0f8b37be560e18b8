// Whether two tokens may be written touching: the one question behind every
// space the layout keeps between tokens that the source kept apart.
#pragma once

#include "formatter/char_class.h"

namespace kivra {

/// What the layout wrote last, as far as the question needs it.
struct WrittenTail {
  int last = '\n';          // the last byte written
  int before = '\n';        // the byte before it
  bool number = false;      // the last bytes end a number (1, 0x1p, 12_m)
  bool exponent = false;    // ... that ends in an exponent's letter (1e, 0x1p, 0xFE)
  bool headerName = false;  // the last bytes end a <...> file name
};

/// wouldJoin for two bytes that both may take part in a longer token.
bool joinsByRule(const WrittenTail& tail, int next);

/// Whether a text that begins with the byte next, written right after the
/// tail, would be read into other tokens than the two in some reading (C
/// or C++, digraphs, a backslash before a name).
inline bool wouldJoin(const WrittenTail& tail, int next) {
  // Most tokens meet at bytes that join nothing: the table lets them pass
  // before any rule is looked at, without a call.
  return hasClass(tail.last, kJoinable) && hasClass(next, kJoinable) && joinsByRule(tail, next);
}

}  // namespace kivra
