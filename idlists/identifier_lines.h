// The line loops of the two identifier writers, apart from their entries so
// that tests can run them into memory.
#pragma once

#include <cstdint>
#include <string>

#include "platform/text_stream.h"

namespace pelso {

/// Writes idCount lines (none when idCount <= 0), each a random identifier of
/// 1..32 characters with codes 48..126, from the random source seeded with seed.
void writeRandomIdentifiers(platform::TextOutput& out, std::int16_t idCount, std::uint16_t seed);

/// Writes idCount lines (none when idCount <= 0): line k is idPrefix followed by
/// k with at least three digits ("%s%03d").
void writeNumberedIdentifiers(platform::TextOutput& out, std::int16_t idCount, const std::string& idPrefix);

}  // namespace pelso
