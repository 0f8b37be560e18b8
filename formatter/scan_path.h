// Which implementation of the scanner's byte runs runs (formatter/byte_runs.h).
#pragma once

#include <cstdint>

namespace kivra {

enum class ScanPath : std::uint8_t {
  kPortable,  // one byte at a time: any processor
  kSse2,      // 16-byte blocks: every x86-64 processor
  kAvx2,      // 32-byte blocks for the long runs: x86-64 processors that have AVX2
};

/// Whether this build and this processor can run path.
bool isAvailable(ScanPath path);
/// The path that new scanners use: the widest one available.
ScanPath fastestScanPath();
/// A short name for messages and tests.
const char* pathName(ScanPath path);

}  // namespace kivra
