// Runs of bytes of one class, found a block at a time: the bytes of a block
// are compared with the few values that end a run, which gives one bit per
// byte, and the first bit set is where the run ends. Each kind of run has an
// implementation per instruction set it can use and a portable one that
// looks at one byte at a time; which one runs is a parameter, so that every
// one of them can be tested on any machine that has it.
//
// Every function takes the run's first byte p and the end of the input end
// (p <= end), and may read up to kRunReach bytes past end (bytes that mean
// nothing; the input streams keep that many readable, see
// platform::kReadAhead). It returns the length of the run, at most end - p.
#pragma once

#include <cstddef>
#include <cstdint>

#include "formatter/char_class.h"
#include "formatter/scan_path.h"

#if defined(__SSE2__) || defined(_M_X64)
#define KIVRA_RUNS_SSE2 1
#include <emmintrin.h>
#endif

namespace kivra {

/// How far past end a run function may read.
inline constexpr std::size_t kRunReach = 33;

/// Three bytes that end a run (a literal's or a comment's): any of them.
struct StopBytes {
  unsigned char first;
  unsigned char second;
  unsigned char third;
};

/// The rules that end a plain run in a bracketed group: every byte that is
/// not kGroupPlain, but an "=" when "=" is not spaced, and a single space
/// before a kGroupPlain byte, which the group keeps as it stands.
struct GroupRunRules {
  bool plainAssign;  // "=" is stored as it stands (no "-e")
};

namespace runs {

std::size_t wordPortable(const unsigned char* p, const unsigned char* end);
std::size_t blankPortable(const unsigned char* p, const unsigned char* end);
std::size_t untilPortable(const unsigned char* p, const unsigned char* end, StopBytes stops);
std::size_t groupPortable(const unsigned char* p, const unsigned char* end, GroupRunRules rules);
std::size_t untilAvx2(const unsigned char* p, const unsigned char* end, StopBytes stops);
std::size_t groupAvx2(const unsigned char* p, const unsigned char* end, GroupRunRules rules);
const unsigned char* groupSpanPortable(const unsigned char* p, const unsigned char* end, GroupRunRules rules,
                                       long long& depth);
const unsigned char* groupSpanAvx2(const unsigned char* p, const unsigned char* end, GroupRunRules rules,
                                   long long& depth);

/// How far a group's span goes in one block of width bytes whose bytes that
/// end it are stops, and whose opening and closing brackets are opens and
/// closes; left bytes of the block are input. Counts the brackets before
/// that into depth; closed: one of them closed the group, and the span ends
/// after it. The part of the block-at-a-time spans that is the same for
/// every width.
inline std::size_t spanInBlock(std::uint32_t stops, std::uint32_t opens, std::uint32_t closes, std::size_t width,
                               std::size_t left, long long& depth, bool& closed) {
  std::size_t k = stops != 0 ? static_cast<std::size_t>(__builtin_ctz(stops)) : width;
  if (k > left) k = left;
  const std::uint32_t inSpan = k >= 32 ? ~std::uint32_t{0} : (std::uint32_t{1} << k) - 1;
  const std::uint32_t o = opens & inSpan;
  const std::uint32_t c = closes & inSpan;
  if ((o | c) == 0) return k;
  // Fewer closings than open brackets: the depth cannot reach 0 here.
  if (__builtin_popcount(c) < depth) {
    depth += __builtin_popcount(o) - __builtin_popcount(c);
    return k;
  }
  for (std::uint32_t b = o | c; b != 0; b &= b - 1) {
    const auto i = static_cast<std::size_t>(__builtin_ctz(b));
    if ((o >> i) & 1) {
      ++depth;
    } else if (--depth == 0) {
      closed = true;
      return i + 1;
    }
  }
  return k;
}

/// Where a span that stopped at q without closing its group ends: a last
/// space whose next byte is not there yet is left to look at again.
inline const unsigned char* spanEnd(const unsigned char* p, const unsigned char* q, const unsigned char* end) {
  return q == end && q > p && q[-1] == ' ' ? q - 1 : q;
}

#if KIVRA_RUNS_SSE2

inline unsigned sse2Bits(__m128i v) { return static_cast<unsigned>(_mm_movemask_epi8(v)); }
inline __m128i sse2Load(const unsigned char* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }

// The bytes of v that lie in [first, first + count) (count < 128), as a mask.
inline __m128i sse2InRange(__m128i v, unsigned char first, unsigned char count) {
  const __m128i shifted = _mm_add_epi8(v, _mm_set1_epi8(static_cast<char>(0x80 - first)));
  return _mm_cmplt_epi8(shifted, _mm_set1_epi8(static_cast<char>(-128 + count)));
}

// Letters, digits, "_", "$" and bytes above 0x7F: kWordStart.
inline __m128i sse2WordBytes(__m128i v) {
  const __m128i letters = sse2InRange(_mm_or_si128(v, _mm_set1_epi8(0x20)), 'a', 26);
  const __m128i digits = sse2InRange(v, '0', 10);
  const __m128i marks = _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('_')), _mm_cmpeq_epi8(v, _mm_set1_epi8('$')));
  const __m128i high = _mm_cmplt_epi8(v, _mm_setzero_si128());
  return _mm_or_si128(_mm_or_si128(letters, digits), _mm_or_si128(marks, high));
}

// Space, TAB, VT, FF and CR: kLineSpace.
inline __m128i sse2BlankBytes(__m128i v) {
  const __m128i controls = _mm_andnot_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('\n')), sse2InRange(v, '\t', 5));
  return _mm_or_si128(controls, _mm_cmpeq_epi8(v, _mm_set1_epi8(' ')));
}

// The length of a run at p whose blocks give the mask of bytes that end it.
template <class EndMask>
inline std::size_t sse2Run(const unsigned char* p, const unsigned char* end, EndMask endMask) {
  const unsigned char* q = p;
  while (q < end) {
    if (unsigned stops = endMask(q)) {
      const auto n = static_cast<std::size_t>(q - p) + static_cast<std::size_t>(__builtin_ctz(stops));
      const auto left = static_cast<std::size_t>(end - p);
      return n < left ? n : left;
    }
    q += 16;
  }
  return static_cast<std::size_t>(end - p);
}

inline std::size_t wordSse2(const unsigned char* p, const unsigned char* end) {
  return sse2Run(p, end, [](const unsigned char* q) { return ~sse2Bits(sse2WordBytes(sse2Load(q))) & 0xFFFFu; });
}

inline std::size_t blankSse2(const unsigned char* p, const unsigned char* end) {
  return sse2Run(p, end, [](const unsigned char* q) { return ~sse2Bits(sse2BlankBytes(sse2Load(q))) & 0xFFFFu; });
}

inline unsigned untilSse2Stops(const unsigned char* at, StopBytes stops) {
  const __m128i v = sse2Load(at);
  const __m128i hits = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8(static_cast<char>(stops.first))),
                                                 _mm_cmpeq_epi8(v, _mm_set1_epi8(static_cast<char>(stops.second)))),
                                    _mm_cmpeq_epi8(v, _mm_set1_epi8(static_cast<char>(stops.third))));
  return sse2Bits(hits);
}

inline std::size_t untilSse2(const unsigned char* p, const unsigned char* end, StopBytes stops) {
  return sse2Run(p, end, [stops](const unsigned char* at) { return untilSse2Stops(at, stops); });
}

// kGroupPlain: every byte but white space, the quotes, "/", "\", the
// brackets, "=" and "<".
inline __m128i sse2GroupPlainBytes(__m128i v) {
  const __m128i space = _mm_or_si128(sse2InRange(v, '\t', 5), _mm_cmpeq_epi8(v, _mm_set1_epi8(' ')));
  const __m128i quotes = _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('"')), _mm_cmpeq_epi8(v, _mm_set1_epi8('\'')));
  const __m128i slashes = _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('/')), _mm_cmpeq_epi8(v, _mm_set1_epi8('\\')));
  const __m128i opens = _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('(')), _mm_cmpeq_epi8(v, _mm_set1_epi8('[')));
  const __m128i closes = _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8(')')), _mm_cmpeq_epi8(v, _mm_set1_epi8(']')));
  const __m128i signs = _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('=')), _mm_cmpeq_epi8(v, _mm_set1_epi8('<')));
  const __m128i special = _mm_or_si128(_mm_or_si128(_mm_or_si128(space, quotes), _mm_or_si128(slashes, opens)),
                                       _mm_or_si128(closes, signs));
  return _mm_andnot_si128(special, _mm_set1_epi8(-1));
}

// A run of a group may end in a space whose next byte lies past end: the
// space is kept only when that byte is known to be plain, so such a run is
// one byte shorter, and the caller looks again once more input is there.
inline std::size_t withoutOpenSpace(const unsigned char* p, std::size_t n, const unsigned char* end) {
  return n > 0 && p + n == end && p[n - 1] == ' ' ? n - 1 : n;
}

inline unsigned groupSse2Stops(const unsigned char* q, GroupRunRules rules) {
  const __m128i assignKept = rules.plainAssign ? _mm_set1_epi8(-1) : _mm_setzero_si128();
  const __m128i v = sse2Load(q);
  const __m128i plain = sse2GroupPlainBytes(v);
  // A space is kept when the byte after it is plain; that byte's own bit
  // then says whether the run goes on.
  const __m128i nextPlain = sse2GroupPlainBytes(sse2Load(q + 1));
  const __m128i keptSpace = _mm_and_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8(' ')), nextPlain);
  const __m128i keptAssign = _mm_and_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('=')), assignKept);
  return ~sse2Bits(_mm_or_si128(_mm_or_si128(plain, keptSpace), keptAssign)) & 0xFFFFu;
}

inline std::size_t groupSse2(const unsigned char* p, const unsigned char* end, GroupRunRules rules) {
  const std::size_t n = sse2Run(p, end, [rules](const unsigned char* q) { return groupSse2Stops(q, rules); });
  return withoutOpenSpace(p, n, end);
}

// One block of a group's span at q, as spanInBlock says; done: the span
// ends in this block (or at end), at the place returned.
inline const unsigned char* groupSpanSse2Block(const unsigned char* p, const unsigned char* q, const unsigned char* end,
                                               GroupRunRules rules, long long& depth, bool& done) {
  const __m128i v = sse2Load(q);
  const __m128i opens = _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('(')), _mm_cmpeq_epi8(v, _mm_set1_epi8('[')));
  const __m128i closes = _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8(')')), _mm_cmpeq_epi8(v, _mm_set1_epi8(']')));
  const unsigned stops = groupSse2Stops(q, rules) & ~sse2Bits(_mm_or_si128(opens, closes));
  const auto left = static_cast<std::size_t>(end - q);
  bool closed = false;
  const std::size_t k = spanInBlock(stops, sse2Bits(opens), sse2Bits(closes), 16, left, depth, closed);
  if (closed) {
    done = true;
    return q + k;
  }
  done = k < 16 || k == left;
  return done ? spanEnd(p, q + k, end) : q + 16;
}

inline const unsigned char* groupSpanSse2(const unsigned char* p, const unsigned char* end, GroupRunRules rules,
                                          long long& depth) {
  const unsigned char* q = p;
  bool done = q >= end;
  while (!done) q = groupSpanSse2Block(p, q, end, rules, depth, done);
  return q;
}

// The length of a run whose first block has the given stops, when it ends
// in that block or at end; 16 when it goes on past the block.
inline std::size_t firstBlockRun(const unsigned char* p, const unsigned char* end, unsigned stops) {
  const auto left = static_cast<std::size_t>(end - p);
  const std::size_t n = stops != 0 ? static_cast<std::size_t>(__builtin_ctz(stops)) : 16;
  return n < left ? n : left;
}

#endif  // KIVRA_RUNS_SSE2

}  // namespace runs

// The dispatch: SSE2 is every x86-64 processor's, so its short runs are
// inline; AVX2 only pays on the runs that are long (literals and groups).

/// A run of kWordStart bytes.
inline std::size_t wordRun(ScanPath path, const unsigned char* p, const unsigned char* end) {
#if KIVRA_RUNS_SSE2
  if (path != ScanPath::kPortable) return runs::wordSse2(p, end);
#endif
  (void)path;
  return runs::wordPortable(p, end);
}

/// A run of kLineSpace bytes.
inline std::size_t blankRun(ScanPath path, const unsigned char* p, const unsigned char* end) {
#if KIVRA_RUNS_SSE2
  if (path != ScanPath::kPortable) return runs::blankSse2(p, end);
#endif
  (void)path;
  return runs::blankPortable(p, end);
}

// Most runs of literals and groups end in their first block: that one is
// looked at inline, and only a longer run goes on in wider blocks.

/// The bytes up to the first of three stop bytes.
inline std::size_t untilRun(ScanPath path, const unsigned char* p, const unsigned char* end, StopBytes stops) {
#if KIVRA_RUNS_SSE2
  if (path != ScanPath::kPortable) {
    const std::size_t n = runs::firstBlockRun(p, end, runs::untilSse2Stops(p, stops));
    if (n < 16 || p + 16 == end) return n;
    return 16 + (path == ScanPath::kAvx2 ? runs::untilAvx2(p + 16, end, stops) : runs::untilSse2(p + 16, end, stops));
  }
#endif
  (void)path;
  return runs::untilPortable(p, end, stops);
}

/// The bytes of a literal up to its quote, a backslash or a line end.
inline std::size_t literalRun(ScanPath path, const unsigned char* p, const unsigned char* end, unsigned char quote) {
  return untilRun(path, p, end, {quote, '\\', '\n'});
}

/// The bytes of a comment up to stop ("/" in a block comment, a line end in
/// a line comment), a backslash or a "?": those that may begin a splice or
/// a trigraph, or end the comment.
inline std::size_t commentRun(ScanPath path, const unsigned char* p, const unsigned char* end, unsigned char stop) {
  return untilRun(path, p, end, {stop, '\\', '?'});
}

/// The bytes of a group that it stores as they stand, up to the first that
/// a rule must look at (see GroupRunRules).
inline std::size_t groupRun(ScanPath path, const unsigned char* p, const unsigned char* end, GroupRunRules rules) {
#if KIVRA_RUNS_SSE2
  if (path != ScanPath::kPortable) {
    const std::size_t n = runs::firstBlockRun(p, end, runs::groupSse2Stops(p, rules));
    if (n < 16) return runs::withoutOpenSpace(p, n, end);
    if (p + 16 == end) return runs::withoutOpenSpace(p, 16, end);
    return 16 + (path == ScanPath::kAvx2 ? runs::groupAvx2(p + 16, end, rules) : runs::groupSse2(p + 16, end, rules));
  }
#endif
  (void)path;
  return runs::groupPortable(p, end, rules);
}

/// The bytes of a group from p on that need no rule: groupRun's runs and the
/// brackets between them, which count into depth. Ends after the bracket
/// that closes the group (depth 0) or where groupRun's run would end.
inline const unsigned char* groupSpan(ScanPath path, const unsigned char* p, const unsigned char* end,
                                      GroupRunRules rules, long long& depth) {
#if KIVRA_RUNS_SSE2
  if (path == ScanPath::kSse2) return runs::groupSpanSse2(p, end, rules, depth);
  if (path == ScanPath::kAvx2) {
    if (p >= end) return p;
    bool done = false;
    const unsigned char* q = runs::groupSpanSse2Block(p, p, end, rules, depth, done);
    if (done) return q;
    // The span goes on; it restarts at q, so a space at its end is judged
    // as from p.
    return runs::groupSpanAvx2(q, end, rules, depth);
  }
#endif
  (void)path;
  return runs::groupSpanPortable(p, end, rules, depth);
}

}  // namespace kivra
