/*
 * Measures how far a run of like bytes reaches, a byte at a time in the portable functions and 32
 * at a time in the AVX2 ones, and tells which scan paths this machine can take. Both kinds are to
 * stop at the same byte, as the path should change only the speed. The header's inline dispatch
 * comes here for the portable path and, under AVX2, for what is left after a first 16-byte block.
 * Group spans also update the caller's bracket depth in place, so a span that stopped early can be
 * resumed.
 */
#include "formatter/byte_runs.h"
#include "platform/processor.h"

#if KIVRA_RUNS_SSE2 && defined(__GNUC__)
// The wider path needs a compiler that builds single functions for it (the
// rest of the program must still run on any x86-64 processor).
#define KIVRA_RUNS_AVX2 1
#include <immintrin.h>
#endif

namespace kivra {

namespace runs {

std::size_t wordPortable(const unsigned char* p, const unsigned char* end) {
  const unsigned char* q = p;
  while (q < end && hasClass(*q, kWordStart)) ++q;
  return static_cast<std::size_t>(q - p);
}

std::size_t blankPortable(const unsigned char* p, const unsigned char* end) {
  const unsigned char* q = p;
  while (q < end && hasClass(*q, kLineSpace)) ++q;
  return static_cast<std::size_t>(q - p);
}

// The stop byte is not counted: a run that begins on one has length 0, and one that meets none is
// end - p long.
std::size_t untilPortable(const unsigned char* p, const unsigned char* end, StopBytes stops) {
  const unsigned char* q = p;
  while (q < end && *q != stops.first && *q != stops.second && *q != stops.third) ++q;
  return static_cast<std::size_t>(q - p);
}

// Takes a single space together with the plain byte after it, so a run never ends on a space: "a
// b" gives 3, while "a  b" and "a (" give 1.
std::size_t groupPortable(const unsigned char* p, const unsigned char* end, GroupRunRules rules) {
  const unsigned char* q = p;
  while (q < end) {
    // An "=" after a space is not kGroupPlain, so "a =b" stops at the space even with plainAssign
    // set.
    if (hasClass(*q, kGroupPlain) || (*q == '=' && rules.plainAssign)) {
      ++q;
    } else if (*q == ' ' && q + 1 < end && hasClass(q[1], kGroupPlain)) {
      // Cannot pass end, as the byte after the space was checked to be input. A space that is the
      // last input byte stays uncounted until its successor is known.
      q += 2;
    } else {
      break;
    }
  }
  return static_cast<std::size_t>(q - p);
}

// Alternates plain runs with single brackets. From depth 1, "f(x), y)" takes the depth to 2, 1 and
// 0, and the result is p + 8, just after the last bracket.
const unsigned char* groupSpanPortable(const unsigned char* p, const unsigned char* end, GroupRunRules rules,
                                       long long& depth) {
  for (;;) {
    p += groupPortable(p, end, rules);
    if (p == end) return p;
    const unsigned char b = *p;
    if (b == '(' || b == '[') {
      ++depth;
    } else if (b == ')' || b == ']') {
      if (--depth == 0) return p + 1;
    } else {
      // A byte that needs a rule, such as a quote or a space without a plain byte after it: the
      // result points at it, and depth holds the brackets counted so far.
      return p;
    }
    ++p;
  }
}

#if KIVRA_RUNS_AVX2

// AVX2 processors all have BMI1 too (its tzcnt finds a bit without a test for
// zero first).
#define KIVRA_AVX2 __attribute__((target("avx2,bmi")))

namespace {

KIVRA_AVX2 __m256i avx2Load(const unsigned char* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
// Bit i stands for byte i of the block, so the lowest set bit is the earliest byte.
KIVRA_AVX2 unsigned avx2Bits(__m256i v) { return static_cast<unsigned>(_mm256_movemask_epi8(v)); }
KIVRA_AVX2 __m256i avx2Is(__m256i v, char c) { return _mm256_cmpeq_epi8(v, _mm256_set1_epi8(c)); }

// Has to exclude the same bytes as sse2GroupPlainBytes, which judges the first block of the same
// run; otherwise the result would depend on where in the run a byte falls.
KIVRA_AVX2 __m256i avx2GroupPlainBytes(__m256i v) {
  // AVX2 compares bytes only as signed, so the range is moved to the bottom: TAB (9) becomes -128
  // and CR (13) -124, both below -123, while 8 wraps to 127 and 14 becomes -123.
  const __m256i shifted = _mm256_add_epi8(v, _mm256_set1_epi8(static_cast<char>(0x80 - '\t')));
  const __m256i controls = _mm256_cmpgt_epi8(_mm256_set1_epi8(-128 + 5), shifted);
  const __m256i space = _mm256_or_si256(controls, avx2Is(v, ' '));
  const __m256i quotes = _mm256_or_si256(avx2Is(v, '"'), avx2Is(v, '\''));
  const __m256i slashes = _mm256_or_si256(avx2Is(v, '/'), avx2Is(v, '\\'));
  const __m256i opens = _mm256_or_si256(avx2Is(v, '('), avx2Is(v, '['));
  const __m256i closes = _mm256_or_si256(avx2Is(v, ')'), avx2Is(v, ']'));
  const __m256i signs = _mm256_or_si256(avx2Is(v, '='), avx2Is(v, '<'));
  const __m256i special = _mm256_or_si256(_mm256_or_si256(_mm256_or_si256(space, quotes), _mm256_or_si256(slashes, opens)),
                                          _mm256_or_si256(closes, signs));
  return _mm256_andnot_si256(special, _mm256_set1_epi8(-1));
}

// The length of a run that ends at the first stop of a block at q, q - p
// bytes after its start, or at end.
KIVRA_AVX2 std::size_t avx2RunEnd(const unsigned char* p, const unsigned char* q, const unsigned char* end,
                                  unsigned stops) {
  const auto n = static_cast<std::size_t>(q - p) + static_cast<std::size_t>(_tzcnt_u32(stops));
  const auto left = static_cast<std::size_t>(end - p);
  // The stop may lie among the meaningless bytes past end: with 40 bytes of input, a hit at bit 10
  // of the second block gives 42, which is cut to 40.
  return n < left ? n : left;
}

}  // namespace

KIVRA_AVX2 std::size_t untilAvx2(const unsigned char* p, const unsigned char* end, StopBytes stops) {
  const __m256i first = _mm256_set1_epi8(static_cast<char>(stops.first));
  const __m256i second = _mm256_set1_epi8(static_cast<char>(stops.second));
  const __m256i third = _mm256_set1_epi8(static_cast<char>(stops.third));
  // The last block may reach 31 bytes past end, which kRunReach allows.
  for (const unsigned char* q = p; q < end; q += 32) {
    const __m256i v = avx2Load(q);
    const __m256i hits = _mm256_or_si256(_mm256_or_si256(_mm256_cmpeq_epi8(v, first), _mm256_cmpeq_epi8(v, second)),
                                         _mm256_cmpeq_epi8(v, third));
    if (unsigned bits = avx2Bits(hits)) return avx2RunEnd(p, q, end, bits);
  }
  return static_cast<std::size_t>(end - p);
}

KIVRA_AVX2 std::size_t groupAvx2(const unsigned char* p, const unsigned char* end, GroupRunRules rules) {
  // The rule becomes a mask of all ones or all zeros, so the loop needs no branch for it.
  const __m256i assignKept = rules.plainAssign ? _mm256_set1_epi8(-1) : _mm256_setzero_si256();
  std::size_t n = static_cast<std::size_t>(end - p);
  for (const unsigned char* q = p; q < end; q += 32) {
    const __m256i v = avx2Load(q);
    // A space is kept when the byte after it is plain; that byte's own bit
    // then says whether the run goes on.
    const __m256i keptSpace = _mm256_and_si256(avx2Is(v, ' '), avx2GroupPlainBytes(avx2Load(q + 1)));
    const __m256i keptAssign = _mm256_and_si256(avx2Is(v, '='), assignKept);
    // All 32 bits stand for bytes here, so the complement needs no masking as the 16-bit SSE2 one
    // does.
    const unsigned stops = ~avx2Bits(_mm256_or_si256(_mm256_or_si256(avx2GroupPlainBytes(v), keptSpace), keptAssign));
    if (stops != 0) {
      n = avx2RunEnd(p, q, end, stops);
      break;
    }
  }
  // A space in the last input byte was judged by a byte past end, so it is given back.
  return withoutOpenSpace(p, n, end);
}

KIVRA_AVX2 const unsigned char* groupSpanAvx2(const unsigned char* p, const unsigned char* end, GroupRunRules rules,
                                              long long& depth) {
  const __m256i assignKept = rules.plainAssign ? _mm256_set1_epi8(-1) : _mm256_setzero_si256();
  for (const unsigned char* q = p; q < end; q += 32) {
    const __m256i v = avx2Load(q);
    const __m256i keptSpace = _mm256_and_si256(avx2Is(v, ' '), avx2GroupPlainBytes(avx2Load(q + 1)));
    const __m256i keptAssign = _mm256_and_si256(avx2Is(v, '='), assignKept);
    const __m256i opens = _mm256_or_si256(avx2Is(v, '('), avx2Is(v, '['));
    const __m256i closes = _mm256_or_si256(avx2Is(v, ')'), avx2Is(v, ']'));
    // Brackets do not stop the span, but they are not plain either, so a space before one does: "f
    // (x)" stops after the "f".
    const __m256i goesOn = _mm256_or_si256(_mm256_or_si256(avx2GroupPlainBytes(v), keptSpace),
                                           _mm256_or_si256(keptAssign, _mm256_or_si256(opens, closes)));
    const auto left = static_cast<std::size_t>(end - q);
    bool closed = false;
    const std::size_t k = spanInBlock(~avx2Bits(goesOn), avx2Bits(opens), avx2Bits(closes), 32, left, depth, closed);
    if (closed) return q + k;
    // Below 32 a stop was met; k == left means the input is used up, even when it fills the block
    // exactly.
    if (k < 32 || k == left) return spanEnd(p, q + k, end);
  }
  // Reached only when p is not before end, since the block that holds the last input byte returns
  // above.
  return p;
}

#undef KIVRA_AVX2

#else

// Never called: without AVX2 the dispatch does not choose it.
std::size_t untilAvx2(const unsigned char* p, const unsigned char* end, StopBytes stops) {
  return untilPortable(p, end, stops);
}
// The header's dispatch names the AVX2 functions whenever SSE2 is built, so these definitions are
// needed to link.
std::size_t groupAvx2(const unsigned char* p, const unsigned char* end, GroupRunRules rules) {
  return groupPortable(p, end, rules);
}
const unsigned char* groupSpanAvx2(const unsigned char* p, const unsigned char* end, GroupRunRules rules,
                                   long long& depth) {
  return groupSpanPortable(p, end, rules, depth);
}

#endif  // KIVRA_RUNS_AVX2

}  // namespace runs

bool isAvailable(ScanPath path) {
  switch (path) {
    case ScanPath::kPortable: return true;
#if KIVRA_RUNS_SSE2
    case ScanPath::kSse2: return true;
#endif
#if KIVRA_RUNS_AVX2
    // Being compiled in is not enough: the processor is asked at run time, as AVX2 instructions
    // fault where they are not supported.
    case ScanPath::kAvx2: return platform::processorHasAvx2();
#endif
    // Also takes the paths whose cases are left out of this build.
    default: return false;
  }
}

// The order of the list is the preference, widest blocks first; the portable path needs no test.
ScanPath fastestScanPath() {
  for (ScanPath path : {ScanPath::kAvx2, ScanPath::kSse2})
    if (isAvailable(path)) return path;
  return ScanPath::kPortable;
}

const char* pathName(ScanPath path) {
  switch (path) {
    case ScanPath::kPortable: return "portable";
    case ScanPath::kSse2: return "SSE2";
    case ScanPath::kAvx2: return "AVX2";
  }
  // Reached only by a value that is none of the named paths.
  return "?";
}

}  // namespace kivra
