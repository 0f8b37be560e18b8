// Where compilers read the same bytes in more than one way (trigraphs replaced
// or not, a backslash with blanks before its line end a continuation or not,
// "'" after a digit a separator or not, C++ module words), the formatter may
// change only what every reading calls white space. Each table holds the
// forms of one kind of text that a reading the formatter does not keep would
// change.
//
// Where the layout that follows from the rules is plain (the layout of the
// same text without the corner, or of a rule already pinned elsewhere), a row
// gives the whole output. Where it is a choice the rules leave open, the row
// pins what must hold whatever is chosen: text that stays exactly as it
// stands, text that must not appear, lines that may not begin with a word
// that would make them directives.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formatter/test_helpers.h"

namespace kivra {
namespace {

struct Row {
  const char* name;
  std::string input;
  FormatterOptions options = {};
  // The whole output; empty: only the properties below are checked.
  std::string exact = {};
  // Pieces that must appear in the output, each after the one before it.
  std::vector<std::string> holds = {};
  // Pieces that must not appear.
  std::vector<std::string> lacks = {};
  // No more lines may begin (after blanks) with each of these than did in
  // the input.
  std::vector<std::string> noNewLinesBeginWith = {};
};

const FormatterOptions kStyle2 = with([](FormatterOptions& o) { o.braceStyle = 2; });
const FormatterOptions kStyle3 = with([](FormatterOptions& o) { o.braceStyle = 3; });
const FormatterOptions kTwoSpaces = with([](FormatterOptions& o) { o.indentSpaces = 2; });

std::size_t linesBeginningWith(const std::string& text, const std::string& word) {
  std::size_t count = 0;
  for (std::size_t start = 0; start < text.size();) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::size_t first = text.find_first_not_of(" \t", start);
    if (first < end && text.compare(first, word.size(), word) == 0) ++count;
    start = end + 1;
  }
  return count;
}

void checkAll(const std::vector<Row>& rows) {
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string out = formatString(row.input, row.options);
    const std::string shown = "input:\n" + visible(row.input) + "\noutput:\n" + visible(out);
    if (!row.exact.empty()) {
      EXPECT_EQ(visible(out), visible(row.exact)) << "input:\n" << visible(row.input);
    }
    std::size_t from = 0;
    for (const std::string& piece : row.holds) {
      std::size_t at = out.find(piece, from);
      EXPECT_NE(at, std::string::npos) << "missing, or out of order: \"" << visible(piece) << "\"\n" << shown;
      if (at != std::string::npos) from = at + piece.size();
    }
    for (const std::string& piece : row.lacks) {
      EXPECT_TRUE(out.find(piece) == std::string::npos) << "holds \"" << visible(piece) << "\"\n" << shown;
    }
    for (const std::string& word : row.noNewLinesBeginWith) {
      EXPECT_LE(linesBeginningWith(out, word), linesBeginningWith(row.input, word))
          << "a new line begins with \"" << word << "\"\n" << shown;
    }
  }
}

// "%:" is "#" also where a continuation splits it: with a token before it on
// its line it opens no directive, and no line break may come before it. The
// layout is that of an unsplit "%:" in the same place.
TEST(LexerFaults, ASplitDigraphHashStartsNoLine) {
  checkAll({
      {.name = "after ;", .input = "int x; %\\\n: define Y 1\n", .exact = "int x;%\\\n:define Y 1\n"},
      {.name = "after {", .input = "f()\n{ %\\\n: x;\n}\n", .exact = "f()\n{%\\\n:x;\n}\n"},
      {.name = "after a header, split twice", .input = "if (a) %\\\n\\\n: x;\n", .exact = "if (a)%\\\n\\\n:x;\n"},
      {.name = "in a group skipped under a name",
       .input = "#ifdef D\nuse x; %\\\n:endif to close\n#endif\nint  y;\n",
       .exact = "#ifdef D\nuse x;%\\\n:endif to close\n#endif\nint y;\n"},
  });
}

// A name that a continuation splits is still __has_include and asks for a
// header name: its "//" is no comment, and the lines after the directive are
// laid out as they would be after the unsplit name.
TEST(LexerFaults, ASplitHasIncludeReadsAHeaderName) {
  checkAll({
      {.name = "split in the name", .input = "#if __has_incl\\\nude(<a//b.h>)\nint  x;\n#endif\nint  y;\n",
       .exact = "#if __has_incl\\\nude(<a//b.h>)\nint x;\n#endif\nint y;\n"},
      {.name = "in #elif", .input = "#if 0\n#elif __has_\\\ninclude(<a//b.h>)\nint  x;\n#endif\nint  y;\n",
       .exact = "#if 0\n#elif __has_\\\ninclude(<a//b.h>)\nint x;\n#endif\nint y;\n"},
      {.name = "after another operand",
       .input = "#if defined __has_include && __has_\\\ninclude(<a//b.h>)\nint  x;\n#endif\nint  y;\n",
       .exact = "#if defined __has_include&&__has_\\\ninclude(<a//b.h>)\nint x;\n#endif\nint y;\n"},
  });
}

// A conditional whose name a continuation splits opens a group: inside an
// #if 0 group what follows its #endif is still skipped text, copied as it
// stands.
TEST(LexerFaults, ASplitConditionalNestsInASkippedGroup) {
  checkAll({
      {.name = "#if split after its i", .input = "#if 0\n#i\\\nf 1\nx  =  1;\n#endif\ny  =  2;\n#endif\nint  z;\n",
       .exact = "#if 0\n#i\\\nf 1\nx  =  1;\n#endif\ny  =  2;\n#endif\nint z;\n"},
      {.name = "%:ifdef", .input = "#if 0\n%:i\\\nfdef X\nx  =  1;\n%:endif\ny  =  2;\n#endif\nint  z;\n",
       .exact = "#if 0\n%:i\\\nfdef X\nx  =  1;\n%:endif\ny  =  2;\n#endif\nint z;\n"},
      {.name = "#ifndef after #elif 0, with its own #else",
       .input = "#if 0\n#elif 0\n#ifn\\\ndef X\n#else\nx  =  1;\n#endif\ny  =  2;\n#endif\nint  z;\n",
       .exact = "#if 0\n#elif 0\n#ifn\\\ndef X\n#else\nx  =  1;\n#endif\ny  =  2;\n#endif\nint z;\n"},
  });
}

// A digit separator that a continuation follows: C before C23 reads a
// character literal there, cut off by its line end, and C++ a number; the
// line after the continuation is text in one reading, so it stays as it
// stands, also in brackets, and what it opens in C++ goes on.
TEST(LexerFaults, ADigitSeparatorBeforeAContinuation) {
  checkAll({
      {.name = "C++: a raw string after the number",
       .input = "x = 1'\\\n000 + sizeof R\"(\n  a  b)\";\nint  z;\n",
       .exact = "x=1'\\\n000 + sizeof R\"(\n  a  b)\";\nint z;\n"},
      {.name = "C++: a block comment after the number", .input = "x = 1'\\\n000; /* c\n  y  =  2; */  int  w;\n",
       .holds = {"x=1'\\\n000; /* c\n  y  =  2; */"}},
      {.name = "in brackets the line stays as it stands too", .input = "f(1'\\\n000,  2);  y  =  2;\nint  z;\n",
       .holds = {"f(1'\\\n000,  2);  y  =  2;\n"}},
  });
}

// A backslash, blanks, then a line end: gcc and clang read a continuation
// (and warn), the language a stray backslash. A "//" comment that ends so
// takes the next line in for the first and not for the second, so that line
// stays right after it; a comment opener or closer split so is one for the
// first.
TEST(LexerFaults, ABlankContinuationInComments) {
  checkAll({
      {.name = "a // comment after {", .input = "struct S { // c \\ \nchar pad[9];\nint  b;\n};\n",
       .holds = {"// c \\ \nchar pad[9];\n", "int b;\n"}},
      {.name = "... a TAB and a blank after the backslash", .input = "int h(void)\n{ // c \\\t \n  return 2;\n  return 3;\n}\n",
       .holds = {"// c \\\t \n  return 2;\n", "return 3;\n"}},
      {.name = "a // opener split so", .input = "int a; /\\\t\n/ c\nint  b;\n", .holds = {"/\\\t\n/ c\n", "int b;\n"}},
      {.name = "... and no brace joins its line, with -n2", .input = "int f(void) /\\\t\n/ c\n{\nreturn 1;\n}\n",
       .options = kStyle2, .holds = {"/\\\t\n/ c\n", "return 1;"}},
      {.name = "a block comment closer split so", .input = "int v = /* c *\\ \n/ 1 + /* d */ 2;\nint  w;\n",
       .holds = {"int v", "/* c *\\ \n/ 1 + /* d */", "2;\n", "int w;\n"}},
  });
}

// In the ISO modes (C before C23, C++ before C++17) "??/" is a backslash,
// "??'" a "^" and "??=" a "#"; in the others they are three characters. Both
// readings must keep their tokens.
TEST(LexerFaults, Trigraphs) {
  checkAll({
      {.name = "?\?/ continues a // comment", .input = "struct S { // c ?\?/\nchar pad[9];\nint  b;\n};\n",
       .holds = {"// c ?\?/\nchar pad[9];\n", "int b;\n"}},
      {.name = "?\?/ in a name: the next line is not indented", .input = "void f(void)\n{\nint fo?\?/\no = 1;\n}\n",
       .exact = "void f(void)\n{\n\tint fo?\?/\no=1;\n}\n"},
      {.name = "no { is pulled up onto a line that ?\?/ continues", .input = "int g(void) ?\?/\n{\nreturn 1;\n}\n",
       .options = kStyle2, .exact = "int g(void) ?\?/\n{\n\treturn 1;\n}\n"},
      {.name = "?\?/ escapes a quote: one literal, or a literal and a comment",
       .input = "char *s = \"x?\?/\" // y\";\nint  b;\n", .exact = "char*s=\"x?\?/\" // y\";\nint b;\n"},
      {.name = "?\?' is no quote: the comment it hides in the other reading goes on",
       .input = "int c = 1 ?\?' 3; /* c\n{ // d */ int  w;\nint  z;\n",
       .holds = {"?\?' 3; /* c\n{ // d */ int  w;\n", "int z;\n"}},
      {.name = "?\?= in a skipped group starts no line", .input = "#ifdef X\nx; ?\?=define Y 1\n#endif\n",
       .exact = "#ifdef X\nx;?\?=define Y 1\n#endif\n", .noNewLinesBeginWith = {"?\?="}},
  });
}

// C17 and C++11 read "1'a'" as a number and a character literal, C23 and
// C++14 as one number: a comment that the first reading sees stays a comment
// that ends at its line end.
TEST(LexerFaults, DigitSeparatorsThatCBeforeC23DoesNotRead) {
  checkAll({
      {.name = "a // comment after the literal, in brackets", .input = "#define DROP(x)\nDROP(1'a' // it's\n)\nint  b;\n",
       .exact = "#define DROP(x)\nDROP(1'a' // it's\n)\nint b;\n"},
      {.name = "... after a comma", .input = "f(0'b', // c'\n  2);\nint  b;\n", .exact = "f(0'b', // c'\n2);\nint b;\n"},
  });
}

// In C++ "import" and "module" first on a logical line begin directives;
// the layout may not move them there.
TEST(LexerFaults, ModuleWordsStartNoLine) {
  const std::vector<std::string> words = {"import", "module"};
  checkAll({
      {.name = "import after {", .input = "void f() { import x{2}; }\n", .noNewLinesBeginWith = words},
      {.name = "import after ;", .input = "void f() {\nint n = 1; import y{n};\n}\n", .noNewLinesBeginWith = words},
      {.name = "import after public:", .input = "struct A { public: import z{3}; };\n", .noNewLinesBeginWith = words},
      {.name = "module after a label", .input = "int g() {\nl: module; return module;\n}\n",
       .noNewLinesBeginWith = words},
      {.name = "module after ;, with -n3", .input = "x = 1; module;\n", .options = kStyle3,
       .noNewLinesBeginWith = words},
      {.name = "import before a file name that begins with a digraph, after a label's :", .input = "a:::import<:>;\n",
       .options = kStyle3, .noNewLinesBeginWith = words},
      {.name = "export before gcc's __import, after {", .input = "{export __import m;\n", .noNewLinesBeginWith = {"export"}},
      {.name = "import and a comment before its name, after }", .input = "}/**/import/**/b;\n", .noNewLinesBeginWith = words},
      {.name = "first on a line, import before a \"<:\" with no \">\" on its line: the line end stays",
       .input = "import<:\n>;\n", .exact = "import<:\n>;\n"},
  });
}

// An input whose last line ends gives an output whose last line ends, with
// nothing written after that line end: also where the formatter ends inside a
// bracket or at a depth above 0 (braces that macros close).
TEST(LexerFaults, TheLastLineEnds) {
  checkAll({
      {.name = "depth 2 at the end", .input = "namespace a {\nnamespace b {\nint  x;\n",
       .exact = "namespace a\n{\n\tnamespace b\n\t{\n\t\tint x;\n"},
      {.name = "two braces, indented with spaces", .input = "{\n{\n", .options = kTwoSpaces, .exact = "\n{\n  {\n"},
      {.name = "a macro closes the braces", .input = "#define END } }\nnamespace a {\nnamespace b {\nint  x;\nEND\n",
       .exact = "#define END }}\nnamespace a\n{\n\tnamespace b\n\t{\n\t\tint x;\n\t\tEND\n"},
      {.name = "a macro closes the bracket", .input = "#define C )\nf(a C;\nint  x;\n", .exact = "#define C )\nf(a C; int x;\n"},
  });
}

// A backslash, blanks, then a line end, read as a continuation by gcc and
// clang: the blank after it keeps two tokens apart, a literal that it
// continues gets no indentation on its next line, and a directive goes on
// past it.
TEST(LexerFaults, ABlankContinuationBetweenTokens) {
  checkAll({
      {.name = "in brackets the white space after it stays", .input = "f(a\\ \n b);\n", .exact = "f(a\\ \n b);\n"},
      {.name = "... where the tokens would join", .input = "r = (a -\\ \n  -1);\n", .lacks = {"\\ \n-"}},
      {.name = "a character literal", .input = "void f(void)\n{\nc = 'a\\ \nb';\n}\nint  z;\n",
       .exact = "void f(void)\n{\n\tc='a\\ \nb';\n}\nint z;\n"},
      {.name = "a string", .input = "void f(void)\n{\ns = \"c\\  \nd\";\n}\nint  z;\n",
       .exact = "void f(void)\n{\n\ts=\"c\\  \nd\";\n}\nint z;\n"},
      {.name = "a directive goes on past it", .input = "#define X a \\ \n b; c;\nint  y;\n",
       .holds = {"#define X a \\ \n", "b;", "c;\n", "int y;\n"}, .lacks = {"b;\n"}},
  });
}

// Under -n2 the "{" after a header goes up onto the header's line; the "//"
// comment there may not take what follows the "{" on its line into itself,
// and a "#" there may not begin a line.
TEST(LexerFaults, ALineCommentBeforeAPulledUpBrace) {
  checkAll({
      {.name = "a # after the {", .input = "if (a) // c\n{ #y\n}\n", .options = kStyle2, .holds = {"// c", "}"},
       .lacks = {"// c #y", "// c  #y"}, .noNewLinesBeginWith = {"#"}},
      {.name = "a %: after the {", .input = "while (b) // d\n{ %:z\n}\n", .options = kStyle2, .holds = {"// d", "}"},
       .lacks = {"// d %:z", "// d  %:z"}, .noNewLinesBeginWith = {"%:"}},
  });
}

// C++ reads ".*" as one token: the word kept on the line of do or else may
// not take a "*" from the next line. The layout is that of the word and an
// unbraced body.
TEST(LexerFaults, ADotAndAStarFromTwoLines) {
  checkAll({
      {.name = "after do", .input = "do b.\n*p;\nwhile (0);\n", .exact = "do b.\n\t*p;\nwhile (0);\n"},
      {.name = "after else", .input = "if (p) ; else c.\n*p;\n", .exact = "if (p);\nelse c.\n\t*p;\n"},
  });
}

// In brackets a directive whose name a continuation splits is still that
// directive: #include keeps the blanks of its header name, its line stays as
// it stands.
TEST(LexerFaults, ASplitDirectiveNameInBrackets) {
  checkAll({
      {.name = "#include", .input = "f(a,\n#includ\\\ne <a  b.h>\nb);\n", .exact = "f(a,\n#includ\\\ne <a  b.h>\nb);\n"},
      {.name = "%:include", .input = "f(\n%:\\\ninclude <a  b.h>\n, 2);\n", .exact = "f(\n%:\\\ninclude <a  b.h>\n, 2);\n"},
      {.name = "split twice", .input = "k[(1 +\n#inc\\\nlu\\\nde <a  b.h>\n)];\n",
       .exact = "k[(1 +\n#inc\\\nlu\\\nde <a  b.h>\n)];\n"},
  });
}

// The blank after the name of an object-like macro keeps it object-like, also
// where a continuation puts the name on a later line of its directive.
TEST(LexerFaults, ASplitDefineKeepsTheBlankAfterTheName) {
  checkAll({
      {.name = "the name after the continuation", .input = "#define\\\n X (a) a\nint  y;\n", .holds = {"X (a)", "int y;\n"},
       .lacks = {"X("}},
      {.name = "a blank before the continuation", .input = "#define \\\nY (3)\n", .holds = {"Y (3)"}, .lacks = {"Y("}},
      {.name = "%:define, a TAB before the name", .input = "%:define\\\n\tW (5)\n", .holds = {"W (5)"}, .lacks = {"W("}},
      {.name = "# and define split apart too", .input = "#\\\ndefine\\\n  V (6)\n", .holds = {"V (6)"}, .lacks = {"V("}},
  });
}

// gcc's C++ reads a name that touches a <...> file name into it as a
// literal's suffix, so the blank between them stays.
TEST(LexerFaults, ANameAfterAHeaderNameStaysApart) {
  checkAll({
      {.name = "#include", .input = "#include <a.h> x\n", .exact = "#include<a.h> x\n"},
      {.name = "a UCN", .input = "#include <a.h> \\u00e9\n", .exact = "#include<a.h> \\u00e9\n"},
      {.name = "a comment between", .input = "#/**/include<> a\n", .holds = {"<> a"}},
  });
}

// A group that closes in a stretch where another reading reads a literal
// that the line end cuts short ("7'a)" in C17 is "7" and "'a)") ends its
// line: a comment from the next line, brought up to it, would run into that
// literal.
TEST(LexerFaults, AGroupClosedInACutStretchEndsItsLine) {
  checkAll({
      {.name = "C17 reads a literal from the separator", .input = "f(7'a)\n  // c\n", .holds = {"f(7'a)\n", "// c"}},
      {.name = "C reads a literal after it", .input = "f[7'a]'\n  // c\n", .holds = {"f[7'a]'\n", "// c"}},
  });
}

// A directive line that a stretch opens, or that some reading reads first
// on a line in brackets, stays one line: "#??(" opens one in every reading
// (in C with trigraphs its "[" is no group); "??=" is "#" where trigraphs
// are replaced.
TEST(LexerFaults, ADirectiveLineAStretchOpens) {
  checkAll({
      {.name = "#?\?( then a brace", .input = "#?\?(}\nint  x;\n", .exact = "#?\?(}\nint x;\n"},
      {.name = "?\?= first on a line in brackets", .input = "f(a,\n?\?=define X 1\nb);\n",
       .exact = "f(a,\n?\?=define X 1\nb);\n"},
      {.name = "?\?= alone in brackets", .input = "x = 1;\n[\n?\?=\n]", .exact = "x=1;\n[\n?\?=\n]"},
  });
}

// In brackets, after a "<" that finds no ">" where a file name may stand,
// C reads a raw string after "''" that the end of input cuts off: what
// follows to the end stays as it stands, and nothing is added after it.
TEST(LexerFaults, ARawStringOnlyCReadsCutOffInBrackets) {
  checkAll({
      {.name = "one blank on its last line", .input = "f(__has_include(<''R\"(\n ",
       .exact = "f(__has_include(<''R\"(\n "},
      {.name = "more lines", .input = "x = f(__has_include(<''R\"(\n  a  b\n  ",
       .exact = "x=f(__has_include(<''R\"(\n  a  b\n  "},
  });
}

// In brackets, after a backslash, blanks and a line end, which the language
// reads as a stray backslash: there "module" or "import" stands first on its
// line, and joined to the next line it would open a C++ module line.
TEST(LexerFaults, AModuleWordAfterABlankContinuationInBrackets) {
  checkAll({
      {.name = "module", .input = "f(a,\\ \nmodule\nb);\n", .exact = "f(a,\\ \nmodule\nb);\n"},
      {.name = "import", .input = "f(a,\\ \nimport\n<x>);\n", .exact = "f(a,\\ \nimport\n<x>);\n"},
  });
}

// Where trigraphs are replaced, "??/" and a line end continue a literal
// that the line end cuts short, and the blanks on the next line, before its
// line end, are the literal's: they stay as they stand.
TEST(LexerFaults, ALiteralThatATrigraphContinuesOntoBlanks) {
  checkAll({
      {.name = "a string and a space", .input = "x = \"?\?/\n \ny;\n", .exact = "x= \"?\?/\n \ny;\n"},
      {.name = "a character and a TAB", .input = "c = '?\?/\n\t\ny;\n", .exact = "c= '?\?/\n\t\ny;\n"},
  });
}

// A "<" that finds no ">" where a file name may stand keeps its line end,
// also where the end of input comes in brackets: a comment from before it,
// written at the end, goes on a line of its own, or its ">" would close one.
TEST(LexerFaults, ALoneLessAtTheEndOfInputInBrackets) {
  checkAll({
      {.name = "in __has_include's parenthesis", .input = "/*>*/ x = f(__has_include(<",
       .exact = "x=f(__has_include(<\n/*>*/"},
      {.name = "where only C reads __has_include", .input = "/*>*/ f(\na?\?/\n__has_include<",
       .exact = "f( a?\?/\n__has_include<\n/*>*/"},
      // The rest of its line stays as it stands: a "#" there opens no directive.
      {.name = "... and what follows on its line", .input = "f(\na?\?/\n__has_include<  a) # x\n",
       .exact = "f( a?\?/\n__has_include<  a) # x\n"},
  });
}

// Where trigraphs are replaced, "??/", blanks and a line end continue the
// line: a comment written after them would continue it, and "/" and "/*"
// make "//*"; a stretch that begins with "??/" after a comment keeps a
// blank before it, or "/" and the "*" after the continuation make "/*".
TEST(LexerFaults, ATrigraphContinuationNextToAComment) {
  checkAll({
      {.name = "comment after ?\?/", .input = "/* c */ x = a/?\?/\n", .exact = "x=a/?\?/\n\n/* c */"},
      {.name = "comment after ?\?/ and a blank", .input = "/* c */ x = a/?\?/ \n", .exact = "x=a/?\?/ \n\n/* c */"},
      {.name = "comment before ?\?/", .input = "x = a / /**/?\?/\n* b;\n", .exact = "x=a/ ?\?/\n*b;/**/\n"},
  });
}

// A stretch that is no raw string only because of a blank stays as it stands
// to its line end in brackets, and a stretch that begins on that line is
// taken whole with it.
TEST(LexerFaults, ARawStringLookalikeBeforeAnotherStretchInBrackets) {
  checkAll({
      {.name = "a literal that ?\?/ continues at the end", .input = "(\"?\?/\n\"R\"\" R\"()) \")\"\\\"?\?/\n ",
       .exact = "(\"?\?/\n\"R\"\" R\"()) \")\"\\\"?\?/\n "},
  });
}

}  // namespace
}  // namespace kivra
