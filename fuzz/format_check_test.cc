// The checks themselves: a check that cannot fail would make every fuzzing
// hour worthless, so each rule is shown to catch the fault it is there for.
#include "fuzz/format_check.h"

#include <gtest/gtest.h>

#include <string>

#include "fuzz/command_line_check.h"

namespace kivra::fuzz {
namespace {

using namespace std::string_literals;

// A source, an output formatted from it, and what a check must say of them.
struct PairCase {
  // Passed to SCOPED_TRACE, so a mismatch inside the loop names its row; the line number gtest
  // prints is the same for the whole table.
  const char* name;
  // A std::string rather than a char pointer, because a row may hold a NUL: "a\0b"s keeps all
  // three bytes, while without the s suffix the text would end after "a".
  std::string source;
  // Written out by hand, as no formatter runs in these tests; that is how a row can hold damage
  // that a working formatter would not produce.
  std::string output;
  // Compared as a whole, so rewording a message, or changing how tokens are shown, means changing
  // the rows too.
  std::string failure;  // empty: the pair is sound
};

TEST(CompareKeptBytes, FindsLostInventedAndReorderedBytes) {
  const PairCase cases[] = {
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
  for (const PairCase& row : cases) {
    // The trace lasts for one pass of the loop, so a row's name does not cling to the next row.
    SCOPED_TRACE(row.name);
    // EXPECT rather than ASSERT, so one bad row does not hide those after it.
    EXPECT_EQ(compareKeptBytes(row.source, row.output), row.failure);
  }
}

// Counting bytes cannot see a token split or joined by white space alone, such as "a +=" turned
// into "a + =". Here both texts are read into tokens and these are compared in order, with layout
// and comments left out.
TEST(CompareTokens, AllowsLayoutAndFindsWhatACompilerReadsDifferently) {
  // In the messages "[[#" and "]]" bound a directive, and a macro name is marked ":fn" when "("
  // touches it, ":obj" when white space, a comment or the end follows, and ":glued" otherwise. So
  // "#define NEG - 1" gives NEG:obj and "#define NEG-1" gives NEG:glued, which is an error; the
  // opposite step, from "r=1" to "r = 1", is allowed.
  const PairCase cases[] = {
      {"spacing and line breaks", "x = (a + b) * c;\nif (a) { y; }", "x=(a + b)*c;\r\nif (a)\r\n{\r\n\ty;\r\n}\r\n", ""},
      {"a comment moved to the line end", "a /* c */ b;", "a b;/* c */", ""},
      {"a wrapped comment gains \"//\"", "x; // a b", "x;// a \r\n//b ", ""},
      {"a comment cut off by the end gains its \"*/\"", "#define X 1 /* c", "#define X 1/* c*/", ""},
      {"a directive gains its final line end", "  #  define  N  (1)", "#define N (1)\r\n", ""},
      {"nothing after Ctrl-Z is read", "a;\x1A b", "a;", ""},
      {"// in a header name made a comment", "#include <sys//types.h>\n", "#include<sys //types.h> \r\n",
       "read as C, the tokens differ from token 2 on: source \"[[# include <sys//types.h>:header ]]\", "
       "output \"[[# include <sys //types.h>:header ]]\""},
      {"words glued", "int \\u00e9 = 1;", "int\\u00e9=1;",
       "read as C, the tokens differ from token 0 on: source \"int \\u00e9 = 1\", output \"int\\u00e9 = 1 ;\""},
      {"a digraph directive broken", "%:include <stdio.h>\nint x;", "%:\r\ninclude<stdio.h>\r\nint x;",
       "read as C, the tokens differ from token 1 on: source \"[[%: include <stdio.h>:header ]] int\", "
       "output \"[[%: ]] include < stdio\""},
      {"a token split at a splice", "\ta +\\\n= 1;", "a+\\\n\t=1;",
       "read as C, the tokens differ from token 1 on: source \"a += 1 ;\", output \"a + = 1 ;\""},
      {"a literal's text changed", "#error don't\nint c = 'a   b';", "#error don't\r\nint c='a b';",
       "read as C, the tokens differ from token 8 on: source \"]] int c = 'a   b' ;\", "
       "output \"]] int c = 'a b' ;\""},
      {"a directive cut short", "/* c */ #define X if (a) b;\n", "#define X if (a)/* c */\r\n\tb;\r\n",
       "read as C, the tokens differ from token 7 on: source \"if ( a ) b ; ]]\", output \"if ( a ) ]] b ;\""},
      {"a number split", "else 1e+5;", "else 1e\r\n+5;",
       "read as C, the tokens differ from token 1 on: source \"else 1e+5 ;\", output \"else 1e + 5 ;\""},
      {"three tokens made one", "#define V 1 . 2", "#define V 1.2",
       "read as C, the tokens differ from token 3 on: source \"[[# define V:obj 1 . 2 ]]\", "
       "output \"[[# define V:obj 1.2 ]]\""},
      {"the blank after a macro name lost", "#define NEG - 1", "#define NEG-1",
       "read as C, the tokens differ from token 2 on: source \"[[# define NEG:obj - 1 ]]\", "
       "output \"[[# define NEG:glued - 1 ]]\""},
      {"a blank after a macro name gained", "#define r=1", "#define r = 1", ""},
      {"a function-like macro made object-like", "#define F(x)", "#define F (x)",
       "read as C, the tokens differ from token 2 on: source \"[[# define F:fn ( x )\", "
       "output \"[[# define F:obj ( x )\""},
      {"a blank inserted after a backslash", "int x; // end \\\nstill comment\nint y;",
       "int x;// end \\ \r\nstill comment\r\nint y;",
       "read as C (no blank splices), the tokens differ from token 3 on: source \"int x ; int y ;\", output \"int x ; still comment int y\""},
      {"C++ only: \". *\" made \".*\"", "a . *p;", "a.*p;",
       "read as C++, the tokens differ from token 1 on: source \"a . * p ;\", output \"a .* p ;\""},
      {"C++ only: a suffix cut off", "x = \"a\"_s;", "x=\"a\" _s;",
       "read as C++, the tokens differ from token 2 on: source \"x = \"a\"_s ;\", output \"x = \"a\" _s ;\""},
      {"C only: \"<::\" split", "a<::b;", "a< ::b;",
       "read as C, the tokens differ from token 1 on: source \"a <: : b ;\", output \"a < :: b ;\""},
      {"a raw string after a literal: C++ is compared up to it", "x; 'a'R\"(\n)\":w", "x;\r\n'a'R\"(\n)\":\r\nw", ""},
      {"... and C all through", "x; 'a'R\"(\n  )\":w", "x;\r\n'a'R\"(\n)\":\r\nw",
       "read as C, the tokens differ from token 3 on: source \"x ; 'a' R\"(\\x0A  )\" : w\", "
       "output \"x ; 'a' R\"(\\x0A)\" : w\""},
  };
  // Tokens are numbered from 0, and an excerpt runs from up to four tokens before the first
  // difference to three after it. With a difference at token 7, as in the directive cut short, it
  // starts at token 3, the "if".
  for (const PairCase& row : cases) {
    SCOPED_TRACE(row.name);
    // A difference that both languages see is expected under C, as with the glued words; a row
    // that names C++ therefore also shows that C found nothing. For 'a'R"( the two part ways: C++
    // takes R as the literal's suffix, C sees a raw string, whose line feed is shown as \x0A.
    EXPECT_EQ(compareTokens(row.source, row.output), row.failure);
  }
}

// Each output is what the formatter wrote for its source before it read
// these corners as compilers do.
TEST(CompareTokens, FindsWhatOnlySomeReadingsReadDifferently) {
  // The plain reading joins lines at a backslash followed by blanks, accepts digit separators and
  // ignores trigraphs and module lines; the brackets in a message list departures from that. For
  // 1'a' // it's, the plain reading takes 1'a as a number and the next quote opens a literal;
  // without separators 'a' is a literal and the rest a comment, which swallows the ");" joined to
  // it. Question marks are written ?\? so that a compiler with trigraphs on leaves these strings
  // alone.
  const PairCase cases[] = {
      {"a blank splice after a // comment took the next member", "struct S { // c \\ \nchar pad[9];\nint x;\n};\n",
       "struct S\r\n{\r\n\tchar pad[9];                        // c \\ \r\n\tint x;\r\n};\r\n",
       "read as C, the tokens differ from token 3 on: source \"struct S { int x ; }\", "
       "output \"struct S { char pad [ 9\""},
      {"... and one inside a comment's opener", "f(a, /\\\t\n/ c\nb);\n", "f(a, /\\\t\r\n/ c b);\r\n",
       "read as C, the tokens differ from token 4 on: source \"f ( a , b ) ;\", output \"f ( a ,\""},
      {"the blank after a blank splice dropped", "f(a\\ \n b);\n", "f(a\\ \r\nb);\r\n",
       "read as C, the tokens differ from token 2 on: source \"f ( a b ) ;\", output \"f ( ab ) ;\""},
      {"a character literal continued by one indented", "{\nc = 'a\\ \nb';\n}\n",
       "\r\n{\r\n\tc='a\\ \r\n\tb';\r\n}\r\n",
       "read as C, the tokens differ from token 3 on: source \"{ c = 'ab' ; }\", output \"{ c = 'a\\x09b' ; }\""},
      {"a directive ended at one", "#define X a \\ \n b; c;\nint d;\n", "#define X a \\ \r\nb;\r\nc;\r\nint d;\r\n",
       "read as C, the tokens differ from token 6 on: source \"X:obj a b ; c ; ]] int\", "
       "output \"X:obj a b ; ]] c ; int\""},
      {"a directive after one made code", "f(1,\n\\\t\n#if 0\nx\n#endif\n);\n",
       "f(1, \\\t\r\n#if 0\r\nx\r\n#endif\r\n);\r\n",
       "read as C, the tokens differ from token 4 on: source \"f ( 1 , [[# if 0 ]]\", output \"f ( 1 , # if 0 x\""},
      {"?\?/ after a // comment made a stray backslash", "int x; // c ?\?/\nint y;\nint z;\n",
       "int x;                                      // c ?\?/ \r\nint y;\r\nint z;\r\n",
       "read as C (no blank splices, trigraphs), the tokens differ from token 4 on: source \"int x ; int z ;\", "
       "output \"int x ; int y ; int z\""},
      {"a name split by ?\?/ and an indented line", "{\nint ab?\?/\ncd = 1;\n}\n",
       "\r\n{\r\n\tint ab?\?/\r\n\tcd=1;\r\n}\r\n",
       "read as C (trigraphs), the tokens differ from token 2 on: source \"{ int abcd = 1 ;\", "
       "output \"{ int ab cd = 1\""},
      {"a brace joined after ?\?/ (-n2)", "int g(void) ?\?/\n{\nreturn 1;\n}\n",
       "int g(void)?\?/{\r\n\treturn 1;\r\n}\r\n",
       "read as C (trigraphs), the tokens differ from token 5 on: source \"g ( void ) { return 1 ;\", "
       "output \"g ( void ) \\ { return 1\""},
      {"?\?/ before a quote escapes it", "char *s = \"x?\?/\" // y\";\nint z;\n",
       "char*s=\"x?\?/\"                               // y\"; \r\nint z;\r\n",
       "read as C (trigraphs), the tokens differ from token 4 on: source \"char * s = \"x\\\" // y\" ; int z\", "
       "output \"char * s = \"x\\\"                               // y\" ; int z\""},
      {"?\?' taken for a quote (-n2)", "if (a ?\?' b) // c '\n{ x; }\n", "if (a ?\?' b) // c ' { x; } \r\n",
       "read as C (trigraphs), the tokens differ from token 6 on: source \"a ^ b ) { x ; }\", output \"a ^ b )\""},
      {"?\?= moved to a line start", "void f() { x; ?\?=define A 1\n}\n",
       "void f()\r\n{\r\n\tx;\r\n\t?\?=define A 1\r\n}\r\n",
       "read as C (trigraphs), the tokens differ from token 7 on: source \") { x ; # define A 1\", "
       "output \") { x ; [[# define A:obj 1\""},
      {"a trigraph that only the output holds", "a ? ?= b;", "a ?\?= b;",
       "read as C (trigraphs), the tokens differ from token 1 on: source \"a ? ? = b\", output \"a # b ;\""},
      {"a // comment that only C17 and C++11 see", "x = DROP(1'a' // it's\n);\nint y;\n",
       "x=DROP(1'a' // it's );\r\nint y;\r\n",
       "read as C (no digit separators), the tokens differ from token 6 on: source \"DROP ( 1 'a' ) ; int y\", "
       "output \"DROP ( 1 'a' int y ;\""},
      {"import moved to a line start", "int a; import x{2};\n", "int a;\r\nimport x\r\n{\r\n\t2\r\n};\r\n",
       "read as C++ (module directives), the tokens differ from token 3 on: source \"int a ; import x { 2\", "
       "output \"int a ; [[ import x ]]\""},
      {"module moved to a line start", "void f() { module; }\n", "void f()\r\n{\r\n\tmodule;\r\n}\r\n",
       "read as C++ (module directives), the tokens differ from token 5 on: source \"f ( ) { module ; }\", "
       "output \"f ( ) { [[ module ; ]]\""},
      {"a module line that ?\?/ continues", "import x; ?\?/\ny;", "import x; ?\?/\r\n\r\ny;",
       "read as C++ (trigraphs, module directives), the tokens differ from token 4 on: source \"[[ import x ; y ; "
       "]]\", "
       "output \"[[ import x ; ]] y ;\""},
      {"trigraphs, blank splices, separators and module lines kept",
       "?\?=define X 1\nint a?\?(2?\?);\n"
       "// c \\ \nstill\nint y = 1'000;\nimport x;\nmodule;\n",
       "?\?=define X 1\r\nint a?\?(2?\?);\r\n// c \\ \r\nstill\r\nint y=1'000;\r\nimport x;\r\nmodule;\r\n", ""},
  };
  for (const PairCase& row : cases) {
    SCOPED_TRACE(row.name);
    // The last row expects no failure although it holds all four constructs, so a check that
    // complains of their mere presence fails here. The row "a ? ?= b" shows that a trigraph counts
    // even when the source has none and only the output forms it.
    EXPECT_EQ(compareTokens(row.source, row.output), row.failure);
  }
}

// optionBytes and takeOptions must undo each other, or a set of options written out as bytes would
// come back as a different one.
TEST(TakeOptions, ReachesEveryValueOfEveryOption) {
  auto roundTrip = [](const FormatterOptions& o) {
    // The extra "x" stands for the text behind the options: taking one byte too many eats it, and
    // one too few leaves something in front of it.
    std::string bytes = optionBytes(o) + "x";
    // A named view over a named string: takeOptions moves the view's start forward, and the string
    // must outlive it.
    std::string_view data = bytes;
    FormatterOptions back = takeOptions(data);
    EXPECT_EQ(data, "x");
    // Compares whole structs, so an option that was left at its default must come back unchanged
    // as well.
    return back == o;
  };
  // Bounds are inclusive, and one option varies at a time while the others keep their defaults: 4
  // + 9 + 161 + 160 + 8 = 342 round trips over the five loops, not their product. The value
  // streamed at the end tells which one failed.
  for (std::int16_t v = 0; v <= 3; ++v) EXPECT_TRUE(roundTrip({.braceStyle = v})) << v;
  for (std::int16_t v = 0; v <= 8; ++v) EXPECT_TRUE(roundTrip({.indentSpaces = v})) << v;
  for (std::int16_t v = 0; v <= 160; ++v) EXPECT_TRUE(roundTrip({.commentColumn = v})) << v;
  // Starts at 1, unlike the comment column above; 0 is not among the values expected to survive
  // the trip.
  for (std::int16_t v = 1; v <= 160; ++v) EXPECT_TRUE(roundTrip({.commentMargin = v})) << v;
  for (std::int16_t v = 1; v <= 8; ++v) EXPECT_TRUE(roundTrip({.tabWidth = v})) << v;
  // Both switches are on together, so losing either one makes the structs differ.
  EXPECT_TRUE(roundTrip({.joinStatements = 1, .spaceAssign = 1}));
}

}  // namespace
}  // namespace kivra::fuzz
