// The token reader that the token check trusts: each row is a corner where a
// compiler reads the text differently from how it looks.
#include "fuzz/pp_tokens.h"

#include <gtest/gtest.h>

#include <string>

namespace kivra::fuzz {
namespace {

using namespace std::string_literals;

// One source text and the tokens expected from it, in describePpTokens' notation. Plain words,
// numbers and operators carry no mark, so a space shows where one token stops.
struct ReadCase {
  const char* name;
  // A std::string, so that a row can hold a NUL byte: the stray bytes row uses the s suffix, since
  // a plain literal would be cut at the NUL.
  std::string source;
  std::string c;                // the tokens read as C
  // Null means C++ must give the same tokens as C; an empty string would instead expect no tokens
  // at all.
  const char* cxx = nullptr;    // read as C++, where that differs
};

std::string read(const std::string& source, Dialect dialect) {
  auto tokens = readPpTokens(source, dialect);
  return describePpTokens(tokens, 0, tokens.size());
}

// Both readings are checked with EXPECT, so a failure in C still lets the C++ check and the later
// rows run.
void expectReadings(const ReadCase& row) {
  SCOPED_TRACE(row.name);
  EXPECT_EQ(read(row.source, Dialect::kC), row.c) << "read as C";
  EXPECT_EQ(read(row.source, Dialect::kCxx), row.cxx != nullptr ? row.cxx : row.c) << "read as C++";
}

// The rows pin the order of the early steps: CRs go first, then splices, then comments, so a CR or
// a splice between / and * still leaves a comment opener. Of two backslashes before two newlines,
// the second backslash goes with the first newline; the one left over stays a token although a
// newline now follows it.
TEST(ReadPpTokens, ReadsDosTextSplicesAndComments) {
  // The blank after \x1A is needed, because a hex escape takes every hex digit that follows and
  // would swallow the c. Writing ?\? keeps a compiler that replaces trigraphs from changing the
  // row itself.
  const ReadCase cases[] = {
      {"CR dropped, nothing after Ctrl-Z", "a\r\nb\x1A c", "a b"},
      {"a CR between / and * still opens a comment", "a /\r* c */ b", "a b"},
      {"a splice inside a word", "fo\\\no bar", "foo bar"},
      {"a splice inside an operator", "a +\\\n= 1;", "a += 1 ;"},
      {"a splice inside a comment opener", "a /\\\n* c */ b", "a b"},
      {"a splice inside a comment closer", "/* x *\\\n/ int b;", "int b ;"},
      {"a splice continues a // comment", "int x; // end \\\nstill comment\nint y;", "int x ; int y ;"},
      {"a blank after the backslash is no splice", "// end \\ \nint y;", "int y ;"},
      {"splices are removed in one pass", "a\\\\\n\nb", "a \\ b"},
      {"a comment separates tokens", "a/**/b", "a b"},
      {"/*/ closes no comment", "/*/ x */y", "y"},
      {"a comment cut off by the end of input", "a /* b", "a"},
      {"form feed and vertical tab are white space", "a\f\vb", "a b"},
      {"stray bytes", "a @ ` \\ \0b"s, "a @ ` \\ \\x00 b"},
      {"trigraphs are three characters", "?\?=define X\n\"?\?/\"\na ?\?/\nb", "? ? = define X \"?\?/\" a ? ? / b"},
  };
  for (const ReadCase& row : cases) expectReadings(row);
}

// What follows a macro name is judged with splices gone but comments counted as white space: G, a
// splice and (x) make a function-like macro, while F, a comment and (x) make an object-like one.
TEST(ReadPpTokens, FindsDirectiveLinesAndWhatTheirNamesAsk) {
  const ReadCase cases[] = {
      {"an object-like macro", "#define X 1\nX", "[[# define X:obj 1 ]] X"},
      {"a function-like macro", "#define F(x) x", "[[# define F:fn ( x ) x ]]"},
      {"a body glued to the name", "#define NEG-1\n#define CLOSE)", "[[# define NEG:glued - 1 ]] [[# define CLOSE:glued ) ]]"},
      {"a comment after the name is white space", "#define F/**/(x) x", "[[# define F:obj ( x ) x ]]"},
      {"a splice before the parenthesis", "#define G\\\n(x) x", "[[# define G:fn ( x ) x ]]"},
      {"a comment before # hides nothing", "/* c */ #define X if (a) b;\n", "[[# define X:obj if ( a ) b ; ]]"},
      {"a comment between # and the name", "# /* c */ define X", "[[# define X:obj ]]"},
      {"# after a token is no directive", "x; # define X", "x ; # define X"},
      {"a multi-line comment does not end a directive", "#define A 1 /* c\n */ + 2\nA", "[[# define A:obj 1 + 2 ]] A"},
      {"a line that starts in a comment", "/* a\n b */ #define Q 3", "[[# define Q:obj 3 ]]"},
      {"the end of input ends a directive", "#define X", "[[# define X:obj ]]"},
      {"the null directive", "#\n#", "[[# ]] [[# ]]"},
      {"a directive spelled with digraphs", "%:define CAT(a,b) a %:%: b\n", "[[%: define CAT:fn ( a , b ) a %:%: b ]]"},
      {"## opens no directive", "## x", "## x"},
      {"a header name holds // and /*", "#include <sys//types.h>\n#include_next <a/*b>\nint x;",
       "[[# include <sys//types.h>:header ]] [[# include_next <a/*b>:header ]] int x ;"},
      {"a quoted header name escapes nothing", "#import \"a\\\"b.h\"", "[[# import \"a\\\":header b . h \":cut ]]"},
      {"< without > on its line", "#include <a.h\n>", "[[# include < a . h ]] >"},
      {"__has_include in #if and #elif", "#if __has_include(<a//b>)\n#elif __has_include_next /* c */ <c//d>",
       "[[# if __has_include ( <a//b>:header ) ]] [[# elif __has_include_next <c//d>:header ]]"},
      {"__has_include in a macro body is not evaluated there", "#define H __has_include(<s//t.h>)",
       "[[# define H:obj __has_include ( < s ]]"},
      {"__has_include outside directives is read as gcc reads it", "int q = __has_include(<a//b>) + x;\n"
       "__has_include\n<c//d>", "int q = __has_include ( <a//b>:header ) + x ; __has_include <c//d>:header"},
      {"an apostrophe in #error ends at the line end", "#error don't define X\nint c = 'a   b';",
       "[[# error don 't define X:cut ]] int c = 'a   b' ;"},
      {"text in #if 0 is read like any other", "#if 0\nThis isn't code; int x; #endif\n#endif",
       "[[# if 0 ]] This isn 't code; int x; #endif:cut [[# endif ]]"},
      {"a header name in a skipped group", "#if 0\n#include <a/*b>\n#endif\n*/",
       "[[# if 0 ]] [[# include <a/*b>:header ]] [[# endif ]] * /"},
  };
  for (const ReadCase& row : cases) expectReadings(row);
}

TEST(ReadPpTokens, ReadsWordsNumbersAndPunctuators) {
  // In C++ the reading of <:: depends on the next character: a<::b gives < and ::, but a following
  // : or > keeps <: whole, as in x<:::y and z<::>. A sign joins a number only right after an
  // exponent letter, so 0xe+1 is one token and 0x1b-3 is three.
  const ReadCase cases[] = {
      {"universal character names in words", "int \\u00e9 = 1; a\\u00e9b \\U0001F600x",
       "int \\u00e9 = 1 ; a\\u00e9b \\U0001F600x"},
      {"an incomplete universal character name", "\\u00e x", "\\ u00e x"},
      {"UTF-8 letters in words", "int \xC3\xA9t\xC3\xA9 = 3;", "int \\xC3\\xA9t\\xC3\\xA9 = 3 ;"},
      {"$ in words", "a$b $c tag$1", "a$b $c tag$1"},
      {"pp-numbers run on over signs after e and p, and dots", "1e+5 0x1p-3 1.2.3 .5e-x 0xe+1 1..2",
       "1e+5 0x1p-3 1.2.3 .5e-x 0xe+1 1..2"},
      {"a sign after other letters ends a number", "1f+2 0x1b-3", "1f + 2 0x1b - 3"},
      {"a number takes letters, UCNs and $ but not a dot's neighbour", "12_m .v x.5 1\\u00e9$",
       "12_m . v x .5 1\\u00e9$"},
      {"dots", "...5 ..5 . . .", "... 5 . .5 . . ."},
      {"digit separators", "1'000 0x1'F 0b1'0'1 07'7 1'e+1", "1'000 0x1'F 0b1'0'1 07'7 1'e+1"},
      {"a separator needs a digit or letter after it", "1'+2'", "1 '+2'", "1 '+2'"},
      {"... a digit, a Latin letter or _: no $, UCN or byte above 0x7F", "1'$' 2'\\u00e9' 3'_ 4'\xE9'",
       "1 '$' 2 '\\u00e9' 3'_ 4 '\\xE9'"},
      {"digraphs", "int a<:3:>; <% %>", "int a <: 3 :> ; <% %>"},
      {"<:: in C and C++", "a<::b x<:::y z<::>", "a <: : b x <: :: y z <: :>", "a < :: b x <: :: y z <: :>"},
      {"operators of C++ only", "a.*p a->*p a<=>b a::b", "a . * p a -> * p a <= > b a :: b",
       "a .* p a ->* p a <=> b a :: b"},
      {"longest match", "a+++++b c<<=d e->f", "a ++ ++ + b c <<= d e -> f"},
  };
  for (const ReadCase& row : cases) expectReadings(row);
}

// Raw strings need the text as it was before splices were removed, while the code around them
// needs it after. With delimiter x, a ) followed by a splice and x" would close the string if the
// splice were dropped first; here the string runs on to the unbroken )x".
TEST(ReadPpTokens, ReadsLiteralsWithPrefixesSuffixesAndRawStrings) {
  // A kept splice is expected as a backslash followed by \x0A, the newline's escaped form. Inside
  // a directive a bare newline cuts a raw string, and the next line is read afresh as b, ) and a
  // cut literal.
  const ReadCase cases[] = {
      {"prefixes", "L'a' u'b' U\"c\" u8\"d\" u8'e' L 'f'", "L'a' u'b' U\"c\" u8\"d\" u8'e' L 'f'"},
      {"suffixes in C++ only", "\"a\"_x 'b'_y \"c\"\\u00e9", "\"a\" _x 'b' _y \"c\" \\u00e9",
       "\"a\"_x 'b'_y \"c\"\\u00e9"},
      {"escaped quotes", "'\\'' \"a\\\"b\" '\\\\'", "'\\'' \"a\\\"b\" '\\\\'"},
      {"a literal ends at its line end", "\"abc\nx' y", "\"abc:cut x ' y:cut"},
      {"a splice continues a literal", "\"ab\\\ncd\"", "\"abcd\""},
      {"a literal cut off by the end of input", "\"abc\\", "\"abc\\:cut"},
      {"a raw string holds */ and \"", "R\"x(a)\" */ \")x\" b", "R\"x(a)\" */ \")x\" b"},
      {"raw prefixes", "LR\"(a)\" u8R\"(b)\" uR\"(c)\"_s", "LR\"(a)\" u8R\"(b)\" uR\"(c)\" _s",
       "LR\"(a)\" u8R\"(b)\" uR\"(c)\"_s"},
      {"a raw string keeps its splices", "R\"(a\\\nb)\"", "R\"(a\\\\x0Ab)\""},
      {"splices before and inside raw strings", "a\\\nb R\"(x\\\ny)\" c\\\nd R\"(z)\" e",
       "ab R\"(x\\\\x0Ay)\" cd R\"(z)\" e"},
      {"a raw string closed only without the splice is not closed there", "R\"x(a)\\\nx\" b)x\" c",
       "R\"x(a)\\\\x0Ax\" b)x\" c"},
      {"a bad delimiter makes no raw string", "R\"a b(x)a b\"", "R \"a b(x)a b\""},
      {"a raw string cut off by the end of input", "R\"(a\nb", "R\"(a\\x0Ab:cut"},
      {"a raw string in a directive ends at the line end", "#define Y R\"(a\nb)\"\n",
       "[[# define Y:obj R\"(a:cut ]] b ) \":cut"},
      {"a raw string in a directive across a splice", "#define X R\"(a\\\nb)\" c\nX",
       "[[# define X:obj R\"(a\\\\x0Ab)\" c ]] X"},
  };
  for (const ReadCase& row : cases) expectReadings(row);
}

}  // namespace
}  // namespace kivra::fuzz
