#include "platform/line_ends.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace platform {
namespace {

using Bytes = std::vector<unsigned char>;

// What each conversion must give, one byte at a time.
Bytes droppedByHand(const Bytes& raw, bool& ctrlZ) {
  Bytes out;
  ctrlZ = false;
  for (unsigned char b : raw) {
    if (b == 26) {
      ctrlZ = true;
      break;
    }
    if (b != 13) out.push_back(b);
  }
  return out;
}

Bytes expandedByHand(const Bytes& text) {
  Bytes out;
  for (unsigned char b : text) {
    if (b == 10) out.push_back(13);
    out.push_back(b);
  }
  return out;
}

// Inputs of every length up to past four 32-byte blocks, from a few bytes that
// matter (CR, LF, Ctrl-Z, and bytes that differ from them in one bit or that a
// word's borrow reaches), at several densities: a special byte then stands at
// every position of a block, next to another one, and at a block's last byte.
std::vector<Bytes> mixedInputs(bool withCtrlZ) {
  const unsigned char special[] = {13, 10, 13, 10, 0x8D, 0x8A, 0x0C, 0x0B, 0, 0xFF, 0x1B, 0x9A};
  std::vector<Bytes> inputs;
  std::uint64_t state = 12345;
  auto next = [&state] {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<unsigned>(state >> 33);
  };
  for (unsigned percent : {0u, 3u, 20u, 60u, 100u}) {
    for (std::size_t length = 0; length <= 300; ++length) {
      Bytes bytes(length);
      for (auto& b : bytes) {
        b = next() % 100 < percent ? special[next() % sizeof special] : static_cast<unsigned char>('a' + next() % 26);
      }
      if (withCtrlZ && length > 0 && next() % 3 == 0) bytes[next() % length] = 26;
      inputs.push_back(bytes);
    }
  }
  // Each special byte alone at each position of a run long enough for the
  // widest blocks.
  for (unsigned char b : {static_cast<unsigned char>(13), static_cast<unsigned char>(10), static_cast<unsigned char>(26)}) {
    for (std::size_t at = 0; at < 140; ++at) {
      Bytes bytes(160, 'x');
      bytes[at] = b;
      inputs.push_back(bytes);
    }
  }
  return inputs;
}

constexpr unsigned char kCanary = 0xA5;

class LineEnds : public testing::TestWithParam<LineEndPath> {
 protected:
  void SetUp() override {
    if (!isAvailable(GetParam())) GTEST_SKIP() << pathName(GetParam()) << " is not available here";
  }
};

TEST_P(LineEnds, DropsEveryCrUpToTheFirstCtrlZ) {
  for (const Bytes& raw : mixedInputs(true)) {
    SCOPED_TRACE(testing::Message() << "length " << raw.size() << ": " << testing::PrintToString(raw));
    bool expectedZ = false;
    Bytes expected = droppedByHand(raw, expectedZ);
    // The input in a block of its own, so that a sanitizer sees any read
    // outside it; the output with a marked border after the room it may use.
    Bytes in(raw);
    Bytes out(raw.size() + kLineEndSlack + 64, kCanary);
    bool ctrlZ = false;
    std::size_t n = dropCarriageReturns(GetParam(), in.data(), in.size(), out.data(), ctrlZ);
    ASSERT_EQ(Bytes(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(n)), expected);
    EXPECT_EQ(ctrlZ, expectedZ);
    for (std::size_t i = raw.size() + kLineEndSlack; i < out.size(); ++i) ASSERT_EQ(out[i], kCanary) << "byte " << i;
  }
}

TEST_P(LineEnds, DropsInPlaceFromSlackBytesAhead) {
  for (const Bytes& raw : mixedInputs(true)) {
    SCOPED_TRACE(testing::Message() << "length " << raw.size() << ": " << testing::PrintToString(raw));
    bool expectedZ = false;
    Bytes expected = droppedByHand(raw, expectedZ);
    Bytes buffer(kLineEndSlack + raw.size());
    std::copy(raw.begin(), raw.end(), buffer.begin() + kLineEndSlack);
    bool ctrlZ = false;
    std::size_t n = dropCarriageReturns(GetParam(), buffer.data() + kLineEndSlack, raw.size(), buffer.data(), ctrlZ);
    ASSERT_EQ(Bytes(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(n)), expected);
    EXPECT_EQ(ctrlZ, expectedZ);
  }
}

TEST_P(LineEnds, WritesEachLfAsCrLf) {
  for (const Bytes& text : mixedInputs(false)) {
    SCOPED_TRACE(testing::Message() << "length " << text.size() << ": " << testing::PrintToString(text));
    Bytes in(text);
    Bytes out(2 * text.size() + kLineEndSlack + 64, kCanary);
    std::size_t n = expandLineFeeds(GetParam(), in.data(), in.size(), out.data());
    ASSERT_EQ(Bytes(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(n)), expandedByHand(text));
    for (std::size_t i = 2 * text.size() + kLineEndSlack; i < out.size(); ++i)
      ASSERT_EQ(out[i], kCanary) << "byte " << i;
  }
}

TEST_P(LineEnds, LongTextsOfTypicalLines) {
  // A source of CR LF lines, long enough for many blocks; every offset of its
  // start against the blocks.
  std::string line = "\tint value = compute(first, second); // a comment\r\n";
  std::string text;
  while (text.size() < 5000) text += line + "{\r\n\r\n" + line.substr(0, 7 + text.size() % 23) + "\r\n";
  for (std::size_t shift = 0; shift < 32; ++shift) {
    SCOPED_TRACE(shift);
    Bytes raw(text.begin() + static_cast<std::ptrdiff_t>(shift), text.end());
    bool z = false;
    Bytes expected = droppedByHand(raw, z);
    Bytes out(raw.size() + kLineEndSlack);
    bool ctrlZ = false;
    std::size_t n = dropCarriageReturns(GetParam(), raw.data(), raw.size(), out.data(), ctrlZ);
    ASSERT_EQ(Bytes(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(n)), expected);
    Bytes wire(2 * expected.size() + kLineEndSlack);
    std::size_t m = expandLineFeeds(GetParam(), expected.data(), expected.size(), wire.data());
    ASSERT_EQ(Bytes(wire.begin(), wire.begin() + static_cast<std::ptrdiff_t>(m)), expandedByHand(expected));
  }
}

INSTANTIATE_TEST_SUITE_P(EveryPath, LineEnds,
                         testing::Values(LineEndPath::kPortable, LineEndPath::kSse2, LineEndPath::kAvx2),
                         [](const testing::TestParamInfo<LineEndPath>& param) { return pathName(param.param); });

TEST(LineEndPaths, TheFastestIsAvailableAndThePortableOneAlwaysIs) {
  EXPECT_TRUE(isAvailable(LineEndPath::kPortable));
  EXPECT_TRUE(isAvailable(fastestLineEndPath()));
#if defined(__x86_64__) || defined(_M_X64)
  EXPECT_TRUE(isAvailable(LineEndPath::kSse2));
  EXPECT_NE(fastestLineEndPath(), LineEndPath::kPortable);
#endif
}

}  // namespace
}  // namespace platform
