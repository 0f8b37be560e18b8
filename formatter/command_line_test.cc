#include "formatter/command_line.h"

#include <gtest/gtest.h>

#include <tuple>

namespace kivra {
namespace {

CommandLine parseArgs(std::vector<std::string_view> args) { return parseCommandLine(args); }

// The options as (braceStyle, indentSpaces, commentColumn, commentMargin,
// tabWidth, joinStatements, spaceAssign), so a failing row prints them all.
using Values = std::tuple<int, int, int, int, int, int, int>;
Values values(const FormatterOptions& o) {
  // The order must match the one in the table's rows: all elements are int, so the compiler cannot
  // notice a swap.
  return {o.braceStyle, o.indentSpaces, o.commentColumn, o.commentMargin, o.tabWidth, o.joinStatements, o.spaceAssign};
}

struct OptionCase {
  std::vector<std::string_view> args;
  Values expected;
};

TEST(CommandLine, OptionValuesAndFallbacks) {
  // "-n" reads the NUL past its end, 0 - 48 = -48, and falls back to 1, while "-f" alone reads
  // column 0, which is in range and stays. "-f4a:70" gives 4 * 10 + (97 - 48) = 89, and as 89 >=
  // 70 the margin becomes 80. "-f65636" wraps to 65636 - 65536 = 100. In the row with two "-f",
  // the second ends before a margin field, so 70 survives.
  const OptionCase cases[] = {
      {{}, {1, 0, 45, 80, 8, 0, 0}},
      {{"-n2", "-t4"}, {2, 4, 45, 80, 8, 0, 0}},
      {{"-n"}, {1, 0, 45, 80, 8, 0, 0}},
      {{"-nx"}, {1, 0, 45, 80, 8, 0, 0}},
      {{"-n4"}, {1, 0, 45, 80, 8, 0, 0}},
      {{"-n0"}, {0, 0, 45, 80, 8, 0, 0}},
      {{"-n21"}, {2, 0, 45, 80, 8, 0, 0}},
      {{"-n3", "-n"}, {1, 0, 45, 80, 8, 0, 0}},
      {{"-t"}, {1, 0, 45, 80, 8, 0, 0}},
      {{"-t9"}, {1, 0, 45, 80, 8, 0, 0}},
      {{"-t8"}, {1, 8, 45, 80, 8, 0, 0}},
      {{"-s", "-e"}, {1, 0, 45, 80, 8, 1, 1}},
      {{"-sx", "-ex"}, {1, 0, 45, 80, 8, 1, 1}},
      {{"-f"}, {1, 0, 0, 80, 8, 0, 0}},
      {{"-f:70"}, {1, 0, 0, 70, 8, 0, 0}},
      {{"-f40"}, {1, 0, 40, 80, 8, 0, 0}},
      {{"-f40:"}, {1, 0, 40, 80, 8, 0, 0}},
      {{"-f40::4"}, {1, 0, 40, 80, 4, 0, 0}},
      {{"-f40:40"}, {1, 0, 40, 80, 8, 0, 0}},
      {{"-f40:161"}, {1, 0, 40, 80, 8, 0, 0}},
      {{"-f4a:70"}, {1, 0, 89, 80, 8, 0, 0}},
      {{"-f161:70"}, {1, 0, 45, 70, 8, 0, 0}},
      {{"-f100:50"}, {1, 0, 100, 80, 8, 0, 0}},
      {{"-f90"}, {1, 0, 90, 80, 8, 0, 0}},
      {{"-f40:70:4"}, {1, 0, 40, 70, 4, 0, 0}},
      {{"-f40:70:12"}, {1, 0, 40, 70, 2, 0, 0}},
      {{"-f40:70:"}, {1, 0, 40, 70, 8, 0, 0}},
      {{"-f40:70:0"}, {1, 0, 40, 70, 8, 0, 0}},
      {{"-f40:70:9"}, {1, 0, 40, 70, 8, 0, 0}},
      {{"-f65636"}, {1, 0, 100, 80, 8, 0, 0}},
      {{"-f-5"}, {1, 0, 45, 80, 8, 0, 0}},
      {{"-f40:70", "-f50"}, {1, 0, 50, 70, 8, 0, 0}},
      {{"-x", "-N2", "-"}, {1, 0, 45, 80, 8, 0, 0}},
      // Bytes 0x80..0xFF count as negative: 0xB0 is -80, so "-n\xB0" gives -128.
      {{"-n\xB0"}, {1, 0, 45, 80, 8, 0, 0}},
      {{"-f1\xFF"}, {1, 0, 45, 80, 8, 0, 0}},     // 10 + (-1 - 48) is negative
      {{"-f40:\xF0" "2"}, {1, 0, 40, 80, 8, 0, 0}},  // a negative margin falls back
  };
  for (const auto& row : cases) {
    std::string name;
    for (auto a : row.args) name += std::string(a) + " ";
    SCOPED_TRACE(name);
    CommandLine cl = parseArgs(row.args);
    EXPECT_EQ(values(cl.options), row.expected);
    // Holds for each row because all the arguments in the table begin with "-", even the lone "-".
    EXPECT_FALSE(cl.inputName.has_value());
  }
}

TEST(CommandLine, OptionsCountOnlyBeforeTheFileName) {
  // Parsing stops at "prog.cpp", so "-n3" is never applied and the style stays 2.
  CommandLine cl = parseArgs({"-n2", "-t4", "prog.cpp", "-n3", "more"});
  EXPECT_EQ(cl.inputName, "prog.cpp");
  EXPECT_EQ(cl.options.braceStyle, 2);
  EXPECT_EQ(cl.options.indentSpaces, 4);

  // The assignment replaces the whole result, so the 1 expected next is the default and not left
  // over from the first call.
  cl = parseArgs({"prog.cpp", "-n2"});
  EXPECT_EQ(cl.options.braceStyle, 1);

  // "-n" alone gives the fallback and "2" is the file name.
  cl = parseArgs({"-n", "2", "prog.cpp"});
  EXPECT_EQ(cl.inputName, "2");
  EXPECT_EQ(cl.options.braceStyle, 1);

  EXPECT_FALSE(parseArgs({"-n2", "-e"}).inputName.has_value());
}

TEST(OutputName, ReplacesTheCharacterBeforeTheFirstDot) {
  // The search for a dot starts at index 1: ".cpp" therefore counts as having none and loses its
  // last character. Path separators get no special treatment, so a dot in a directory name is the
  // one that counts.
  const std::pair<const char*, const char*> rows[] = {
      {"prog.cpp", "pro~.cpp"}, {"a.cpp", "~.cpp"},   {"prog.tar.cpp", "pro~.tar.cpp"},
      {"noext", "noex~"},       {"x", "~"},           {".cpp", ".cp~"},
      {"dir.x\\prog.cpp", "di~.x\\prog.cpp"},         {"dir.x/prog.cpp", "di~.x/prog.cpp"},
      {"pro~.cpp", "pro~.cpp"},
  };
  for (const auto& [input, output] : rows) {
    SCOPED_TRACE(input);
    EXPECT_EQ(makeOutputName(input), output);
  }
}

// In a UTF-8 name the character replaced is a whole UTF-8 sequence, of two,
// three or four bytes; a name that is not UTF-8 throughout keeps the byte
// rule, even where that byte is part of a character.
TEST(OutputName, UsesWholeCharactersOfUtf8Names) {
  const std::pair<std::string, std::string> rows[] = {
      {"привет.cpp", "приве~.cpp"},
      {"п.cpp", "~.cpp"},
      {"привет", "приве~"},
      {"ж", "~"},
      {".срр", ".ср~"},
      {"café.c", "caf~.c"},
      {"日本.cpp", "日~.cpp"},
      {"a\xF0\x9F\x98\x80.c", "a~.c"},  // U+1F600, four bytes
      {"папка.d/файл.cpp", "папк~.d/файл.cpp"},
      {"при~.cpp", "при~.cpp"},
      {"\xEF\xF0\xE8.cpp", "\xEF\xF0~.cpp"},  // "при" in code page 1251
      {"прив\xFF\xD1\x82.cpp", "прив\xFF\xD1~.cpp"},
      {"\xD1.cpp", "~.cpp"},
  };
  for (const auto& [input, output] : rows) {
    SCOPED_TRACE(input);
    EXPECT_EQ(makeOutputName(input), output);
  }
}

}  // namespace
}  // namespace kivra
