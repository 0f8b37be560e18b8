// The formatted text must mean to a compiler what the source meant: the same
// tokens, the same directives, the same macros. Each table holds the corners
// of one kind of text where reading C the plain way would change a program;
// the expected bytes are written out in full.
#include <gtest/gtest.h>

#include "formatter/test_helpers.h"

namespace kivra {
namespace {

struct Row {
  const char* name;
  std::string input;
  std::string expected;
  FormatterOptions options = {};
};

const FormatterOptions kStyle2 = with([](FormatterOptions& o) { o.braceStyle = 2; });
const FormatterOptions kStyle3 = with([](FormatterOptions& o) { o.braceStyle = 3; });
const FormatterOptions kJoin = with([](FormatterOptions& o) { o.joinStatements = 1; });
const FormatterOptions kSpaceAssign = with([](FormatterOptions& o) { o.spaceAssign = 1; });

void checkAll(const std::vector<Row>& rows) {
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(visible(formatString(row.input, row.options)), visible(row.expected)) << "input:\n" << row.input;
  }
}

const std::string sp(std::size_t n) { return std::string(n, ' '); }

// After #include and its kin, and inside __has_include, "<...>" is a file
// name to its ">": "//" and "/*" in it begin no comment, and its spaces are
// part of the name.
TEST(CompileSafety, HeaderNames) {
  checkAll({
      {"// inside the name", "#include <sys//types.h>\nint x;\n", "#include<sys//types.h>\nint x;\n"},
      {"/* inside the name, and a comment after it", "#include_next <a/*b*/c.h> // c\n",
       "#include_next<a/*b*/c.h>" + sp(20) + "// c \n"},
      {"spaces are part of the name", "#include < sys/ types.h >\n", "#include< sys/ types.h >\n"},
      {"#import", "#import <x//y.h>\n", "#import<x//y.h>\n"},
      {"after a digraph #", "%:include <sys//types.h>\n", "%:include<sys//types.h>\n"},
      {"after a comment between # and the name", "# /* c */ include <a//b.h>\n", "#include<a//b.h>/* c */\n"},
      {"// in a header name in __has_include", "#if __has_include(<sys//types.h>) && X\n#endif\n",
       "#if __has_include(<sys//types.h>)&&X\n#endif\n"},
      {"__has_include: spaces and = in the name, with -e", "#if __has_include(<a  b=c.h>) || Y\n#endif\n",
       "#if __has_include(<a  b=c.h>)||Y\n#endif\n", kSpaceAssign},
      {"a quoted name in __has_include holds no escapes", "#if __has_include(\"a\\\"b\") && X\n#endif\n",
       "#if __has_include(\"a\\\"b\") && X\n#endif\n"},
      {"C: __has_include after a literal is a name of its own", "''__has_include(\"\\\"\"'' c\n  d);\n",
       "''__has_include(\"\\\"\"'' c\nd);\n"},
      {"C: after a literal, __has_include takes a header name, C++ reads none: both stay as they stand until they meet",
       "x = ''__has_include(\"a'\")  +  1; y  =  2;\nf(''__has_include(<'>''''\n  )); int  z;\n",
       "x=''__has_include(\"a'\")+1;\ny=2;\nf(''__has_include(<'>''''\n));\nint z;\n"},
      {"... a header name with blanks in it among them", "f(''__has_include(<a  b>) +  1);  x  =  1;\nint  z;\n",
       "f(''__has_include(<a  b>) + 1);\nx=1;\nint z;\n"},
      {"__has_include after a member's dot, its < alone on its line", "x = o.__has_include(<\n>  b);\nf(o.__has_include(<\n>));\n",
       "x=o.__has_include(<\n> b);\nf(o.__has_include(<\n>));\n"},
      {"a \"<\" with no \">\", then a backslash and a tab at the last line end: no line end before the backslash",
       "#include_next<t \\\t\n", "#include_next<t \\\t\n"},
      {"... and before an empty line", "#include_next<t \\\t\n\n", "#include_next<t \\\t\n\n"},
      {"... a stray backslash that ends the input: no line end after it, the comment stays before",
       "/**/''__has_include<''\\", "/**/''__has_include<''\\"},
      {"an #include that a continuation splits", "#includ\\\ne <a//b.h>\nint  z;\n", "#includ\\\ne<a//b.h>\nint z;\n"},
      {"C++: where only C reads a header name, a comment it opens goes on", "x = ''__has_include</*>\n/*/  y  = 1;\n",
       "x=''__has_include</*>\n/*/  y  = 1;\n"},
      {"... and the line where it ends stays as it stands: C may read a directive there",
       "x = ''__has_include</*>\n#define A 1 */  y  = 1;\nint  z;\n",
       "x=''__has_include</*>\n#define A 1 */  y  = 1;\nint z;\n"},
      {"in brackets, __has_include's operand without a parenthesis", "f(__has_include<a  b> + __has_include < c  d >);\n",
       "f(__has_include<a  b> + __has_include < c  d >);\n"},
      {"an #if or #elif line that a group closes on goes on as one, with -e",
       "f(a,\n#if) && __has_include(<k=1>)\n#endif\n#x(a,\n#elif) || __has_include<k=2>\n#endif\n",
       "f(a,\n#if)&&__has_include(<k=1>)\n#endif\n#x(a,\n#elif)||__has_include<k=2>\n#endif\n", kSpaceAssign},
      {"no '>' on the line: a digit separator's quote opens no literal, the next one does",
       // C17 reads 0, 'f' and a comment to the "*/": all of that stays as it stands.
       "x = __has_include(<0'f'/* c\n)  +  'a  b';\nint  z; /* d */\n",
       "x=__has_include(<0'f'/* c\n)  +  'a  b';\nint  z; /* d */\n"},
      {"a splice after an escape's backslash, then a line end: the line end cuts the literal short",
       "c = '\\\\\n\n  x  =  1;\nd = '\\\\\nn';\n", "c='\\\\\n\nx=1;\nd='\\\\\nn';\n"},
      {"no '>' on the line: a digit separator before a continuation", "x = __has_include(<0'\\\nf'/* c\n)  +  1;\n",
       "x=__has_include(<0'\\\nf'/* c\n)  +  1;\n"},
      {"... and what C leaves open in that comment goes on too", "x = ''__has_include</*>\nR\"(*/\n  a  b)\";  y  =  1;\nint  z;\n",
       "x=''__has_include</*>\nR\"(*/\n  a  b)\";  y  =  1;\nint z;\n"},
      {"in brackets, a digit separator before a continuation", "f(0'\\\nf'/* c\n  x  y);\nint  z; /* d */\n",
       "f(0'\\\nf'/* c\n  x  y);\nint  z; /* d */\n"},
      {"C with trigraphs: where only C reads a header name, a \"<\" that finds no \">\" on the line that \"?\?/\" "
       "continues keeps that line's end",
       "x = ''__has_include<a<:  ?\?/\nb\n>;\n", "x=''__has_include<a<:  ?\?/\nb\n>;\n"},
      {"a quoted name after #include holds no escapes", "#include \"a\\\" b\"  c\nint  y;\n",
       "#include \"a\\\" b\"  c\nint y;\n"},
      {"only the directive's own name is #include", "f(a,\n# x #include <a  b>\nb);\n", "f(a,\n# x #include <a b>\nb);\n"},
      {"#include on a directive line in a group", "f(a,\n#include <a  b>\n#include \"c\\\" d\"  e\nb);\n",
       "f(a,\n#include <a  b>\n#include \"c\\\" d\"  e\nb);\n"},
      {"__has_include's operand without brackets, also on a later line", "x = __has_include < a  b > + __has_include\n(<c  d>);\n",
       "x=__has_include< a  b >+__has_include\n(<c  d>);\n"},
      {"no header name after __has_include in other directives", "#define H __has_include(</*>\n*/\n)\nint  x;\n",
       "#define H __has_include(</*>\n*/\n)\nint x;\n"},
      {"no '>' on the line: a raw string in the rest goes on past it", "x = __has_include(<a R\"(\nb  c)\"  :  d);\n",
       "x=__has_include(<a R\"(\nb  c)\"  :  d);\n"},
      {"... also after a literal, where C reads one", "x = __has_include <a ''R\"(\nb  c)\";  y  =  1;\n",
       "x=__has_include<a ''R\"(\nb  c)\";  y  =  1;\n"},
      {"... but not past the end of a directive line", "#if __has_include(<a R\"(\nb  c)\")\n#endif\n",
       "#if __has_include(<a R\"(\nb c)\")\n#endif\n"},
      {"__has_include_next in brackets, with -e", "#if (__has_include_next( <a=b//c.h> ) || Y)\n#endif\n",
       "#if (__has_include_next( <a=b//c.h> ) || Y)\n#endif\n", kSpaceAssign},
  });
}

// A universal character name, "$" and bytes 0x80..0xFF are parts of names:
// a name that holds them is one word, kept apart from the word before it.
TEST(CompileSafety, NamesWithUniversalCharactersAndHighBytes) {
  checkAll({
      {"a name that begins with a UCN", "int \\u00e9 = 1; return \\u00e9;\n", "int \\u00e9=1;\nreturn \\u00e9;\n"},
      {"a keyword and more letters are one name", "if\\u00e9 = 1; else\\U000000e9 = 2; if$x = 3;\n",
       "if\\u00e9=1;\nelse\\U000000e9=2;\nif$x=3;\n"},
      {"UTF-8 letters after a keyword's letters", "if\xC3\xA9 = 1;\n", "if\xC3\xA9=1;\n"},
      {"code page 866 letters after a keyword's letters", "do\xAF = 2;\n", "do\xAF=2;\n"},
      {"a stray backslash stays apart from a name", "x = \\ u00e9;\n", "x=\\ u00e9;\n"},
  });
}

// "%:" is "#" ("%:%:" is "##"), "<:" ":>" are "[" "]" and "<%" "%>" are
// "{" "}", for every rule of the layout; each is written as it was spelled.
TEST(CompileSafety, Digraphs) {
  checkAll({
      {"%: opens a directive", "%:include <stdio.h>\nint x;\n", "%:include<stdio.h>\nint x;\n"},
      {"%:%: in a macro body", "%:define CAT(a,b) a %:%: b\nint CAT(x,y);\n", "%:define CAT(a,b)a%:%:b\nint CAT(x,y);\n"},
      {"%:%: opens no directive", "%:%: x;\n", "%:%:x;\n"},
      {"<: :> are brackets, not label colons", "int a<:3:>;\nx = a<:i:> + 1;\n", "int a<:3:>;\nx=a<:i:>+1;\n"},
      {"<% %> are braces", "int main(void) <% return 0; %>\n", "int main(void)\n<%\n\treturn 0;\n%>\n"},
      {"<% %> under style 2", "int f(void)\n<%\nif (a) <% b; %>\n%>\n", "int f(void)<%\n\tif (a)<%\n\t\tb;\n\t%>\n%>\n",
       kStyle2},
      {"C++: <::: is <: and ::", "int n = a<:::b:>;\n", "int n=a<:::b:>;\n"},
      {"<<% is << and %, <<<% is << and <%", "x = a <<% b;\ny = a <<<% c %>\n", "x=a<<%b;\ny=a<<\n<%\n\tc\n%>\n"},
      {"<<: is << and :, also in a group that <: opens", "y = a<:b <<:c:>;\nx = a <<:b;\n", "y=a<:b <<:c:>;\nx=a<<:\nb;\n"},
  });
}

// A compiler removes every backslash-newline before it reads tokens and
// comments: it stays exactly as written, nothing goes between the backslash
// and its line end or after it, and its line is neither indented nor joined.
TEST(CompileSafety, LineContinuations) {
  checkAll({
      {"a // comment continued onto the next line",
       "int x; // end \\\nstill comment\n/* a */ // b \\\nc\nint y;\n",
       "int x;" + sp(38) + "// end \\\nstill comment \n/* a */" + sp(44) + "// b \\\nc \nint y;\n"},
      {"a continued // comment under -s", "int a = 1;\n// comment \\\nthis would not compile;\nint b;\n",
       "int a=1;\n// comment \\\nthis would not compile; \n\nint b;\n", kJoin},
      {"a comment closer split by a continuation", "/* x *\\\n/\nint b;\n", "/* x *\\\n/\nint b;\n"},
      {"a comment opener split by a continuation", "/\\\n* c */ int d;\n", "int d;/\\\n* c */\n"},
      {"a // opener split by a continuation", "int v = 1; /\\\n/ two halves\n",
       "int v=1;" + sp(36) + "/\\\n/ two halves \n"},
      {"tokens split on indented lines",
       "void f(void)\n{\n\ta +\\\n= 1;\n\tint fo\\\no;\n\tp-\\\n>m = a &\\\n& 12\\\n34;\n}\n",
       "void f(void)\n{\n\ta+\\\n=1;\n\tint fo\\\no;\n\tp-\\\n>m=a&\\\n&12\\\n34;\n}\n"},
      {"a number split before its exponent's sign", "void f(void)\n{\n\td = 0x1\\\np+3;\n}\n",
       "void f(void)\n{\n\td=0x1\\\np+3;\n}\n"},
      {"a :: split by a continuation is no statement end", "a:\\\n:b = 1;\n", "a:\\\n:b=1;\n"},
      {"a block comment waits until the continued line ends", "int y = /* c */ 1 + \\\n2;\n",
       "int y=1+ \\\n2;/* c */\n"},
      {"no { is pulled up onto a continued line", "int g(int x) \\\n{\nreturn x;\n}\n",
       "int g(int x) \\\n{\n\treturn x;\n}\n", kStyle2},
      {"-e: an == split by a continuation stays ==", "x = a =\\\n= b;\n", "x = a=\\\n=b;\n", kSpaceAssign},
  });
}

// A literal that is not closed ends at its line end; #error, #warning and
// #pragma message hold text, and the lines of an #if 0 group are no code:
// all of them are copied as they stand.
TEST(CompileSafety, DirectiveTextAndTurnedOffGroups) {
  checkAll({
      {"an apostrophe in #error", "#error don't define X\nint c = 'a   b';\n", "#error don't define X\nint c='a   b';\n"},
      {"#if 0: a literal first on a line, then a comment that hides an #endif",
       "#if 0\n''/*\n#endif */\nint  x;\n#endif\nint  y;\n", "#if 0\n''/*\n#endif */\nint  x;\n#endif\nint y;\n"},
      {"#if 0 in brackets: its lines stand as they are, a bracket in them counts for nothing",
       "x = f(a,\n#if 0\n ) y  =  z;\n#endif\nb);\n", "x=f(a,\n#if 0\n ) y  =  z;\n#endif\nb);\n"},
      {"#warning with a comment that spans lines", "#warning cannot /* it's\n y */ z\nint c = 'a   b';\n",
       "#warning cannot /* it's\n y */ z\nint c='a   b';\n"},
      {"an apostrophe before /* in #warning hides the comment, as compilers read it",
       "#warning can't /* x\n y */ z\n", "#warning can't /* x\ny*/z\n"},
      {"#pragma message", "#pragma message don't\nint c = 'a   b';\n", "#pragma message don't\nint c='a   b';\n"},
      {"no comment after a literal that the line end cut short in #error", "#error \"\"\"\n // c\n",
       "#error \"\"\"\n" + sp(44) + "// c \n\n"},
      {"no comment after a // comment that ends #error: it would be part of it", "#error x // c\n/* d\ne */\nint x;\n",
       "#error x // c\n/* d\ne */\n\nint x;\n"},
      {"... nor one that the end of input cuts off", "#pragma message x // c\n/* d\n",
       "#pragma message x // c\n/* d\n*/\n"},
      {"prose in #if 0", "#if 0\nThis isn't code\n#endif\nint c = 'a   b';\n",
       "#if 0\nThis isn't code\n#endif\nint c='a   b';\n"},
      {"a mid-line #endif inside #if 0 stays there", "#if 0\nint x; #endif\n#endif\nint z;\n",
       "#if 0\nint x; #endif\n#endif\nint z;\n"},
      {"nested conditionals, comments and #elif 0 in a turned-off group",
       "f()\n{\n#if 0 // off\n  it's\n#if 1\nx; y;\n#endif\n/* #endif\n */\n#elif 0\n  can't\n  #else\nz; w;\n#endif\n}\n",
       "f()\n{\n\t#if 0" + sp(31) + "// off \n  it's\n#if 1\nx; y;\n#endif\n/* #endif\n */\n#elif 0\n  can't\n  #else\n\tz;\n\tw;\n\t#endif\n}\n"},
      {"a // comment in a turned-off group opens no block comment", "#if 0\n// a /* b\n#endif\nint  x;\n",
       "#if 0\n// a /* b\n#endif\nint x;\n"},
      {"a comment before the #endif of a turned-off group", "#if 0\nx y\n /* c */ %:endif\nint z;\n",
       "#if 0\nx y\n /* c */ %:endif\nint z;\n"},
      {"a string cut short by its line end", "x = \"abc\ny = 1;\n", "x=\"abc\ny=1;\n"},
      {"nothing joins a line that a cut-short literal ends", "if (a) 'x\n{\nb;\n}\n", "if (a)\n\t'x\n{\n\tb;\n}\n",
       kStyle2},
      {"a cut-short literal in a group keeps its line end", "f('a,\n b);\n", "f('a,\nb);\n"},
      {"#if 0: C reads a raw string after '' that the end of input cuts off, blanks and all",
       "#if 0\n''R\"(\n#  ", "#if 0\n''R\"(\n#  "},
      {"... also after the #endif that C++ reads there", "#if 0\n''R\"(\n  a  b\n#endif  ",
       "#if 0\n''R\"(\n  a  b\n#endif  "},
      {"#error: a // comment that ?\?/ continues onto the next line, where trigraphs are replaced",
       "#error x //?\?/\n  a  b", "#error x //?\?/\n  a  b"},
      {"#warning: a literal that ?\?/ continues onto a blank", "#warning x '?\?/\n \nint  y;\n",
       "#warning x '?\?/\n \nint y;\n"},
      {"#if 0 in brackets: a backslash and a tab before the last line end stay", "(a\n#if 0\n#\\\t\n",
       "(a\n#if 0\n#\\\t\n"},
      {"#if 0 in brackets: a literal that the end of input cuts off there takes in no comment",
       "/**/(\n#if 0\n'", "/**/(\n#if 0\n'"},
      {"a continuation that ends #error goes out once", "#error x\\\n\\\n\nint  y;\n#warning z \\\n",
       "#error x\\\n\\\n\nint y;\n#warning z \\\n"},
      {"#if 0 in brackets that a bracket in its lines closes, then a cut-short literal: the #endif line goes on",
       "(\n#if 0\n)'\n#endif X\n", "(\n#if 0\n)'\n#endif X\n"},
  });
}

// A comment is white space: a "#" with only comments before it on its line
// opens a directive, and the comments stay before it, out of its body.
TEST(CompileSafety, CommentsBeforeDirectives) {
  checkAll({
      {"a block comment before #define", "/* c */ #define X if (a) b;\nvoid f(void) { X }\n",
       "/* c */#define X if (a)b;\nvoid f(void)\n{\n\tX\n}\n"},
      {"a comment that spans lines, at depth 1", "f()\n{\n/* multi\n   line */ #if 1\nx;\n#endif\n}\n",
       "f()\n{\n\t/* multi\n   line */#if 1\n\tx;\n\t#endif\n}\n"},
      {"a comment before # in a group", "f(a,\n/* c */ #ifdef Q\n b\n#endif\n);\n",
       "f(a,\n/* c */ #ifdef Q\nb\n#endif\n);\n"},
      {"## at the start of a line in a group opens no directive", "f(a,\n## include <a  b>\n%:%: x  y\n);\n",
       "f(a, ## include <a b> %:%: x y );\n"},
      {"C with trigraphs: a directive that ?\?/ continues the line of in a group keeps the line end before it",
       "f(\n?\?/\n#define X\n);\n", "f(\n?\?/\n#define X\n);\n"},
      {"a group that a directive leaves open keeps the directive's line end", "#define X (a,\nb) + 1;\nint y;\n",
       "#define X (a,\nb)+1;\nint y;\n"},
  });
}

// The word kept on the line of else, do or case is a whole token.
TEST(CompileSafety, WordAfterAHeaderIsAWholeToken) {
  checkAll({
      {"an exponent's sign", "if (a) ; else 1e+5;\ndo 0x1p-3; while (0);\n",
       "if (a);\nelse 1e+5;\ndo 0x1p-3;\nwhile (0);\n"},
      {"a . and an exponent", "if (a) ; else .5e-3;\nelse x.1E+5;\n", "if (a);\nelse \n\t.5e-3;\nelse x.1E+5;\n"},
      {"C++: a word that ends in the . of .*", "else b.*p = 1;\nelse 1.*p;\n", "else b.*p=1;\nelse 1.\n\t*p;\n"},
      {"names with $", "else a$b = 1;\nswitch (k) {\ncase tag$1: break;\n}\n",
       "else a$b\n\t=1;\nswitch (k)\n{\n\tcase tag$1:\n\tbreak;\n}\n"},
      {"names with a UCN or UTF-8 letters", "else caf\\u00e9 = 2;\nelse na\xC3\xAFve = 3;\n",
       "else caf\\u00e9\n\t=2;\nelse na\xC3\xAFve\n\t=3;\n"},
  });
}

// The blank between two tokens stays wherever removing it would join them.
TEST(CompileSafety, BlanksThatKeepTokensApart) {
  checkAll({
      {"C++: a member after a user-defined literal", "int a = 12_m .v;\n", "int a=12_m .v;\n"},
      {"dots and numbers in macro bodies", "#define V 1 . 2\n#define X5 x . 5\n#define D . . .\n",
       "#define V 1 . 2\n#define X5 x. 5\n#define D . . .\n"},
      {"C++: .* and ->* from two tokens", "#define MD a . *p\n#define MA a -> *p\n", "#define MD a. *p\n#define MA a-> *p\n"},
      {"C++: <=> from two tokens", "#define SP a <= > b\n", "#define SP a<= >b\n"},
      {"%: %: is no ##", "#define HH %: %:\n", "#define HH %: %:\n"},
      {"C with trigraphs: ?\?/ and a name is no universal character", "?\?/ u0e99;\n", "?\?/ u0e99;\n"},
      {"C with trigraphs: ?\?' and = is no ^=", "?\?'?\?' =\n", "?\?'?\?' =\n"},
      {"C++: a name after a literal that only some readings read is no suffix", "?\?'?\?' b\n", "?\?'?\?' b\n"},
      {"C with trigraphs: a stretch that ends in a name or number keeps apart a UCN, a literal, a word after it",
       "=t?\?/\nu \\u00e9;\n=t?\?/\nL 'a';\n=t?\?/\n1. e;\n", "=t?\?/\nu \\u00e9;\n=t?\?/\nL 'a';\n=t?\?/\n1. e;\n"},
  });
}

// C99 wants white space after the name of an object-like macro, whatever
// follows it; without it some bodies even make another macro.
TEST(CompileSafety, BlankAfterAnObjectLikeMacrosName) {
  checkAll({
      {"an operator", "#define NEG - 1\n", "#define NEG -1\n"},
      {"a closing parenthesis", "#define CLOSE )\n", "#define CLOSE )\n"},
      {"a comment, then the body", "#define Q /* c */ -2\n", "#define Q -2/* c */\n"},
      {"a brace under style 3", "f()\n{\n#define B {\n}\n", "f()\n\t{\n\t#define B {\n\t}\n", kStyle3},
      {"a name that a continuation splits", "#defin\\\ne X/**/(a) b\n", "#defin\\\ne X (a)b/**/\n"},
  });
}

// A blank after a function-like macro's name makes it object-like, and a
// macro's name is a name whatever it spells: a keyword too.
TEST(CompileSafety, NoBlankAfterAFunctionLikeMacrosName) {
  checkAll({
      {"a keyword with a parenthesis after it", "#define for(x) x\n#define if(a) a\n", "#define for(x)x\n#define if(a)a\n"},
      {"a keyword cut off by the end of input", "#define for(", "#define for("},
  });
}

// A comment written where the output stands must not join a "/" before it.
TEST(CompileSafety, CommentsAfterASlash) {
  const FormatterOptions column3 = with([](FormatterOptions& o) { o.commentColumn = 3; });
  checkAll({
      {"a block comment after a division", "x = a / /* c */\nb;\n", "x=a/ /* c */\nb;\n"},
      {"a // comment that reaches its column right after a division", "x = a / // c\nb;\n", "x=a/ // c \nb;\n",
       column3},
      {"a // comment right after ?\?: ?\?/ would be a backslash", "x = a?\? // c\nb;\n", "x=a?\? // c \nb;\n",
       column3},
      {"a block comment right after ?\?", "x = a?\? /* c */\nb;\n", "x=a?\? /* c */\nb;\n"},
      {"on a directive line a comment after a continuation stays on that line",
       "#define A \\\n/* c */ \"x", "#define A \\\n /* c */\"x"},
  });
}

// C++ reads a name right after a literal as its suffix: one token.
TEST(CompileSafety, LiteralSuffixes) {
  checkAll({
      {"C++: a suffix that spells a keyword", "if (a) ; else'x'if (c) d;\n", "if (a);\nelse 'x'if\n\t(c)d;\n"},
      {"a digit separator stands before a digit, a Latin letter or _ only", "f(0'$'\n  b, 0'_'\n  c);\n",
       "f(0'$' b, 0'_'\nc);\n"},
  });
}

// A "#" (or "%:") with a token before it on its line opens no directive; a
// line break before it, also one before a continuation that leads to it,
// would make it open one.
TEST(CompileSafety, AHashThatOpensNoDirectiveStartsNoLine) {
  checkAll({
      {"after ;", "a; # b; c;\n", "a;#b;\nc;\n"},
      {"after a header", "if (a) # x;\nwhile (x) %: y;\n", "if (a)#x;\nwhile (x)%:y;\n"},
      {"after else", "if (a) ; else # z;\n", "if (a);\nelse #z;\n"},
      {"after { and }", "f()\n{ # x; } # y\n", "f()\n{#x;\n}#y\n"},
      {"after a header and a continuation", "if (a) \\\n# x;\n", "if (a) \\\n#x;\n"},
      {"after ; and a continuation", "x; \\\n  # y;\n", "x; \\\n#y;\n"},
      {"a continuation first on its line leads to a directive", "f()\n{\n}\n\\\n#define X 1\n",
       "f()\n{\n}\n\\\n#define X 1\n"},
      {"in a group skipped under a name", "#ifdef DOCS\nNote: use x; #endif to close\n#endif\nint y;\n",
       "#ifdef DOCS\nNote:\nuse x;#endif to close\n#endif\nint y;\n"},
  });
}

// A line end right after a backslash makes a continuation of it; the blanks
// between a backslash and its line end stay as they are (gcc and clang read
// a continuation there, the language a stray backslash: both readings stay).
TEST(CompileSafety, BackslashesBeforeLineEnds) {
  checkAll({
      {"no line break after a stray backslash", "int f() { return 0; \\ }\n",
       "int f()\n{\n\treturn 0;\n\t\\}\n"},
      {"blanks before the line end of a directive", "#define X 1 \\ \n + 2\nint z = X;\n",
       "#define X 1 \\ \n + 2\nint z=X;\n"},
      {"no comment goes between the blank and the line end", "#define X 1 /* c */ \\ \nint z;\n",
       "#define X 1 \\ \nint z;\n/* c */\n"},
      // gcc reads "a b" there, the language a stray backslash: the blank stays.
      {"blanks before the line end in a group", "f(a \\ \n b);\n", "f(a \\ \n b);\n"},
      {"blanks before the line end between statements", "x = 1; \\ \n  y = 2;\n", "x=1;\n\\ \n  y=2;\n"},
      {"a continuation after the backslash of an escape", "int f(void)\n{\n\tenum { NL = '\\\\\nn' };\n\treturn NL;\n}\n",
       "int f(void)\n{\n\tenum\n\t{\n\t\tNL='\\\\\nn'\n\t};\n\treturn NL;\n}\n"},
      {"... which then escapes a quote", "int f(void)\n{\n\ts = \"a\\\\\n\\\" b\";\n}\n",
       "int f(void)\n{\n\ts=\"a\\\\\n\\\" b\";\n}\n"},
      // The layout breaks the line after the header: a blank kept after the
      // backslash would make a continuation of that line end for gcc.
      {"a group that the end of input cuts off after a backslash and a blank", "if(\\ ", "if (\\"},
      {"... after ?\?/ and blanks", "while (x,?\?/  ", "while (x,?\?/"},
  });
}

// A group that closes on a directive line leaves the rest of that line in
// the directive: no line break may take it out.
TEST(CompileSafety, AGroupThatClosesOnADirectiveLine) {
  checkAll({
      {"the body of a header", "if (a\n#define Z 1) b;\nint y;\n", "if (a\n#define Z 1)b;\nint y;\n"},
      {"... where readings part: C17 reads 0'f' as two tokens and a comment after them, C++14 a number and a cut-off "
       "literal, and a directive opens in both",
       "(0'f'/*\n)\n#e/*/\n#*/{", "(0'f'/*\n)\n#e/*/\n#*/{"},
  });
}

// A raw string's delimiter may hold a quote; where no "(" comes, the quote
// begins an ordinary literal, which may end inside what looked like a
// delimiter. C reads a raw string after a literal's C++ suffix.
TEST(CompileSafety, RawStrings) {
  checkAll({
      {"C++: a quote in the delimiter", "const char *s = R\"\"(a   b)\"\";\nint n = f(R\"\"(x   // y)\"\");\n",
       "const char*s=R\"\"(a   b)\"\";\nint n=f(R\"\"(x   // y)\"\");\n"},
      {"no raw string: a literal ends at the quote", "x = R\"a\" x \" + y;\n", "x=R\"a\" x \" + y;\n"},
      {"no raw string: the rest of its line stays, or a blank taken out would open one",
       "x = R\"\" (a);  y  = 1;\ny = R\"a\"  + (b);\nz = ''R\"\"= (c);\nint  w;\n",
       "x=R\"\" (a);  y  = 1;\ny=R\"a\"  + (b);\nz=''R\"\"= (c);\nint w;\n"},
      {"a raw string after a continuation in brackets", "f(\\\nR\"\"(a   b)\"\",  c);\n",
       "f(\\\nR\"\"(a   b)\"\", c);\n"},
      {"no raw string: a delimiter of other characters", "x = R\"$(a\" + R\"(b)$\";\nint  y;\n",
       "x=R\"$(a\"+R\"(b)$\";\nint  y;\n"},
      {"C: a raw string after a literal", "x = ''R\"(a\n  b)\";\n", "x=''R\"(a\n  b)\";\n"},
      {"a raw string after a member's dot", "x = a.R\"(\n  b)\" + f(a.R\"(\n  c)\");\n",
       "x=a.R\"(\n  b)\"+f(a.R\"(\n  c)\");\n"},
      {"in a directive line it ends at the line end", "#define X R\"x(\n)x\" a   b;\nint y;\n",
       "#define X R\"x(\n)x\" a   b;\nint y;\n"},
      {"... also in a group", "f(a,\n#define Y (R\"(\n)\" c   d)\n);\n", "f(a,\n#define Y (R\"(\n)\" c   d)\n);\n"},
      {"... but not after a group that took the directive's line end", "#define X (a,\nb) R\"(x\n  y)\";\nint z;\n",
       "#define X (a,\nb)R\"(x\n  y)\";\nint z;\n"},
  });
}

// A "<" after #include with no ">" on its line is a "<" to a compiler, and the
// rest of the line is read as tokens: a block comment that it opens goes on
// past the line end.
TEST(CompileSafety, AHeaderNameWithoutItsClose) {
  checkAll({
      {"a comment opened in it", "# /* c */ include <a/*b\n*/ c\nint x;\n", "#include<a/*b\n*/ c\n/* c */\nint x;\n"},
  });
}

// Where the end of input cuts off a literal, raw string, header name or
// comment, whatever came after it would become part of it: the comments
// waiting go before it, and nothing comes after it. (Such text compiles
// nowhere, but it must not turn into other text.)
TEST(CompileSafety, TextCutOffByTheEndOfInput) {
  checkAll({
      {"a literal in a group", "/**/f(\"", "f/**/(\""},
      {"a // comment in a group", "/* a\nb */ f(x, // c", "f/* a\nb */(x, // c"},
      {"a literal that ends in a backslash", "/* c */ x = \"ab\\", "x=/* c */\"ab\\"},
      {"a literal after its prefix", "/**/u'", "/**/u'"},
      {"a raw string", "/* c */ R\"(\n", "/* c */R\"(\n"},
      {"a raw string after a header", "if (R\"(", "if (R\"("},
      {"C: a raw string after a literal", "''R\"(\n ", "''R\"(\n "},
      {"a header name without its close", "#include_next </*\n/*/", "#include_next</*\n/*/"},
      {"on a directive line, after a // comment that waits", "{//\n#(//", "\n{\n\t#(//\n" + sp(44) + "// "},
      {"... a block comment in a group there is closed: the waiting comment holds a */", "{//*/>\n%:(/*",
       "\n{\n\t%:(/**/" + sp(29) + "//*/> "},
      {"... but not one whose /* a continuation splits: some reading may read no comment there", "f(a /\\\n* x",
       "f(a /\\\n* x"},
  });
}

// A "//" comment waiting when a style-3 "{" comes is written on the line
// before the brace's, never before the brace on its line.
TEST(CompileSafety, ALineCommentBeforeABrace) {
  const FormatterOptions style3Spaces = with([](FormatterOptions& o) {
    o.braceStyle = 3;
    o.indentSpaces = 2;
  });
  checkAll({
      {"after a {", "int f() { // c\n{ x; }\n}\n", "int f()\n\t{\n" + sp(44) + "// c \n\t\t{\n\t\tx;\n\t\t}\n\t}\n", kStyle3},
      {"two levels deep, indented with spaces", "int f() {\nif (a) { // c\n{ x; }\n}\n}\n",
       "int f()\n  {\n  if (a)\n    {\n" + sp(44) + "// c \n      {\n      x;\n      }\n    }\n  }\n", style3Spaces},
  });
}

// Corners that the layout already kept before it read the ones above as a
// compiler does; they stay kept.
TEST(CompileSafety, WhatWasKeptBefore) {
  checkAll({
      {"C++: <:: before a name is < and ::", "std::vector<::std::string> v;\n", "std::vector<::std::string>v;\n"},
      {"a word of code page 866 letters", "int \x8F\xE0 = \xA8;\n", "int \x8F\xE0=\xA8;\n"},
      {"a continued directive name", "#def\\\nine X 1\n#\\\ndefine Y 2\n", "#def\\\nine X 1\n#\\\ndefine Y 2\n"},
      {"code before a comment and #: no directive", "a; /* c */ # b; c;\n", "a;#b;/* c */\nc;\n"},
      {"no blank after a macro's name in the source, none added", "#define N-1\n", "#define N-1\n"},
      {"the closing quote of a literal is no digit separator", "f('r'0'f'\nx);\n", "f('r'0'f'\nx);\n"},
  });
}

}  // namespace
}  // namespace kivra
