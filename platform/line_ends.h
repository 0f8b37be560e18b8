// The byte conversions under the DOS text-mode streams: every CR dropped and
// the input ended at the first Ctrl-Z on the way in, each LF written as CR LF
// on the way out.
//
// They run a block of bytes at a time. Each has one implementation per
// instruction set it can use (vector compares find the CRs, Ctrl-Zs and LFs of
// a whole block at once, and a block without one is a single copy), and a
// portable one that works on 8-byte words. Which one runs is a parameter, so
// that every one of them can be tested on any machine that has it.
#pragma once

#include <cstddef>

namespace platform {

enum class LineEndPath {
  kPortable,  // 8-byte words and plain bytes: any processor, any byte order
  kSse2,      // 16-byte blocks: every x86-64 processor
  kAvx2,      // 32-byte blocks: x86-64 processors that have AVX2
};

/// Whether this build and this processor can run path.
bool isAvailable(LineEndPath path);
/// The path that new streams use: the widest one available.
LineEndPath fastestLineEndPath();
/// A short name for messages and tests.
const char* pathName(LineEndPath path);

/// How far past the end of their result the conversions may store (bytes of no
/// meaning, which later output overwrites or nobody reads). They never read
/// outside their input.
inline constexpr std::size_t kLineEndSlack = 128;

/// Copies in[0, n) to out without its CRs, up to the first Ctrl-Z; returns the
/// bytes of the result and sets ctrlZ when a Ctrl-Z ended it. out needs room
/// for n + kLineEndSlack bytes. The two may overlap when out is at least
/// kLineEndSlack bytes below in: the stores never reach a byte not yet read,
/// and no single copy overlaps its own source.
std::size_t dropCarriageReturns(LineEndPath path, const unsigned char* in, std::size_t n, unsigned char* out,
                                bool& ctrlZ);

/// Copies in[0, n) to out with each LF as CR LF; returns the bytes of the
/// result. out needs room for 2 * n + kLineEndSlack bytes and does not overlap in.
std::size_t expandLineFeeds(LineEndPath path, const unsigned char* in, std::size_t n, unsigned char* out);

}  // namespace platform
