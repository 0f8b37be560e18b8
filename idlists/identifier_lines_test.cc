/*
 * Runs both line writers into a StringOutput in memory and compares the text, so no file or clock
 * is involved. The writers end lines with "\n" and the expected text has CR LF, so the output's
 * line end translation is checked along with them.
 */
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
  // Seeded with 1, the source draws 346 (size 1), 130 (code 48), 10982 (size
  // 11), ...: every byte of the file is fixed. The lines were worked out from
  // the formulas apart from this code.
  EXPECT_EQ(randomText(5, 1), "0\r\n"
                              "2LAZ?g{ES8g\r\n"
                              "3=pflq{AQ{rxpS_d_[h\r\n"
                              "P9eU\r\n"
                              "\\KtD>Qf<Zba0nETN\r\n");
}

TEST(NumberedIdentifiers, SerialsHaveAtLeastThreeDigits) {
  // The counts sit on the carries: 1000 lines end at p999, and one more turns all three nines to
  // zeros and puts a 1 in front. 32767 is the largest count an int16_t holds.
  struct Row { std::int16_t idCount; const char* lastLine; } rows[] = {
      {1, "p000"}, {10, "p009"}, {1000, "p999"}, {1001, "p1000"}, {32767, "p32766"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.idCount);
    std::vector<std::string> lines = crlfLines(numberedText(row.idCount, "p"));
    // ASSERT, because back() on an empty vector is undefined.
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(row.idCount));
    EXPECT_EQ(lines.back(), row.lastLine);
  }
}

TEST(IdentifierWriters, NoLinesForCountsOfZeroOrLess) {
  // Lambdas without captures convert to plain function pointers, which gives both writers one
  // signature.
  struct Writer { const char* name; std::string (*text)(std::int16_t); } writers[] = {
      {"random", [](std::int16_t idCount) { return randomText(idCount, 1); }},
      {"numbered", [](std::int16_t idCount) { return numberedText(idCount, "p"); }},
  };
  for (const auto& writer : writers) {
    for (std::int16_t idCount : {std::int16_t{0}, std::int16_t{-1}, std::int16_t{-32768}}) {
      SCOPED_TRACE(std::string(writer.name) + " " + std::to_string(idCount));
      EXPECT_EQ(writer.text(idCount), "");
    }
  }
}

}  // namespace
}  // namespace pelso
