/*
 * Pins both the draws and the raw state to fixed numbers, since a wrong state can stay hidden
 * behind a right 15-bit draw.
 */
#include "platform/dos_random.h"

#include <gtest/gtest.h>

#include <vector>

namespace platform {
namespace {

std::vector<int> draws(DosRandom& random, int n) {
  std::vector<int> out;
  for (int i = 0; i < n; ++i) out.push_back(random.draw());
  return out;
}

TEST(DosRandom, SeededWithOneDrawsTheKnownSequence) {
  // From state 1 the first step gives 22695478, and 22695478 >> 16 is 346.
  DosRandom random(1);
  EXPECT_EQ(draws(random, 3), (std::vector<int>{346, 130, 10982}));
}

TEST(DosRandom, ReseedingRestartsTheSequence) {
  DosRandom random(1);
  // Moves the state away from the seed, so the repeated sequence below can come only from seed().
  draws(random, 5);
  random.seed(1);
  EXPECT_EQ(draws(random, 3), (std::vector<int>{346, 130, 10982}));
}

TEST(DosRandom, StateWrapsModulo2To32AndDrawsKeep15Bits) {
  struct Row { const char* name; std::uint16_t seed; std::uint32_t state; int draw; } rows[] = {
      // 65535 * 22695477 + 1 = 0x15A_4CDA_B1CC: only the low 32 bits stay.
      {"product wraps", 0xFFFF, 0x4CDAB1CCu, 0x4CDA},
      // 100 * 22695477 + 1 = 0x8746_8CB5: bit 31 is set and not drawn.
      {"top bit dropped", 100, 0x87468CB5u, 0x0746},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    DosRandom random(row.seed);
    // The draw comes first because it advances the state compared next.
    EXPECT_EQ(random.draw(), row.draw);
    EXPECT_EQ(random.randomState, row.state);
  }
}

}  // namespace
}  // namespace platform
