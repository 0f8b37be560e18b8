#include "platform/cp866.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(Cp866, MapsTheRussianAlphabetAndAscii) {
  EXPECT_EQ(toCp866("Az 09`{"), "Az 09`{");
  EXPECT_EQ(toCp866("АЯаярпЁё"), std::string("\x80\x9F\xA0\xEF\xE0\xAF\xF0\xF1"));
  EXPECT_EQ(toCp866("хэш"), std::string("\xE5\xED\xE8"));
}

TEST(Cp866, LatinAndCyrillicLookAlikesStayApart) {
  // "c" Latin (0x63) and "с" Cyrillic (0xE1) look the same on screen.
  EXPECT_EQ(toCp866("c"), "c");
  EXPECT_EQ(toCp866("с"), std::string("\xE1"));
}

TEST(Cp866, RefusesWhatItCannotMap) {
  EXPECT_EQ(toCp866("é"), std::nullopt);
  EXPECT_EQ(toCp866("\xD0"), std::nullopt);  // cut-off sequence
}

TEST(Cp866, CompileTimeTextMatchesRuntimeConversion) {
  static constexpr Cp866Text text = "Файл отформатирован!";
  EXPECT_EQ(std::string(text.view()), toCp866("Файл отформатирован!"));
}

}  // namespace
}  // namespace platform
