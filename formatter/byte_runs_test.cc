#include "formatter/byte_runs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>

#include <string>
#include <string_view>
#include <vector>

namespace kivra {
namespace {

constexpr ScanPath kEveryPath[] = {ScanPath::kPortable, ScanPath::kSse2, ScanPath::kAvx2};

enum class RunKind { kWord, kBlank, kLiteral, kBlockComment, kLineComment, kGroup, kGroupSpaced };

std::size_t runOn(ScanPath path, RunKind run, const unsigned char* p, const unsigned char* end) {
  switch (run) {
    case RunKind::kWord: return wordRun(path, p, end);
    case RunKind::kBlank: return blankRun(path, p, end);
    case RunKind::kLiteral: return literalRun(path, p, end, '"');
    case RunKind::kBlockComment: return commentRun(path, p, end, '/');
    case RunKind::kLineComment: return commentRun(path, p, end, '\n');
    case RunKind::kGroup: return groupRun(path, p, end, GroupRunRules{true});
    case RunKind::kGroupSpaced: return groupRun(path, p, end, GroupRunRules{false});
  }
  return 0;
}

// The input at an offset from a 64-byte boundary, so that it begins and ends
// anywhere in a block, with kRunReach bytes of tail after its end: bytes that
// would go on with every run, so that a run that reads past the end must
// still stop there.
struct Placed {
  std::vector<unsigned char> storage;
  const unsigned char* begin;
  const unsigned char* end;
  Placed(std::string_view input, std::size_t offset, unsigned char tail) : storage(64 + offset + input.size() + kRunReach + 64) {
    auto* base = storage.data();
    auto* aligned = base + (64 - reinterpret_cast<std::uintptr_t>(base) % 64) % 64;
    auto* at = aligned + offset;
    std::fill(storage.data(), storage.data() + storage.size(), tail);
    std::copy(input.begin(), input.end(), at);
    begin = at;
    end = at + input.size();
  }
};

struct RunCase {
  RunKind run;
  std::string input;
  std::size_t length;
};

TEST(ByteRuns, EveryPathFindsTheSameRuns) {
  const RunCase cases[] = {
      {RunKind::kWord, "", 0},
      {RunKind::kWord, "abc def", 3},
      {RunKind::kWord, "_x$9Z.", 5},
      {RunKind::kWord, "\x80\xAF\xFFz+", 4},  // code page 866 letters are word bytes
      {RunKind::kWord, std::string(40, 'q') + "-", 40},
      {RunKind::kWord, std::string(70, 'w'), 70},  // up to the end of input, not into what follows
      {RunKind::kBlank, " \t\v\f\rx", 5},
      {RunKind::kBlank, "  \n ", 2},
      {RunKind::kBlank, std::string(33, ' ') + "\t;", 34},
      {RunKind::kLiteral, "abc\"d", 3},
      {RunKind::kLiteral, "a'b\\n", 3},
      {RunKind::kLiteral, "x\ny", 1},
      {RunKind::kLiteral, std::string(48, '\xC0') + "\"", 48},
      {RunKind::kBlockComment, "** text *\n/", 10},
      {RunKind::kBlockComment, "what? no", 4},  // "?" may begin a trigraph
      {RunKind::kBlockComment, "a\\\nb", 1},
      {RunKind::kBlockComment, std::string(50, '*') + "/", 50},
      {RunKind::kLineComment, "note / here\nx", 11},
      {RunKind::kLineComment, "?\?/", 0},
      {RunKind::kLineComment, std::string(20, '\xF0') + "\\\n", 20},
      {RunKind::kGroup, "a+b)", 3},
      {RunKind::kGroup, "a b (", 3},  // the space before "(" too
      {RunKind::kGroup, "a  b", 1},         // a space before white space is a rule's to reduce
      {RunKind::kGroup, "a b", 3},
      {RunKind::kGroup, "a ", 1},           // the byte after that space is not there yet
      {RunKind::kGroup, "x=y<z", 3},
      {RunKind::kGroup, "f, 'c'", 2},
      {RunKind::kGroup, "a/b\\c", 1},
      {RunKind::kGroup, "\xE0\xE1 \xE2[", 4},
      {RunKind::kGroup, std::string(31, 'g') + " h]", 33},
      {RunKind::kGroupSpaced, "x=y", 1},    // under -e an "=" is a rule's
      {RunKind::kGroupSpaced, "a =b", 1},
  };
  for (ScanPath path : kEveryPath) {
    if (!isAvailable(path)) continue;
    for (const RunCase& c : cases) {
      for (std::size_t offset = 0; offset < 64; offset += 7) {
        for (unsigned char tail : std::array<unsigned char, 3>{'a', ' ', 0}) {
          Placed placed(c.input, offset, tail);
          EXPECT_EQ(runOn(path, c.run, placed.begin, placed.end), c.length)
              << pathName(path) << " on \"" << c.input << "\" at offset " << offset << " with tail " << int{tail};
        }
      }
    }
  }
}

TEST(ByteRuns, EveryStopByteAtEveryPlaceOfABlock) {
  // Each byte value after a run of bytes that go on with every kind of run
  // (a word byte for the word, literal, comment and group runs, a space for
  // the blank run), at each place of two blocks: the vector paths agree with
  // the portable one, and the portable one stops where the byte is a stop.
  const RunKind runs[] = {RunKind::kWord,         RunKind::kBlank, RunKind::kLiteral,    RunKind::kBlockComment,
                          RunKind::kLineComment, RunKind::kGroup, RunKind::kGroupSpaced};
  for (RunKind run : runs) {
    const char filler = run == RunKind::kBlank ? ' ' : 'k';
    for (int b = 0; b < 256; ++b) {
      for (std::size_t at = 0; at < 66; at += (at < 34 ? 1 : 5)) {
        std::string input(at, filler);
        input += static_cast<char>(b);
        input += std::string(40, filler);
        Placed placed(input, at % 16, '\0');
        const std::size_t expected = runOn(ScanPath::kPortable, run, placed.begin, placed.end);
        EXPECT_GE(expected, at);
        for (ScanPath path : kEveryPath) {
          if (!isAvailable(path) || path == ScanPath::kPortable) continue;
          EXPECT_EQ(runOn(path, run, placed.begin, placed.end), expected)
              << pathName(path) << " run " << static_cast<int>(run) << " byte " << b << " at " << at;
        }
      }
    }
  }
}

struct SpanCase {
  std::string input;
  long long depth;         // before the span
  std::size_t length;
  long long depthAfter;
};

TEST(ByteRuns, GroupSpansCountBracketsOnEveryPath) {
  const SpanCase cases[] = {
      {"a)b", 1, 2, 0},
      {"a(b)c)d", 1, 6, 0},
      {"(([[", 1, 4, 5},
      {"x[i] (y", 1, 4, 1},              // a space before a bracket is a rule's
      {"f(a, b)]", 1, 8, 0},
      {"a)b)c)", 5, 6, 2},
      {"a\"b)", 1, 1, 1},                // a quote stops it
      {std::string(20, 'a') + "(" + std::string(20, 'b') + "))", 1, 43, 0},
      {std::string(31, '(') + std::string(33, ')') + "z", 2, 64, 0},
      {std::string(40, 'p') + ")" + std::string(40, 'q'), 1, 41, 0},
      {std::string(33, 'p') + " ", 1, 33, 1},   // the last space's next byte is not there
      {"a=(b)", 1, 5, 1},
  };
  for (ScanPath path : kEveryPath) {
    if (!isAvailable(path)) continue;
    for (const SpanCase& c : cases) {
      for (std::size_t offset = 0; offset < 64; offset += 5) {
        for (unsigned char tail : std::array<unsigned char, 3>{'a', ')', 0}) {
          Placed placed(c.input, offset, tail);
          long long depth = c.depth;
          const unsigned char* stop = groupSpan(path, placed.begin, placed.end, GroupRunRules{true}, depth);
          EXPECT_EQ(static_cast<std::size_t>(stop - placed.begin), c.length)
              << pathName(path) << " on \"" << c.input << "\" at offset " << offset << " with tail " << int{tail};
          EXPECT_EQ(depth, c.depthAfter) << pathName(path) << " on \"" << c.input << "\" at offset " << offset;
        }
      }
    }
  }
}

TEST(ByteRuns, GroupSpansOfMixedBracketsAgree) {
  // Brackets, plain bytes, spaces and a stop in every mix that a small
  // generator gives, across block boundaries: every path agrees with the
  // portable one in length and depth.
  const char pieces[] = {'(', ')', '[', ']', 'a', ' ', '=', '"'};
  std::uint32_t seed = 12345;
  for (int round = 0; round < 3000; ++round) {
    std::string input;
    const std::size_t size = 1 + (seed >> 8) % 90;
    for (std::size_t i = 0; i < size; ++i) {
      seed = seed * 1103515245u + 12345u;
      const std::size_t pick = (seed >> 16) % 40;
      input += pick < 8 ? pieces[pick] : 'x';
    }
    const long long start = 1 + round % 4;
    Placed placed(input, static_cast<std::size_t>(round) % 32, '\0');
    for (bool plainAssign : {true, false}) {
      long long expectedDepth = start;
      const unsigned char* expected =
          groupSpan(ScanPath::kPortable, placed.begin, placed.end, GroupRunRules{plainAssign}, expectedDepth);
      for (ScanPath path : kEveryPath) {
        if (!isAvailable(path) || path == ScanPath::kPortable) continue;
        long long depth = start;
        EXPECT_EQ(groupSpan(path, placed.begin, placed.end, GroupRunRules{plainAssign}, depth), expected)
            << pathName(path) << " on \"" << input << "\"";
        EXPECT_EQ(depth, expectedDepth) << pathName(path) << " on \"" << input << "\"";
      }
    }
  }
}

TEST(ByteRuns, TheFastestPathIsAvailableAndThePortableOneAlwaysIs) {
  EXPECT_TRUE(isAvailable(ScanPath::kPortable));
  EXPECT_TRUE(isAvailable(fastestScanPath()));
#if defined(__x86_64__) || defined(_M_X64)
  EXPECT_TRUE(isAvailable(ScanPath::kSse2));
  EXPECT_NE(fastestScanPath(), ScanPath::kPortable);
#endif
}

}  // namespace
}  // namespace kivra
