// A count of the heap that this thread takes through operator new, so that a
// check can tell memory that grows with the input from memory that grows with
// the largest thing the program must hold at once.
#pragma once

#include <cstddef>

namespace kivra::fuzz {

/// Counts the bytes handed out by operator new and given back by operator
/// delete on the calling thread between start() and stop(). Only blocks taken
/// while counting should be given back while counting, or live() drifts low.
class HeapMeter {
 public:
  static void start();
  static void stop();
  /// Bytes held now, counted from start().
  static std::size_t live();
  /// The most bytes held at any moment since start().
  static std::size_t peak();
};

}  // namespace kivra::fuzz
