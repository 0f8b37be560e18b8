/*
 * Checks the sequence lengths, the validity test and the conversions against tables of rows, with
 * SCOPED_TRACE naming the row that fails. The first table puts byte sequences on both sides of the
 * decoder's limits, the second converts names in both directions, and the third gives refused
 * bytes to the strict and the display conversion alike.
 */
#include "platform/unicode.h"

#include <gtest/gtest.h>

#include <string>

namespace platform {
namespace {

TEST(Utf8, SequenceLengthsAndWhatIsNoUtf8) {
  struct Row { const char* name; std::string text; std::size_t length; } rows[] = {
      {"ASCII", "a", 1},
      {"two bytes, the smallest", "\xC2\x80", 2},
      {"Cyrillic", "\xD0\xBF", 2},  // п
      {"three bytes, the smallest", "\xE0\xA0\x80", 3},
      {"last before the surrogates", "\xED\x9F\xBF", 3},
      {"first after the surrogates", "\xEE\x80\x80", 3},
      {"four bytes", "\xF0\x9F\x98\x80", 4},  // U+1F600
      {"U+10FFFF", "\xF4\x8F\xBF\xBF", 4},
      {"continuation byte", "\x80", 0},
      {"overlong two bytes", "\xC1\xBF", 0},
      {"overlong three bytes", "\xE0\x9F\xBF", 0},
      {"overlong four bytes", "\xF0\x8F\xBF\xBF", 0},
      {"surrogate", "\xED\xA0\x80", 0},
      {"above U+10FFFF", "\xF4\x90\x80\x80", 0},
      {"byte never in UTF-8", "\xFF", 0},
      {"cut short", "\xD0", 0},
      {"cut short in the middle", "\xE0\xA0", 0},
      {"bad continuation", "\xD0\x41", 0},
      {"code page 1251 letter", "\xEF\xF0", 0},  // "пр" in windows-1251
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(utf8SequenceLength(row.text, 0), row.length);
    // A valid row is exactly one sequence and no row is empty, so the whole text is valid just
    // when the length covers it; a refused row's 0 never equals its size.
    EXPECT_EQ(isValidUtf8(row.text), row.length == row.text.size());
  }
  EXPECT_TRUE(isValidUtf8(""));
  EXPECT_TRUE(isValidUtf8("привет.cpp"));
  EXPECT_FALSE(isValidUtf8("привет\xD0.cpp"));
  // A position equal to the size is allowed and yields 0.
  EXPECT_EQ(utf8SequenceLength("ab", 2), 0u);
}

TEST(Utf16, NamesGoThereAndBackUnchanged) {
  // In the last row 0xDBFF is followed by another high surrogate, so it goes out alone, and 0xD800
  // must still pair with 0xDC00 to give U+10000.
  struct Row { const char* name; std::u16string wide; std::string utf8; } rows[] = {
      {"empty", u"", ""},
      {"ASCII", u"prog.cpp", "prog.cpp"},
      {"Cyrillic", u"привет.cpp", "привет.cpp"},
      {"a pair", u"\U0001F600.c", "\xF0\x9F\x98\x80.c"},
      {"lone high surrogate", std::u16string{0xD800, u'.', u'c'}, "\xED\xA0\x80.c"},
      {"lone low surrogate at the end", std::u16string{u'a', 0xDFFF}, "a\xED\xBF\xBF"},
      {"two high surrogates", std::u16string{0xDBFF, 0xD800, 0xDC00}, "\xED\xAF\xBF\xF0\x90\x80\x80"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(utf8FromUtf16(row.wide), row.utf8);
    EXPECT_EQ(utf16FromUtf8(row.utf8), row.wide);
    // Lone surrogates are not replaced for display either.
    EXPECT_EQ(utf16ForDisplay(row.utf8), row.wide);
  }
}

TEST(Utf16, BytesThatAreNoUtf8NameNothingAndShowAsReplacements) {
  // One replacement per refused byte: F4 fails because 90 is above its second-byte limit 8F, then
  // 90, 80 and 80 each fail as leads, which makes four.
  struct Row { const char* name; std::string bytes; std::u16string shown; } rows[] = {
      {"code page 1251", "\xEF\xF0.c", u"\uFFFD\uFFFD.c"},
      {"half a character", "\xD0.c", u"\uFFFD.c"},
      {"half a character at the end", "a\xD0", u"a\uFFFD"},
      {"overlong", "\xC0\xAE", u"\uFFFD\uFFFD"},
      {"above U+10FFFF", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(utf16FromUtf8(row.bytes), std::nullopt);
    EXPECT_EQ(utf16ForDisplay(row.bytes), row.shown);
  }
}

}  // namespace
}  // namespace platform
