#include "platform/line_ends.h"
#include "platform/processor.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <initializer_list>

#if defined(__x86_64__) || defined(_M_X64)
#define KIVRA_LINE_ENDS_SSE2 1
#include <emmintrin.h>
// The wider path needs a compiler that builds single functions for it (the
// rest of the program must still run on any x86-64 processor).
#if defined(__GNUC__)
#define KIVRA_LINE_ENDS_AVX2 1
#include <immintrin.h>
#endif
#endif

namespace platform {

namespace {

constexpr unsigned char kCr = 13;
constexpr unsigned char kLf = 10;
constexpr unsigned char kZ = 26;

// --- Portable: 8-byte words -------------------------------------------------
//
// Most 8-byte words of a source hold no CR (on the way in) or LF (on the way
// out), or exactly one, at the line's end. Such a word is converted with shifts
// and masks, without a branch that depends on the data; only a word with two
// candidates (a line shorter than a word) goes byte by byte. The word
// arithmetic counts byte 0 as the lowest, so other byte orders take the byte
// loops alone.
constexpr bool kWordsAtOnce = std::endian::native == std::endian::little;
constexpr std::uint64_t kOnes = 0x0101010101010101ull;
constexpr std::uint64_t kHighs = 0x8080808080808080ull;

std::uint64_t load64(const unsigned char* p) {
  std::uint64_t w;
  std::memcpy(&w, p, sizeof w);
  return w;
}

// The high bit of every byte of w that equals c, and possibly of bytes above
// such a byte (the borrow of the subtraction): the lowest bit set is always
// exact, and a word with no c gives 0.
std::uint64_t byteCandidates(std::uint64_t w, unsigned char c) {
  std::uint64_t x = w ^ (kOnes * c);
  return (x - kOnes) & ~x & kHighs;
}

std::size_t dropPortable(const unsigned char* in, std::size_t n, unsigned char* out, bool& ctrlZ) {
  if (n == 0) return 0;  // in may then be null, which memchr must not see
  if (const void* z = std::memchr(in, kZ, n)) {
    n = static_cast<std::size_t>(static_cast<const unsigned char*>(z) - in);
    ctrlZ = true;
  }
  const unsigned char* stop = in + n;
  unsigned char* begin = out;
  if constexpr (kWordsAtOnce) {
    while (stop - in >= 8) {
      std::uint64_t w = load64(in);
      std::uint64_t m = byteCandidates(w, kCr);
      if ((m & (m - 1)) == 0) {
        // No CR (m is 0, below is all ones) or one CR in byte k (below holds
        // bytes 0..k-1): the bytes above k move down by one.
        std::uint64_t below = (m >> 7) - 1;
        std::uint64_t v = (w & below) | ((w >> 8) & ~below);
        std::memcpy(out, &v, sizeof v);
        out += m != 0 ? 7 : 8;
      } else {
        for (int i = 0; i < 8; ++i) {
          unsigned char b = in[i];
          *out = b;
          out += b != kCr;
        }
      }
      in += 8;
    }
  }
  for (; in != stop; ++in) {
    unsigned char b = *in;
    *out = b;
    out += b != kCr;
  }
  return static_cast<std::size_t>(out - begin);
}

std::size_t expandPortable(const unsigned char* in, std::size_t n, unsigned char* out) {
  const unsigned char* stop = in + n;
  unsigned char* begin = out;
  if constexpr (kWordsAtOnce) {
    // Nine bytes are stored per word, within the room of 2 * n.
    while (stop - in >= 8) {
      std::uint64_t w = load64(in);
      std::uint64_t m = byteCandidates(w, kLf);
      if ((m & (m - 1)) == 0) {
        // One LF in byte k: bytes 0..k-1, CR in byte k, then the bytes from k
        // up moved up by one, the last of them into a ninth byte. No LF: w.
        std::uint64_t bit = m >> 7;
        std::uint64_t below = bit - 1;
        std::uint64_t v = (w & below) | (bit * kCr) | ((w << 8) & ~((bit << 8) - 1));
        std::memcpy(out, &v, sizeof v);
        out[8] = static_cast<unsigned char>(w >> 56);
        out += m != 0 ? 9 : 8;
      } else {
        for (int i = 0; i < 8; ++i) {
          unsigned char b = in[i];
          *out = kCr;
          out += b == kLf;
          *out++ = b;
        }
      }
      in += 8;
    }
  }
  for (; in != stop; ++in) {
    unsigned char b = *in;
    *out = kCr;
    out += b == kLf;
    *out++ = b;
  }
  return static_cast<std::size_t>(out - begin);
}

// --- Vector blocks ------------------------------------------------------------
//
// A block of W bytes is compared with CR, Ctrl-Z or LF at once, giving one bit
// per byte. The whole block is copied as it is, and then each byte to drop or
// to make room at is dealt with by one more copy of W bytes: taken from just
// after a CR, it lands on the CR and moves the rest down; taken from a LF, it
// lands one byte after the CR put in the LF's place. The first two of them are
// done whether the block has them or not, so that the usual block (a line end
// or two, or none) takes no branch that depends on the data: a missing one
// gets a position just past what the block keeps, where its copy does no harm.
// On the way in, a span of 256 bytes without CR and Ctrl-Z (any span of a file
// with LF line ends) is copied whole; a source either has CRs in nearly every
// span or in none, so that choice is rarely mispredicted.
//
// Each copy writes past what is kept of the block, into bytes that the next
// block overwrites (up to 2 * W + 2 bytes from the block's output), and reads
// up to 2 * W + 2 bytes from the block's start: the loops stop where that would
// leave the input, and a narrower path finishes the last bytes.

#if KIVRA_LINE_ENDS_SSE2

#if defined(__GNUC__)
#define KIVRA_ALWAYS_INLINE [[gnu::always_inline]] inline
#else
#define KIVRA_ALWAYS_INLINE inline
#endif

constexpr std::size_t kSpan = 256;

std::size_t lowestBit(std::uint64_t bits) { return static_cast<std::size_t>(std::countr_zero(bits)); }

// Copies a plain span. In place, out may be as little as kLineEndSlack bytes
// below in, so it goes in pieces of that size, each clear of the other's bytes.
void copySpan(unsigned char* out, const unsigned char* in) {
  static_assert(kSpan % kLineEndSlack == 0);
  for (std::size_t at = 0; at < kSpan; at += kLineEndSlack) std::memcpy(out + at, in + at, kLineEndSlack);
}

// The bytes from a block's start that its conversion may read.
constexpr std::size_t reach(std::size_t width) { return 2 * width + 2; }

// The block at in, whose CRs are the bits of crs, to out without them; returns
// the end of the block's output.
template <std::size_t W>
KIVRA_ALWAYS_INLINE unsigned char* dropInBlock(const unsigned char* in, unsigned char* out, std::uint64_t crs) {
  constexpr std::uint64_t kNone = std::uint64_t{1} << W;
  std::memcpy(out, in, W);
  std::size_t first = lowestBit(crs | kNone);  // W: no CR
  std::memcpy(out + first, in + first + 1, W);
  std::uint64_t rest = crs & (crs - 1);
  std::size_t second = lowestBit(rest | kNone << 1);  // W + 1: no second CR
  std::memcpy(out + second - 1, in + second + 1, W);
  std::size_t dropped = (crs != 0) + (rest != 0);
  for (rest &= rest - 1; rest != 0; rest &= rest - 1, ++dropped) {
    std::size_t k = lowestBit(rest);
    std::memcpy(out + k - dropped, in + k + 1, W);
  }
  return out + W - dropped;
}

// The block at in, whose CRs are the bits of crs, to out without them and up to
// the Ctrl-Z that is the lowest bit of zs (not 0); returns the end of the output.
template <std::size_t W>
unsigned char* dropToCtrlZ(const unsigned char* in, unsigned char* out, std::uint64_t crs, std::uint64_t zs) {
  std::size_t kept = lowestBit(zs);
  return dropInBlock<W>(in, out, crs & ((std::uint64_t{1} << kept) - 1)) - (W - kept);
}

// The block at in, whose LFs are the bits of lfs, to out with a CR before
// each; returns the end of the block's output.
template <std::size_t W>
KIVRA_ALWAYS_INLINE unsigned char* expandInBlock(const unsigned char* in, unsigned char* out, std::uint64_t lfs) {
  constexpr std::uint64_t kNone = std::uint64_t{1} << W;
  std::memcpy(out, in, W);
  std::size_t first = lowestBit(lfs | kNone);  // W: no LF
  out[first] = kCr;
  std::memcpy(out + first + 1, in + first, W);
  std::uint64_t rest = lfs & (lfs - 1);
  std::size_t second = lowestBit(rest | kNone);  // W: no second LF
  out[second + 1] = kCr;
  std::memcpy(out + second + 2, in + second, W);
  std::size_t added = (lfs != 0) + (rest != 0);
  for (rest &= rest - 1; rest != 0; rest &= rest - 1, ++added) {
    std::size_t k = lowestBit(rest);
    out[k + added] = kCr;
    std::memcpy(out + k + added + 1, in + k, W);
  }
  return out + W + added;
}

__m128i sse2Load(const unsigned char* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }

std::uint64_t sse2Mask(__m128i v, unsigned char c) {
  return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8(static_cast<char>(c)))));
}

// Whether the span at in holds neither CR nor Ctrl-Z.
bool sse2PlainSpan(const unsigned char* in) {
  __m128i found = _mm_setzero_si128();
  for (std::size_t at = 0; at < kSpan; at += 16) {
    __m128i v = sse2Load(in + at);
    found = _mm_or_si128(found, _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8(kCr)), _mm_cmpeq_epi8(v, _mm_set1_epi8(kZ))));
  }
  return _mm_movemask_epi8(found) == 0;
}

std::size_t dropSse2(const unsigned char* in, std::size_t n, unsigned char* out, bool& ctrlZ) {
  constexpr std::size_t kWidth = 16;
  const unsigned char* stop = in + n;
  unsigned char* begin = out;
  while (static_cast<std::size_t>(stop - in) >= reach(kWidth)) {
    if (static_cast<std::size_t>(stop - in) >= kSpan && sse2PlainSpan(in)) {
      copySpan(out, in);
      in += kSpan;
      out += kSpan;
      continue;
    }
    // The blocks of a span, or what is left before the last bytes.
    const unsigned char* blocksEnd = in + std::min<std::size_t>(kSpan, static_cast<std::size_t>(stop - in) - reach(kWidth) + 1);
    for (; in < blocksEnd; in += kWidth) {
      __m128i v = sse2Load(in);
      std::uint64_t crs = sse2Mask(v, kCr);
      if (std::uint64_t zs = sse2Mask(v, kZ); zs != 0) {
        ctrlZ = true;
        return static_cast<std::size_t>(dropToCtrlZ<kWidth>(in, out, crs, zs) - begin);
      }
      out = dropInBlock<kWidth>(in, out, crs);
    }
  }
  return static_cast<std::size_t>(out - begin) + dropPortable(in, static_cast<std::size_t>(stop - in), out, ctrlZ);
}

std::size_t expandSse2(const unsigned char* in, std::size_t n, unsigned char* out) {
  constexpr std::size_t kWidth = 16;
  const unsigned char* stop = in + n;
  unsigned char* begin = out;
  for (; static_cast<std::size_t>(stop - in) >= reach(kWidth); in += kWidth)
    out = expandInBlock<kWidth>(in, out, sse2Mask(sse2Load(in), kLf));
  return static_cast<std::size_t>(out - begin) + expandPortable(in, static_cast<std::size_t>(stop - in), out);
}

#if KIVRA_LINE_ENDS_AVX2

// AVX2 processors all have BMI1 too (its tzcnt finds a bit without a test for
// zero first); both are looked for.
#define KIVRA_AVX2 __attribute__((target("avx2,bmi")))

KIVRA_AVX2 __m256i avx2Load(const unsigned char* p) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

KIVRA_AVX2 std::uint64_t avx2Mask(__m256i v, unsigned char c) {
  return static_cast<unsigned>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(v, _mm256_set1_epi8(static_cast<char>(c)))));
}

KIVRA_AVX2 bool avx2PlainSpan(const unsigned char* in) {
  __m256i found = _mm256_setzero_si256();
  for (std::size_t at = 0; at < kSpan; at += 32) {
    __m256i v = avx2Load(in + at);
    found = _mm256_or_si256(found, _mm256_or_si256(_mm256_cmpeq_epi8(v, _mm256_set1_epi8(kCr)),
                                                   _mm256_cmpeq_epi8(v, _mm256_set1_epi8(kZ))));
  }
  return _mm256_testz_si256(found, found) != 0;
}

KIVRA_AVX2 std::size_t dropAvx2(const unsigned char* in, std::size_t n, unsigned char* out, bool& ctrlZ) {
  constexpr std::size_t kWidth = 32;
  const unsigned char* stop = in + n;
  unsigned char* begin = out;
  while (static_cast<std::size_t>(stop - in) >= reach(kWidth)) {
    if (static_cast<std::size_t>(stop - in) >= kSpan && avx2PlainSpan(in)) {
      copySpan(out, in);
      in += kSpan;
      out += kSpan;
      continue;
    }
    const unsigned char* blocksEnd = in + std::min<std::size_t>(kSpan, static_cast<std::size_t>(stop - in) - reach(kWidth) + 1);
    for (; in < blocksEnd; in += kWidth) {
      __m256i v = avx2Load(in);
      std::uint64_t crs = avx2Mask(v, kCr);
      if (std::uint64_t zs = avx2Mask(v, kZ); zs != 0) {
        ctrlZ = true;
        return static_cast<std::size_t>(dropToCtrlZ<kWidth>(in, out, crs, zs) - begin);
      }
      out = dropInBlock<kWidth>(in, out, crs);
    }
  }
  return static_cast<std::size_t>(out - begin) + dropSse2(in, static_cast<std::size_t>(stop - in), out, ctrlZ);
}

KIVRA_AVX2 std::size_t expandAvx2(const unsigned char* in, std::size_t n, unsigned char* out) {
  constexpr std::size_t kWidth = 32;
  const unsigned char* stop = in + n;
  unsigned char* begin = out;
  for (; static_cast<std::size_t>(stop - in) >= reach(kWidth); in += kWidth)
    out = expandInBlock<kWidth>(in, out, avx2Mask(avx2Load(in), kLf));
  return static_cast<std::size_t>(out - begin) + expandSse2(in, static_cast<std::size_t>(stop - in), out);
}

#undef KIVRA_AVX2

#endif  // KIVRA_LINE_ENDS_AVX2

#undef KIVRA_ALWAYS_INLINE

#endif  // KIVRA_LINE_ENDS_SSE2

}  // namespace

bool isAvailable(LineEndPath path) {
  switch (path) {
    case LineEndPath::kPortable: return true;
#if KIVRA_LINE_ENDS_SSE2
    case LineEndPath::kSse2: return true;
#endif
#if KIVRA_LINE_ENDS_AVX2
    case LineEndPath::kAvx2: return platform::processorHasAvx2();
#endif
    default: return false;
  }
}

LineEndPath fastestLineEndPath() {
  for (LineEndPath path : {LineEndPath::kAvx2, LineEndPath::kSse2})
    if (isAvailable(path)) return path;
  return LineEndPath::kPortable;
}

const char* pathName(LineEndPath path) {
  switch (path) {
    case LineEndPath::kPortable: return "portable";
    case LineEndPath::kSse2: return "SSE2";
    case LineEndPath::kAvx2: return "AVX2";
  }
  return "?";
}

// A path that is not available here falls back to the portable one, so a
// caller's wrong choice costs speed, never a crash on an unknown instruction.
std::size_t dropCarriageReturns(LineEndPath path, const unsigned char* in, std::size_t n, unsigned char* out,
                                bool& ctrlZ) {
#if KIVRA_LINE_ENDS_AVX2
  if (path == LineEndPath::kAvx2 && platform::processorHasAvx2()) return dropAvx2(in, n, out, ctrlZ);
#endif
#if KIVRA_LINE_ENDS_SSE2
  if (path != LineEndPath::kPortable) return dropSse2(in, n, out, ctrlZ);
#endif
  (void)path;
  return dropPortable(in, n, out, ctrlZ);
}

std::size_t expandLineFeeds(LineEndPath path, const unsigned char* in, std::size_t n, unsigned char* out) {
#if KIVRA_LINE_ENDS_AVX2
  if (path == LineEndPath::kAvx2 && platform::processorHasAvx2()) return expandAvx2(in, n, out);
#endif
#if KIVRA_LINE_ENDS_SSE2
  if (path != LineEndPath::kPortable) return expandSse2(in, n, out);
#endif
  (void)path;
  return expandPortable(in, n, out);
}

}  // namespace platform
