// The random source of the DOS C library (srand/rand), rebuilt so that a seed
// gives the same identifiers on every host: the host's rand has other formulas
// and a larger range, and the identifier formulas need draws in 0..32767.
#pragma once

#include <cstdint>

namespace platform {

/// A 32-bit linear congruential generator whose draws are 15 bits, 0..32767.
class DosRandom {
 public:
  /// Largest value draw() yields.
  static constexpr int kMaxDraw = 0x7FFF;

  /// Seeds as srand does: the 16-bit seed, zero-extended, becomes the state.
  explicit DosRandom(std::uint16_t seedValue) { seed(seedValue); }

  void seed(std::uint16_t seedValue) { randomState = seedValue; }

  /// Advances the state (modulo 2^32) and yields bits 16..30 of the new state.
  int draw() {
    randomState = randomState * 22695477u + 1u;
    return static_cast<int>((randomState >> 16) & kMaxDraw);
  }

  std::uint32_t randomState = 0;
};

}  // namespace platform
