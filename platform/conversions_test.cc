/*
 * Compares both integer conversions with fixed expected values, chosen where reading stops early
 * or the result wraps.
 */
#include "platform/conversions.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(DosAtol, ReadsLikeTheDosLibrary) {
  struct Row { const char* text; std::int32_t value; } rows[] = {
      {"12abc", 12}, {"+7", 7}, {"-5", -5}, {"abc", 0}, {"", 0}, {"  \t42", 42},
      {"--3", 0}, {"4294967297", 1}, {"2147483648", -2147483647 - 1}, {"- 3", 0},
  };
  // 4294967297 is 2^32 + 1, so 1 is left; 2147483648 is 2^31, which reads as the lowest 32-bit
  // value.
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text);
    EXPECT_EQ(dosAtol(row.text), row.value);
  }
}

TEST(ToInt16, WrapsModulo65536) {
  EXPECT_EQ(toInt16(65536), 0);
  EXPECT_EQ(toInt16(65537), 1);
  EXPECT_EQ(toInt16(32768), -32768);
  EXPECT_EQ(toInt16(40000), -25536);
  EXPECT_EQ(toInt16(-1), -1);
  EXPECT_EQ(toInt16(32767), 32767);
}

}  // namespace
}  // namespace platform
