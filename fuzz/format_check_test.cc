// The checks themselves: a check that cannot fail would make every fuzzing
// hour worthless, so each rule is shown to catch the fault it is there for.
#include "fuzz/format_check.h"

#include <gtest/gtest.h>

#include <string>

#include "fuzz/command_line_check.h"

namespace kivra::fuzz {
namespace {

using namespace std::string_literals;

struct KeptCase {
  const char* name;
  std::string source;
  std::string output;
  std::string failure;  // empty: the pair is sound
};

TEST(CompareKeptBytes, FindsLostInventedAndReorderedBytes) {
  const KeptCase cases[] = {
      {"white space and CR may change", "int  x = 1;\r\n\tint y;", "int x=1;\r\nint y;", ""},
      {"a lost byte", "a;b;", "a;b", "byte 0x3B ';' occurs 2 times in the source and 1 times in the output"},
      {"an invented byte", "x", "xy", "byte 0x79 'y' occurs 0 times in the source and 1 times in the output"},
      {"a lost NUL byte", "a\0b"s, "ab", "byte 0x00 occurs 1 times in the source and 0 times in the output"},
      {"a lost byte 0xFF", "a\xFF", "a", "byte 0xFF occurs 1 times in the source and 0 times in the output"},
      {"nothing after Ctrl-Z is read", "x\x1Ay;", "x", ""},
      {"\"/\" is not counted: a wrapped comment gains \"//\"", "x; // a b", "x;// a \r\n//b ", ""},
      {"a block comment cut off by the end gains its \"*/\"", "x /* c", "x/* c*/", ""},
      {"\"/*/\" is no whole comment", "x /*/", "x/*/*/", ""},
      {"a CR between \"/\" and \"*\" is dropped before they are read", "x /\r\r* c", "x/* c*/", ""},
      {"a closed comment gains nothing", "x /* c */", "x/* c */*",
       "byte 0x2A '*' occurs 2 times in the source and 3 times in the output"},
      {"without \"/\" the order counts", "ab;", "ba;", "without comments the bytes change order: from kept byte 0 on"},
      {"with a comment the order may change", "a /*c*/ b", "a b/*c*/", ""},
  };
  for (const KeptCase& row : cases) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(compareKeptBytes(row.source, row.output), row.failure);
  }
}

TEST(TakeOptions, ReachesEveryValueOfEveryOption) {
  auto roundTrip = [](const FormatterOptions& o) {
    std::string bytes = optionBytes(o) + "x";
    std::string_view data = bytes;
    FormatterOptions back = takeOptions(data);
    EXPECT_EQ(data, "x");
    return back == o;
  };
  for (std::int16_t v = 0; v <= 3; ++v) EXPECT_TRUE(roundTrip({.braceStyle = v})) << v;
  for (std::int16_t v = 0; v <= 8; ++v) EXPECT_TRUE(roundTrip({.indentSpaces = v})) << v;
  for (std::int16_t v = 0; v <= 160; ++v) EXPECT_TRUE(roundTrip({.commentColumn = v})) << v;
  for (std::int16_t v = 1; v <= 160; ++v) EXPECT_TRUE(roundTrip({.commentMargin = v})) << v;
  for (std::int16_t v = 1; v <= 8; ++v) EXPECT_TRUE(roundTrip({.tabWidth = v})) << v;
  EXPECT_TRUE(roundTrip({.joinStatements = 1, .spaceAssign = 1}));
}

}  // namespace
}  // namespace kivra::fuzz
