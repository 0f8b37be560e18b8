/*
 * Feeds short C and C++ snippets to the formatter and compares the whole output, blanks and line
 * ends included, so a table row pins down one layout rule. The table tests pass their rows to one
 * helper, which formats the input with that row's options and reports a mismatch under the row's
 * name. The last tests call the formatter directly, because they need raw bytes, repeated calls,
 * or a stream with an observer attached. The tests share only constant options and sample strings,
 * so they can run in any order.
 */
#include "formatter/layout.h"

#include <gtest/gtest.h>

#include "formatter/test_helpers.h"

namespace kivra {
namespace {

// Rows are filled by position, so the order of the fields is part of every table: a field added
// before options would shift the values that follow it.
struct LayoutCase {
  // Only the pointer is kept, so a name has to outlive its row, as string literals do.
  const char* name;
  // A row's plain literal becomes a string up to its first zero byte. Input that holds zero bytes
  // needs the s suffix, as in BytesAreBytes.
  std::string input;
  std::string expected;
  // Last and defaulted, so a row that leaves it out runs with the default options.
  FormatterOptions options = {};
};

// These constants change one field each, so a row's output differs from the default layout only
// through that field. Style 0 has a row of its own because it must give the same bytes as the
// default.
const FormatterOptions kStyle0 = with([](FormatterOptions& o) { o.braceStyle = 0; });
const FormatterOptions kStyle2 = with([](FormatterOptions& o) { o.braceStyle = 2; });
const FormatterOptions kStyle3 = with([](FormatterOptions& o) { o.braceStyle = 3; });
// Replaces the tab of each level with four blanks: a statement at depth 2 starts after eight.
const FormatterOptions kSpaces4 = with([](FormatterOptions& o) { o.indentSpaces = 4; });
const FormatterOptions kJoin = with([](FormatterOptions& o) { o.joinStatements = 1; });
// The indent is still written as a tab; only the column count changes. At depth 1, "y;" ends at
// column 4 + 2 = 6, so 38 blanks follow to reach 44. With the default width the same tab counts as
// 8, and a two-byte statement gets 34.
const FormatterOptions kTab4 = with([](FormatterOptions& o) { o.tabWidth = 4; });
const FormatterOptions kSpaceAssign = with([](FormatterOptions& o) { o.spaceAssign = 1; });


void check(const LayoutCase& row) {
  // Adds the row's name to a failure reported below; the rows of a table share this one line, so
  // the line number alone would not tell them apart.
  SCOPED_TRACE(row.name);
  std::string got = formatString(row.input, row.options);
  // EXPECT rather than ASSERT lets the calling loop go on to the remaining rows after a mismatch.
  EXPECT_EQ(visible(got), visible(row.expected)) << "input:\n" << row.input;
}

// One brace stands on its own line and the others end a line, with no indentation, so neither
// placement nor depth can be carried over from the input.
const std::string kBraces = "int main()\n{\nif (a) {\nx = 1;\n} else {\ny = 2;\n}\nreturn 0;\n}\n";
// The blank after "else" belongs to the expected bytes: the keyword brings its space along even
// when a line end follows.
const std::string kStyle1Out =
    "int main()\n{\n\tif (a)\n\t{\n\t\tx=1;\n\t}\n\telse \n\t{\n\t\ty=2;\n\t}\n\treturn 0;\n}\n";

// Style 3 indents the brace itself as far as the body it encloses. In the last row the unmatched
// "}" has no level to close, yet the statements after it are written one unit in.
TEST(Layout, BraceStyles) {
  const LayoutCase cases[] = {
      {"style 1", kBraces, kStyle1Out},
      {"style 0 lays out like 1", kBraces, kStyle1Out, kStyle0},
      {"style 2", kBraces,
       "int main(){\n\tif (a){\n\t\tx=1;\n\t}\n\telse {\n\t\ty=2;\n\t}\n\treturn 0;\n}\n", kStyle2},
      {"style 3", kBraces,
       "int main()\n\t{\n\tif (a)\n\t\t{\n\t\tx=1;\n\t\t}\n\telse \n\t\t{\n\t\ty=2;\n\t\t}\n\treturn 0;\n\t}\n", kStyle3},
      {"four spaces per level", kBraces,
       "int main()\n{\n    if (a)\n    {\n        x=1;\n    }\n    else \n    {\n        y=2;\n    }\n    return 0;\n}\n",
       kSpaces4},
      {"else if chain", "if (a) {\nx;\n} else if (b) {\ny;\n}\n",
       "if (a)\n{\n\tx;\n}\nelse \n\tif (b)\n\t{\n\t\ty;\n\t}\n"},
      {"struct keeps };", "struct s {\nint a;\n};\n", "struct s\n{\n\tint a;\n};\n"},
      {"first token { starts with an empty line", "{\n}\n", "\n{\n}\n"},
      {"not under style 2", "{\n}\n", "{\n}\n", kStyle2},
      {"first token } starts with an empty line", "}\n", "\n}\n", kStyle2},
      {"unmatched } leaves a negative depth that still owes a unit", "}\na;\nb;\n", "\n}\n\ta;\n\tb;\n"},
  };
  for (const auto& row : cases) check(row);
}

// A header without braces lends one unit to its body only: in "if (a)\nb;\nc;" b is indented and c
// is back at 0. When a "{" follows several such headers, they count as one level together: with
// two open headers the "while" stands at depth 2, its brace at 1, the body at 2, and the statement
// after the "}" at 0.
TEST(Layout, StatementsAndHeaders) {
  const LayoutCase cases[] = {
      {"unbraced body", "if (a)\nb;\nc;\n", "if (a)\n\tb;\nc;\n"},
      {"unbraced body on one line", "if (a) b;\n", "if (a)\n\tb;\n"},
      {"one word stays with its keyword", "else c;\n", "else c;\n"},
      {"do body", "do x++; while (y);\n", "do x\n\t++;\nwhile (y);\n"},
      {"promotion", "if (a)\nwhile (b) {\nx;\n}\ny;\n", "if (a)\n\twhile (b)\n\t{\n\t\tx;\n\t}\ny;\n"},
      {"promotion of two open headers", "if (a)\nif (b)\nwhile (c) {\nx;\n}\ny;\n",
       "if (a)\n\tif (b)\n\t\twhile (c)\n\t{\n\t\tx;\n\t}\ny;\n"},
      {"switch", "switch (k) {\ncase 1:\na; break;\ndefault:\nb;\n}\n",
       "switch (k)\n{\n\tcase 1:\n\ta;\n\tbreak;\n\tdefault :\n\tb;\n}\n"},
      {"switch joined", "switch (k) {\ncase 1:\na; break;\ndefault:\nb;\n}\n",
       "switch (k)\n{\n\tcase 1:\n\ta;break;\n\tdefault :\n\tb;\n}\n", kJoin},
      {"one statement per line", "a; b;\nc;\n", "a;\nb;\nc;\n"},
      {"joined statements", "a; b;\nc;\n", "a;b;\nc;\n", kJoin},
      {"header body then a statement", "if (x) y; z;\n", "if (x)\n\ty;\nz;\n"},
      {"header body joined: the next statement starts a line", "if (x) y; z;\n", "if (x)\n\ty;\nz;\n", kJoin},
      {"empty lines survive", "a;\n\n\nb;\n", "a;\n\n\nb;\n"},
      {"empty line after a header keeps the unit", "if (a)\n\nx;\ny;\n", "if (a)\n\n\tx;\ny;\n"},
      {"label ends a line", "lbl: x;\n", "lbl:\nx;\n"},
      {"spacing between tokens", "x = (a + b) * c;\nint i, n;\nunsigned int k\n#include <stdio.h>\n",
       "x=(a + b)*c;\nint i,n;\nunsigned int k\n#include<stdio.h>\n"},
      {"-e", "x=1;\n", "x = 1;\n", kSpaceAssign},
      {"last token written without a line end", "int x", "int x"},
      {"header as last token breaks the line, owing its unit", "else", "else \n"},
      {"empty input", "", ""},
      {"tokens longer than any buffer stay whole", "f(" + std::string(250, 'a') + ");\n",
       "f(" + std::string(250, 'a') + ");\n"},
  };
  for (const auto& row : cases) check(row);
}

// Joined statements share a line only at one depth: the statement after an
// unbraced body begins a line at the header's depth, or it would stand
// indented as the body, as if the header guarded it.
TEST(Layout, JoinedStatementsAfterUnbracedBodies) {
  // Sets both fields in one object, since the loop below replaces the options of a row that does
  // not join statements.
  const FormatterOptions kJoinStyle2 = with([](FormatterOptions& o) {
    o.joinStatements = 1;
    // Style 2 normally pulls a "{" up to the line before it, as in "x;{". After the body of an
    // unbraced header it must not, or the block would look like part of that body.
    o.braceStyle = 2;
  });
  // Only the first statement after a body needs the break: "if (x) y; z; w;" gives "z;w;" on one
  // line. Nested headers end at the same statement, so one break serves them all. The "while" that
  // closes a "do" opens no body, and what follows may stay on its line.
  const LayoutCase cases[] = {
      {"if and while in a function", "int f(int a){ int x = 0; if (a) x = 1; x = 2; while (a) a--; a++; return x; }\n",
       "int f(int a)\n{\n\tint x=0;\n\tif (a)\n\t\tx=1;\n\tx=2;\n\twhile (a)\n\t\ta--;\n\ta++;return x;\n}\n"},
      {"the statements after it share their line", "if (x) y; z; w;\n", "if (x)\n\ty;\nz;w;\n"},
      {"nested headers end together", "if (a) if (b) x; y; z;\n", "if (a)\n\tif (b)\n\t\tx;\ny;z;\n"},
      {"for", "for (;;) x; y;\n", "for (;;)\n\tx;\ny;\n"},
      {"else with its word on its line", "if (a) x; else y; z;\n", "if (a)\n\tx;\nelse y;\nz;\n"},
      {"else if", "if (a) x; else if (b) y; else w; z;\n", "if (a)\n\tx;\nelse \n\tif (b)\n\t\ty;\nelse w;\nz;\n"},
      {"an empty body", "while (a); b; c;\n", "while (a);\nb;c;\n"},
      {"the while of a do heads no body", "do x++; while (y); z; w;\n", "do x\n\t++;\nwhile (y);z;w;\n"},
      {"... nor after a braced do", "do { x; } while (y); z;\n", "do \n{\n\tx;\n}\nwhile (y);z;\n"},
      {"a do as the body ends with its while", "if (a) do x++; while (y); z;\n",
       "if (a)\n\tdo x\n\t\t++;\nwhile (y);\nz;\n"},
      {"a braced body under an unbraced header ends at its }", "if (a) while (b) { x; } y; z;\n",
       "if (a)\n\twhile (b)\n\t{\n\t\tx;\n\t}\ny;z;\n"},
      {"braces inside the body's statement", "if (a) x = {1}; y; z;\n", "if (a)\n\tx=\n{\n\t1\n};\ny;z;\n"},
      {"a header inside a lambda of the body", "if (a) x = [] { if (b) c; d; return 1; }(); e; g;\n",
       "if (a)\n\tx=[]\n{\n\tif (b)\n\t\tc;\n\td;return 1;\n}\n();\ne;g;\n"},
      {"if constexpr and its block", "if constexpr (c) { x; } y; z;\n", "if constexpr\n\t(c)\n{\n\tx;\n}\ny;z;\n"},
      {"a body under a case label", "switch (k) { case 1: if (a) x; y; break; default: z; }\n",
       "switch (k)\n{\n\tcase 1:\n\tif (a)\n\t\tx;\n\ty;break;\n\tdefault :z;\n}\n"},
      {"a labelled body, and a label after one", "if (a) lbl: x; y; z;\nif (a) x; lbl: y; z;\n",
       "if (a)\n\tlbl:x;\ny;z;\nif (a)\n\tx;\nlbl:y;z;\n"},
      {"a line end after the body makes the break itself", "if (a) x;\ny; z;\n", "if (a)\n\tx;\ny;z;\n"},
      {"... also with a comment", "if (a) x; // c\ny;\n", "if (a)\n\tx;" + std::string(34, ' ') + "// c \ny;\n"},
      {"a block comment stays on the body's line", "if (a) x; /* c */ y; z;\n", "if (a)\n\tx;/* c */\ny;z;\n"},
      {"the end of input adds no line end", "if (a) x;", "if (a)\n\tx;"},
      {"style 2: a block after the body starts a line", "if (a) x; { y; }\nif (a) x;\n{ y; }\n",
       "if (a)\n\tx;\n{\n\ty;\n}\nif (a)\n\tx;\n{\n\ty;\n}\n", kJoinStyle2},
      {"style 2: after other statements it joins the line", "x;\n{ y; }\n", "x;{\n\ty;\n}\n", kJoinStyle2},
  };
  // Taken by value, because the rows are const and the options may be replaced.
  for (auto row : cases) {
    // This swaps the whole options object, not just one field. A row that needs another option has
    // to set joinStatements as well, or its setting is lost here.
    if (row.options.joinStatements == 0) row.options = kJoin;
    check(row);
  }
}

TEST(Layout, Comments) {
  // A trailing comment begins after 44 columns: "x=1;" takes 4, so 40 blanks follow. A wrapped
  // line has no code before it and needs all 44.
  const std::string sp40(40, ' '), sp44(44, ' ');
  // A word stays on the line if it ends by column 79: "// " takes 3, so 76 more bytes fit and 77
  // do not. Words are not split, so one of 120 bytes runs past the margin on its own line.
  // Continued lines repeat "//" to remain comments. Under style 2 the "{" moves ahead of the
  // comment, which would otherwise swallow it: "if (a){" takes 7 columns and 37 blanks follow.
  const LayoutCase cases[] = {
      {"trailing comment at column 45", "x = 1; // set x\n", "x=1;" + sp40 + "// set x \n"},
      {"separators inside a comment", "x; // a  b\tc\n", "x;" + std::string(42, ' ') + "// a  b c \n"},
      {"trailing comment wraps", "x = 1; // one two three four five six seven eight nine ten eleven twelve thirteen fourteen fifteen\n",
       "x=1;" + sp40 + "// one two three four five six \n" + sp44 + "//seven eight nine ten eleven \n" + sp44 +
           "//twelve thirteen fourteen fifteen \n"},
      {"code past the column", std::string(50, 'w') + " // c\n", std::string(50, 'w') + "// c \n"},
      {"tab width counts toward the column", "{\ny; // d\n}\n", "\n{\n\ty;" + std::string(38, ' ') + "// d \n}\n",
       kTab4},
      {"own-line comment", "// header comment\n", "// header comment \n"},
      {"own-line comment wraps", "// one two three four five six seven eight nine ten eleven twelve thirteen fourteen fifteen sixteen\n",
       "// one two three four five six seven eight nine ten eleven twelve thirteen \n//fourteen fifteen sixteen \n"},
      {"own-line comment at depth 2", "int f()\n{\nif (a) {\n// inside\nreturn 0;\n}\n}\n",
       "int f()\n{\n\tif (a)\n\t{\n\t\n// inside \n\t\treturn 0;\n\t}\n}\n"},
      {"block comment between statements", "x = 1;/* note */y = 2;\n", "x=1;/* note */\ny=2;\n"},
      {"block comment on its own line", "/* header */\nint x;\n", "/* header */\nint x;\n"},
      {"comment after a header", "if (a) // c\n{\nx;\n}\n", "if (a)" + std::string(38, ' ') + "// c \n{\n\tx;\n}\n"},
      {"comment after a header, style 2", "if (a) // c\n{\nx;\n}\n",
       "if (a){" + std::string(37, ' ') + "// c \n\tx;\n}\n", kStyle2},
      {"a word longer than the margin goes out whole", "// " + std::string(120, '=') + "\n",
       "// \n//" + std::string(120, '=') + " \n"},
      {"a word that ends before the margin stays on its line", "// " + std::string(76, 'x') + "\n",
       "// " + std::string(76, 'x') + " \n"},
      {"a word that would end at the margin goes on the next line", "// " + std::string(77, 'x') + "\n",
       "// \n//" + std::string(77, 'x') + " \n"},
  };
  for (const auto& row : cases) check(row);
}

// Comments are the user's text: none may vanish, and none may swallow another.
TEST(Layout, EveryPendingCommentIsWritten) {
  // Comments wait until the statement's code is written, then go out in source order, so two may
  // stand side by side after the ";". A line comment gets a line end even where the input stops
  // without one, while a block comment there gets none.
  const LayoutCase cases[] = {
      {"two block comments in one statement", "int x /* a */, y /* b */;\n", "int x,y;/* a *//* b */\n"},
      {"block then line comment", "x = 1; /* old */ // new\n", "x=1;/* old */" + std::string(40, ' ') + "// new \n"},
      {"line comment then the next line's", "if (a) // c1\n// c2\nx;\n",
       "if (a)" + std::string(38, ' ') + "// c1 \n" + std::string(44, ' ') + "// c2 \n\n\tx;\n"},
      {"comment after a line comment starts a new line", "if (a) // one\n/* two\n   lines */ x;\n",
       "if (a)" + std::string(38, ' ') + "// one \n/* two\n   lines */\n\tx;\n"},
      {"pending at the end of input", "x /* c */", "x/* c */"},
      {"only a comment", "/* c */", "/* c */"},
      {"line comment at the end of input", "x; // end", "x;" + std::string(42, ' ') + "// end \n"},
  };
  for (const auto& row : cases) check(row);
}

// The layout never changes what a C or C++ program means.
TEST(Layout, KeepsTheProgramsMeaning) {
  // A blank goes only where the tokens beside it cannot fuse. "- -" would become "--", "/ *" would
  // open a comment, and "0xFE -x" without its blank would be read as one number, because a sign
  // after E continues it. In "1e+5 - 2" the minus follows a 5, so that blank can go.
  const LayoutCase cases[] = {
      {"scope operator", "std::cout << x;\n", "std::cout<<x;\n"},
      {"label still ends a line", "a: b;\n", "a:\nb;\n"},
      {"minus minus", "a - -b;\n", "a- -b;\n"},
      {"division by a dereference", "x = y / *p;\n", "x=y/ *p;\n"},
      {"closing templates", "A<B<C> > v;\n", "A<B<C> >v;\n"},
      {"no space where the source had none", "a+=b;\n", "a+=b;\n"},
      {"plus plus, and and, arrow", "a + +b; c & &d; e - >f;\n", "a+ +b;\nc& &d;\ne- >f;\n"},
      {"operator then =", "a < = b; c ! = d;\n", "a< =b;\nc! =d;\n"},
      {"a comment between counts as white space", "a -/* c */-b;\n", "a- -b;/* c */\n"},
      {"names do not run together", "int $v = 2;\n", "int $v=2;\n"},
      {"an exponent sign stays apart", "return 0xFE - x;\n", "return 0xFE -x;\n"},
      {"real exponents are untouched", "a$b = 1e+5 - 2;\n", "a$b=1e+5-2;\n"},
      {"high bytes keep their word apart", "\x8F\xE0 \xA8;\n", "\x8F\xE0 \xA8;\n"},
      {"prefixes touch their literals", "L\"x\" u8\"x\" \"abc\"_s \"a\"\"b\" x \"a\";\n",
       "L\"x\" u8\"x\" \"abc\"_s \"a\"\"b\" x \"a\";\n"},
      {"digit separators", "x = 1'000;\n", "x=1'000;\n"},
      {"a prefixed literal after case stays whole", "switch (c) {\ncase L'\\0': g(); case u8'b': break;\n}\n",
       "switch (c)\n{\n\tcase L'\\0':\n\tg();\n\tcase u8'b':\n\tbreak;\n}\n"},
      {"a statement end before a scope", "case 1: ::f(); return x ? 1 : ::h();\n",
       "case 1: ::f();return x?1: ::h();\n", kJoin},
      {"no digraph from < and ::", "std::vector< ::std::string> v;\n", "std::vector< ::std::string>v;\n"},
      {"a raw string keeps the rest of the file", "s = R\"(\"it's\")\";\nint x = 1;\n", "s=R\"(\"it's\")\";\nint x=1;\n"},
      {"spaced == after ++ with -e", "if (p++==q) r=s;\n", "if (p++==q)\n\tr = s;\n", kSpaceAssign},
  };
  for (const auto& row : cases) check(row);
}

// A line end closes a directive, so the breaks usually made after ";" and braces are held back
// inside one. The blank in "#define N (1 << 3)" stays, since "N(" would start a parameter list;
// after "F(x)" the list is already closed and the blank can go.
TEST(Layout, DirectivesStayOneLine) {
  // A continued line is indented only if white space separated the two parts: "A\\\nB" spells the
  // single name AB, which an indent would cut in two. Inside brackets the line end after a "//"
  // comment stays, or the comment would take in the rest of the group.
  const LayoutCase cases[] = {
      {"condition with ||", "#if defined(X) || Y\nint a;\n#endif\n", "#if defined(X)||Y\nint a;\n#endif\n"},
      {"include", "#include <stdio.h>\n", "#include<stdio.h>\n"},
      {"keywords, ; and braces inside a define", "#define LOOP for (;;) { if (x) break; }\nx;\n",
       "#define LOOP for (;;){if (x)break;}\nx;\n"},
      {"object-like macro keeps its space", "#define N (1 << 3)\n", "#define N (1 << 3)\n"},
      {"function-like macro", "#define F(x) x\n", "#define F(x)x\n"},
      {"directive inside a block keeps the depth", "f()\n{\n#ifdef A\nx;\n#endif\n}\n",
       "f()\n{\n\t#ifdef A\n\tx;\n\t#endif\n}\n"},
      {"under style 2 a { does not join a directive", "if (a)\n#endif\n{\nx;\n}\n",
       "if (a)\n\t#endif\n{\n\tx;\n}\n", kStyle2},
      {"a # after other tokens opens nothing", "a; # b;\n", "a;#b;\n"},
      {"a comment at the end of a directive", "#define A 1 // one\nx;\n",
       "#define A 1" + std::string(33, ' ') + "// one \nx;\n"},
      {"continuation with a space before the backslash", "#define N \\\n  (1 + 2)\n",
       "#define N \\\n(1 + 2)\n"},
      {"continuation with a space after it", "#define S\\\n  static\n", "#define S \\\nstatic\n"},
      {"continuation that joins two halves of a name", "f()\n{\n#define X A\\\nB\n}\n",
       "f()\n{\n\t#define X A\\\nB\n}\n"},
      {"continued lines at depth 1", "f()\n{\n#define X a \\\n  b\nx;\n}\n",
       "f()\n{\n\t#define X a \\\n\tb\n\tx;\n}\n"},
      {"comments wait for the end of the directive", "#define A /* a */ \\\n 1\n",
       "#define A \\\n1/* a */\n"},
      {"a backslash with white space before the line end", "#define A \\ \nb;\n", "#define A \\ \nb;\n"},
      {"a // comment inside brackets keeps the rest of the group", "f(a, // first\n   b);\n",
       "f(a, // first\nb);\n"},
      {"continuation inside brackets", "#if (A || \\\n    B)\n#endif\n", "#if (A || \\\n B)\n#endif\n"},
      {"directive lines inside brackets", "f(a,\n#ifdef Q\n  b\n#endif\n  );\n",
       "f(a,\n#ifdef Q\nb\n#endif\n);\n"},
  };
  for (const auto& row : cases) check(row);
}

TEST(Layout, BytesAreBytes) {
  using namespace std::string_literals;
  // The s suffix keeps the full length; without it the text would stop at the first zero byte.
  std::string input = "a\0b; // \0c\n\xff\"\0\";\n"s;
  // The zero byte counts as a column like any other: "a\0b;" is 4 wide, so 40 blanks reach column
  // 44.
  std::string expected = "a\0b;"s + std::string(40, ' ') + "// \0c \n\xff\"\0\";\n"s;
  EXPECT_EQ(formatString(input), expected);
}

TEST(Layout, RunsAreIndependent) {
  // The engine's state lives in one call: the same input twice gives the same
  // bytes, whatever came before.
  std::string first = formatString(kBraces, kStyle3);
  // The result is dropped on purpose. The call ends with unmatched braces, an open header, a
  // comment and another style, so depth or pending text that leaked into the next call would
  // change its output.
  formatString("}}}} if (a) // x\n", kStyle2);
  EXPECT_EQ(formatString(kBraces, kStyle3), first);
}

// Through a real text stream: the statement that ends the input still ends
// its line, and that line end reaches the file as CR LF.
TEST(Layout, FormatFileEndsTheLastLineAsDosText) {
  // No line end in the input: the one expected below can only come from the layout, which owes it
  // after the ";".
  platform::StringInput in("x;");
  platform::StringOutput out;
  formatFile(in, out, FormatterOptions{});
  EXPECT_EQ(out.text(), "x;\r\n");
}

// An observer watches the run's own state, live, from before the first byte
// is read to after the last: the fuzz check's memory bound rests on that.
TEST(Layout, ObserverWatchesTheRunFromFirstReadToLast) {
  // Holds a bare pointer to the run's state, which is followed only while the run reads. Once
  // formatFile has returned, the pointer is compared but not dereferenced.
  struct Watch final : FormatObserver {
    const TokenState* state = nullptr;
    const TokenState* finishedWith = nullptr;
    int starts = 0;
    int finishes = 0;
    int readsBeforeStart = 0;
    int readsAfterFinish = 0;
    bool sawComment = false;
    void started(const TokenState& watched) override {
      ++starts;
      state = &watched;
    }
    void finished(const TokenState& watched) override {
      ++finishes;
      finishedWith = &watched;
    }
    void read() {
      if (starts == 0) ++readsBeforeStart;
      if (finishes != 0) ++readsAfterFinish;
      // A read that comes before started has no state to look at; it is already counted above, so
      // the test fails on the count instead of crashing here.
      if (state == nullptr) return;
      // A comment is pending only from its end until the statement before it is written, so the
      // list is searched at each read and a hit is remembered.
      for (std::size_t i = 0; i < state->pendingComments.size(); ++i)
        sawComment = sawComment || state->pendingComments[i].commentText == "/* c */";
    }
  };
  // One byte per refill, so the watch looks at the state between any two bytes.
  class WatchedInput final : public platform::TextInput {
   public:
    // Keeps a view and a reference, so both the bytes and the watch must outlive this input.
    WatchedInput(std::string_view bytes, Watch& watch) : TextInput(1), rest_(bytes), watch_(watch) {}

   private:
    // The size is not needed: with a buffer of one byte, one byte at a time is what fits.
    std::size_t readRaw(unsigned char* dst, std::size_t) override {
      // Comes before the test for the end, so the final read, which returns 0, is checked as well.
      watch_.read();
      if (rest_.empty()) return 0;
      *dst = static_cast<unsigned char>(rest_.front());
      rest_.remove_prefix(1);
      return 1;
    }
    std::string_view rest_;
    Watch& watch_;
  };
  // Declared before the input that refers to it, and therefore destroyed after it.
  Watch watch;
  WatchedInput in("a /* c */ b;\n", watch);
  platform::StringOutput out;
  formatFile(in, out, FormatterOptions{}, &watch);
  EXPECT_EQ(watch.starts, 1);
  EXPECT_EQ(watch.finishes, 1);
  // Equal addresses show that finished received the very object that started handed out, not a
  // copy.
  EXPECT_EQ(watch.finishedWith, watch.state);
  EXPECT_EQ(watch.readsBeforeStart, 0);
  EXPECT_EQ(watch.readsAfterFinish, 0);
  // Guards the other checks: it can hold only if the reads really looked into the state while the
  // comment was waiting.
  EXPECT_TRUE(watch.sawComment);
  EXPECT_EQ(out.text(), "a b;/* c */\r\n");
}

}  // namespace
}  // namespace kivra
