#include "platform/cp866.h"

#include <iconv.h>

#include <gtest/gtest.h>

#include <string>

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

// The way back, for terminals that want UTF-8: the ends of each run of the
// table, written out as UTF-8 bytes.
TEST(Cp866, ConvertsBackToUtf8) {
  struct Row { const char* name; std::string cp866; std::string utf8; } rows[] = {
      {"ASCII and control bytes stay", std::string("a\t\n\0~\x7f", 6), std::string("a\t\n\0~\x7f", 6)},
      {"А Я а п р я", "\x80\x9F\xA0\xAF\xE0\xEF", "АЯапря"},
      {"Ё ё", "\xF0\xF1", "Ёё"},
      {"light shade, box corner, upper half block", "\xB0\xBF\xDF", "\xE2\x96\x91\xE2\x94\x90\xE2\x96\x80"},
      {"degree, numero, no-break space", "\xF8\xFC\xFF", "\xC2\xB0\xE2\x84\x96\xC2\xA0"},
      {"a whole console text", "\x94\xA0\xA9\xAB prog.cpp", "Файл prog.cpp"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(cp866ToUtf8(row.cp866), row.utf8);
  }
}

// Every byte of the upper half against the C library's own code page 866,
// both ways: the table is the one conversion of console text, so one wrong
// entry would show a wrong letter on every terminal.
TEST(Cp866, TableAgreesWithTheCLibrarysCodePage) {
  iconv_t toUtf8 = iconv_open("UTF-8", "CP866");
  ASSERT_NE(toUtf8, reinterpret_cast<iconv_t>(-1)) << "the C library has no CP866 conversion";
  for (int byte = 0x80; byte <= 0xFF; ++byte) {
    SCOPED_TRACE(testing::Message() << "byte 0x" << std::hex << byte);
    char in[1] = {static_cast<char>(byte)};
    char out[8] = {};
    char* inPointer = in;
    char* outPointer = out;
    std::size_t inLeft = 1, outLeft = sizeof out;
    ASSERT_NE(iconv(toUtf8, &inPointer, &inLeft, &outPointer, &outLeft), static_cast<std::size_t>(-1));
    const std::string expected(out, sizeof out - outLeft);
    const std::string single(1, static_cast<char>(byte));
    EXPECT_EQ(cp866ToUtf8(single), expected);
    EXPECT_EQ(toCp866(expected), single);
  }
  iconv_close(toUtf8);
}

}  // namespace
}  // namespace platform
