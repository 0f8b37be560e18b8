#include "platform/line_ends.h"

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
// per byte. The whole block is stored as it is, and then each byte to drop or
// to make room at is dealt with by one more store of W bytes: taken from just
// after a CR, it lands on the CR and moves the rest down; taken from a LF, it
// lands one byte after the CR put in the LF's place. Each store writes past
// what is kept of the block, into bytes the next block overwrites, and reads
// up to 2 * W - 1 bytes ahead: the loops stop where that would leave the input,
// and the portable code finishes the last bytes.

#if KIVRA_LINE_ENDS_SSE2

unsigned sse2Mask(__m128i v, unsigned char c) {
  return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8(static_cast<char>(c)))));
}

__m128i sse2Load(const unsigned char* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
void sse2Store(unsigned char* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }

std::size_t dropSse2(const unsigned char* in, std::size_t n, unsigned char* out, bool& ctrlZ) {
  constexpr std::size_t kWidth = 16;
  const unsigned char* stop = in + n;
  unsigned char* begin = out;
  while (static_cast<std::size_t>(stop - in) >= 2 * kWidth) {
    __m128i v = sse2Load(in);
    unsigned crs = sse2Mask(v, kCr);
    unsigned zs = sse2Mask(v, kZ);
    unsigned kept = kWidth;
    if (zs != 0) {
      kept = static_cast<unsigned>(std::countr_zero(zs));
      crs &= (1u << kept) - 1;
    }
    sse2Store(out, v);
    unsigned dropped = 0;
    for (; crs != 0; crs &= crs - 1, ++dropped) {
      auto k = static_cast<unsigned>(std::countr_zero(crs));
      sse2Store(out + k - dropped, sse2Load(in + k + 1));
    }
    out += kept - dropped;
    if (zs != 0) {
      ctrlZ = true;
      return static_cast<std::size_t>(out - begin);
    }
    in += kWidth;
  }
  return static_cast<std::size_t>(out - begin) + dropPortable(in, static_cast<std::size_t>(stop - in), out, ctrlZ);
}

std::size_t expandSse2(const unsigned char* in, std::size_t n, unsigned char* out) {
  constexpr std::size_t kWidth = 16;
  const unsigned char* stop = in + n;
  unsigned char* begin = out;
  while (static_cast<std::size_t>(stop - in) >= 2 * kWidth) {
    __m128i v = sse2Load(in);
    unsigned lfs = sse2Mask(v, kLf);
    sse2Store(out, v);
    unsigned added = 0;
    for (; lfs != 0; lfs &= lfs - 1, ++added) {
      auto k = static_cast<unsigned>(std::countr_zero(lfs));
      out[k + added] = kCr;
      sse2Store(out + k + added + 1, sse2Load(in + k));
    }
    out += kWidth + added;
    in += kWidth;
  }
  return static_cast<std::size_t>(out - begin) + expandPortable(in, static_cast<std::size_t>(stop - in), out);
}

#endif

#if KIVRA_LINE_ENDS_AVX2

#define KIVRA_AVX2 __attribute__((target("avx2")))

KIVRA_AVX2 unsigned avx2Mask(__m256i v, unsigned char c) {
  return static_cast<unsigned>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(v, _mm256_set1_epi8(static_cast<char>(c)))));
}

KIVRA_AVX2 __m256i avx2Load(const unsigned char* p) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}
KIVRA_AVX2 void avx2Store(unsigned char* p, __m256i v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v); }

KIVRA_AVX2 std::size_t dropAvx2(const unsigned char* in, std::size_t n, unsigned char* out, bool& ctrlZ) {
  constexpr std::size_t kWidth = 32;
  const unsigned char* stop = in + n;
  unsigned char* begin = out;
  while (static_cast<std::size_t>(stop - in) >= 2 * kWidth) {
    __m256i v = avx2Load(in);
    unsigned crs = avx2Mask(v, kCr);
    unsigned zs = avx2Mask(v, kZ);
    unsigned kept = kWidth;
    if (zs != 0) {
      kept = static_cast<unsigned>(std::countr_zero(zs));
      crs &= (1u << kept) - 1;
    }
    avx2Store(out, v);
    unsigned dropped = 0;
    for (; crs != 0; crs &= crs - 1, ++dropped) {
      auto k = static_cast<unsigned>(std::countr_zero(crs));
      avx2Store(out + k - dropped, avx2Load(in + k + 1));
    }
    out += kept - dropped;
    if (zs != 0) {
      ctrlZ = true;
      return static_cast<std::size_t>(out - begin);
    }
    in += kWidth;
  }
  return static_cast<std::size_t>(out - begin) + dropSse2(in, static_cast<std::size_t>(stop - in), out, ctrlZ);
}

KIVRA_AVX2 std::size_t expandAvx2(const unsigned char* in, std::size_t n, unsigned char* out) {
  constexpr std::size_t kWidth = 32;
  const unsigned char* stop = in + n;
  unsigned char* begin = out;
  while (static_cast<std::size_t>(stop - in) >= 2 * kWidth) {
    __m256i v = avx2Load(in);
    unsigned lfs = avx2Mask(v, kLf);
    avx2Store(out, v);
    unsigned added = 0;
    for (; lfs != 0; lfs &= lfs - 1, ++added) {
      auto k = static_cast<unsigned>(std::countr_zero(lfs));
      out[k + added] = kCr;
      avx2Store(out + k + added + 1, avx2Load(in + k));
    }
    out += kWidth + added;
    in += kWidth;
  }
  return static_cast<std::size_t>(out - begin) + expandSse2(in, static_cast<std::size_t>(stop - in), out);
}

#undef KIVRA_AVX2

bool hasAvx2() {
  static const bool has = __builtin_cpu_supports("avx2");
  return has;
}

#endif

}  // namespace

bool isAvailable(LineEndPath path) {
  switch (path) {
    case LineEndPath::kPortable: return true;
#if KIVRA_LINE_ENDS_SSE2
    case LineEndPath::kSse2: return true;
#endif
#if KIVRA_LINE_ENDS_AVX2
    case LineEndPath::kAvx2: return hasAvx2();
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
  if (path == LineEndPath::kAvx2 && hasAvx2()) return dropAvx2(in, n, out, ctrlZ);
#endif
#if KIVRA_LINE_ENDS_SSE2
  if (path != LineEndPath::kPortable) return dropSse2(in, n, out, ctrlZ);
#endif
  (void)path;
  return dropPortable(in, n, out, ctrlZ);
}

std::size_t expandLineFeeds(LineEndPath path, const unsigned char* in, std::size_t n, unsigned char* out) {
#if KIVRA_LINE_ENDS_AVX2
  if (path == LineEndPath::kAvx2 && hasAvx2()) return expandAvx2(in, n, out);
#endif
#if KIVRA_LINE_ENDS_SSE2
  if (path != LineEndPath::kPortable) return expandSse2(in, n, out);
#endif
  (void)path;
  return expandPortable(in, n, out);
}

}  // namespace platform
