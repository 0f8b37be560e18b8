#include "idlists/identifier_lines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/crlf_lines.h"

namespace pelso {
namespace {

using testsupport::crlfLines;

std::string randomText(std::int16_t idCount, std::uint16_t seed) {
  platform::StringOutput out;
  writeRandomIdentifiers(out, idCount, seed);
  return out.text();
}

std::string numberedText(std::int16_t idCount, const std::string& idPrefix) {
  platform::StringOutput out;
  writeNumberedIdentifiers(out, idCount, idPrefix);
  return out.text();
}

TEST(RandomIdentifiers, SeedOneStartsWithTheKnownLines) {
  // Draws 346 (size 1), 130 (code 48), then 10982 (size 11).
  std::vector<std::string> lines = crlfLines(randomText(3, 1));
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "0");
  EXPECT_EQ(lines[1].size(), 11u);
}

TEST(RandomIdentifiers, NoLinesForCountsOfZeroOrLess) {
  const std::int16_t counts[] = {0, -1, -32768};
  for (std::int16_t idCount : counts) {
    SCOPED_TRACE(idCount);
    EXPECT_EQ(randomText(idCount, 1), "");
  }
}

TEST(NumberedIdentifiers, SerialsHaveAtLeastThreeDigits) {
  struct Row { std::int16_t idCount; const char* lastLine; } rows[] = {
      {1, "p000"}, {10, "p009"}, {1000, "p999"}, {1001, "p1000"}, {32767, "p32766"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.idCount);
    std::vector<std::string> lines = crlfLines(numberedText(row.idCount, "p"));
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(row.idCount));
    EXPECT_EQ(lines.back(), row.lastLine);
  }
}

TEST(NumberedIdentifiers, NoLinesForCountsOfZeroOrLess) {
  const std::int16_t counts[] = {0, -1, -32768};
  for (std::int16_t idCount : counts) {
    SCOPED_TRACE(idCount);
    EXPECT_EQ(numberedText(idCount, "p"), "");
  }
}

}  // namespace
}  // namespace pelso
