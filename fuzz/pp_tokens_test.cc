// The token reader that the token check trusts: each row is a corner where a
// compiler reads the text differently from how it looks.
#include "fuzz/pp_tokens.h"

#include <gtest/gtest.h>

#include <string>

namespace kivra::fuzz {
namespace {

using namespace std::string_literals;

struct ReadCase {
  const char* name;
  std::string source;
  std::string c;              // the tokens read as C
  const char* cxx = nullptr;  // read as C++, where that differs
};

std::string read(const std::string& source, const Reading& reading) {
  PpSource text(source);
  auto tokens = readPpTokens(text, reading);
  return describePpTokens(tokens, 0, tokens.size());
}

// The default readings, gcc's and clang's of C23 and C++20.
void expectReadings(const ReadCase& row) {
  SCOPED_TRACE(row.name);
  EXPECT_EQ(read(row.source, {.dialect = Dialect::kC}), row.c) << "read as C";
  EXPECT_EQ(read(row.source, {.dialect = Dialect::kCxx}), row.cxx != nullptr ? row.cxx : row.c) << "read as C++";
}

// A source read with one choice of the reading taken and not taken, in C and
// in C++ alike unless the row says otherwise.
struct ChoiceCase {
  const char* name;
  std::string source;
  std::string taken;
  std::string notTaken;
  const char* cxxTaken = nullptr;     // in C++, where that differs
  const char* cxxNotTaken = nullptr;  // ... and here
};

void expectChoice(const ChoiceCase& row, bool Reading::*choice, bool byDefault) {
  SCOPED_TRACE(row.name);
  for (Dialect dialect : {Dialect::kC, Dialect::kCxx}) {
    Reading taken{.dialect = dialect};
    taken.*choice = true;
    Reading notTaken = taken;
    notTaken.*choice = false;
    const bool cxx = dialect == Dialect::kCxx;
    EXPECT_EQ(read(row.source, taken), cxx && row.cxxTaken != nullptr ? row.cxxTaken : row.taken)
        << describeReading(taken);
    EXPECT_EQ(read(row.source, notTaken), cxx && row.cxxNotTaken != nullptr ? row.cxxNotTaken : row.notTaken)
        << describeReading(notTaken);
    EXPECT_EQ(read(row.source, {.dialect = dialect}), read(row.source, byDefault ? taken : notTaken)) << "default";
  }
}

TEST(ReadPpTokens, ReadsDosTextSplicesAndComments) {
  const ReadCase cases[] = {
      {"CR dropped, nothing after Ctrl-Z", "a\r\nb\x1A c", "a b"},
      {"a CR between / and * still opens a comment", "a /\r* c */ b", "a b"},
      {"a splice inside a word", "fo\\\no bar", "foo bar"},
      {"a splice inside an operator", "a +\\\n= 1;", "a += 1 ;"},
      {"a splice inside a comment opener", "a /\\\n* c */ b", "a b"},
      {"a splice inside a comment closer", "/* x *\\\n/ int b;", "int b ;"},
      {"a splice continues a // comment", "int x; // end \\\nstill comment\nint y;", "int x ; int y ;"},
      {"splices are removed in one pass", "a\\\\\n\nb", "a \\ b"},
      {"a comment separates tokens", "a/**/b", "a b"},
      {"/*/ closes no comment", "/*/ x */y", "y"},
      {"a comment cut off by the end of input", "a /* b", "a"},
      {"form feed and vertical tab are white space", "a\f\vb", "a b"},
      {"stray bytes", "a @ ` \\ \0b"s, "a @ ` \\ \\x00 b"},
  };
  for (const ReadCase& row : cases) expectReadings(row);
}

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
      {"a quoted header name escapes nothing (in C++ it takes a suffix)", "#import \"a\\\"b.h\"",
       "[[# import \"a\\\":header b . h \":cut ]]", "[[# import \"a\\\"b . h \":cut ]]"},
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

TEST(ReadPpTokens, ReadsLiteralsWithPrefixesSuffixesAndRawStrings) {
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

namespace kivra::fuzz {
namespace {

TEST(ReadPpTokens, ReadsBackslashBlanksAndALineEndAsCompilersOrAsTheLanguage) {
  const ChoiceCase cases[] = {
      {"a // comment goes on past one", "struct S { // c \\ \nchar pad[9];\n};", "struct S { } ;",
       "struct S { char pad [ 9 ] ; } ;"},
      {"blanks of every kind", "a \\ \t\v\f\nb", "a b", "a \\ b"},
      {"a word joined across one", "ab\\ \ncd", "abcd", "ab \\ cd"},
      {"a comment opener split by one", "a /\\\t\n/ c\nx", "a x", "a / \\ / c x"},
      {"a comment closer split by one", "/* c *\\ \n/ int b;", "int b ;", ""},
      {"a character literal goes on", "'a\\ \nb'", "'ab'", "'a\\ :cut b ':cut"},
      {"a directive goes on", "#define X a \\ \n b; c;", "[[# define X:obj a b ; c ; ]]",
       "[[# define X:obj a \\ ]] b ; c ;"},
      {"the line after one may open a directive", "f(1,\n\\\t\n#if 0\n#endif\n)", "f ( 1 , [[# if 0 ]] [[# endif ]] )",
       "f ( 1 , \\ [[# if 0 ]] [[# endif ]] )"},
      {"no line end after the blanks", "a\\ b\\ ", "a \\ b \\", "a \\ b \\"},
      {"a backslash left by a continuation is not looked at again", "a\\\\\n \nb", "a \\ b", "a \\ b"},
  };
  for (const ChoiceCase& row : cases) expectChoice(row, &Reading::blankSplices, true);
}

TEST(ReadPpTokens, ReplacesTrigraphsFirstInTheIsoModes) {
  const ChoiceCase cases[] = {
      {"eight of them stand for punctuators", "x ?\?= ?\?( ?\?) ?\?< ?\?! ?\?> ?\?- ?\?/ y", "x # [ ] { | } ~ \\ y",
       "x ? ? = ? ? ( ? ? ) ? ? < ? ? ! ? ? > ? ? - ? ? / y"},
      {"?\?= opens a directive", "?\?=define X 1\nX", "[[# define X:obj 1 ]] X", "? ? = define X 1 X"},
      {"?\?= in the middle of a line opens none", "x; ?\?=endif", "x ; # endif", "x ; ? ? = endif"},
      {"?\?/ and a line end is a continuation", "a ?\?/\nb c?\?/\nd", "a b cd", "a ? ? / b c ? ? / d"},
      {"... after a // comment too", "x; // c ?\?/\nint y;", "x ;", "x ; int y ;"},
      {"?\?/ before a quote escapes it", "\"x?\?/\" // y\";", "\"x\\\" // y\" ;", "\"x?\?/\""},
      {"?\?' is ^ and opens no literal", "a ?\?'= b; c = '(';", "a ^= b ; c = '(' ;", "a ? ? '= b; c = ' ( ';:cut"},
      {"the leftmost one counts", "?\?\?=x ?\?\?/\ny", "? # x ? y", "? ? ? = x ? ? ? / y"},
      {"a raw string undoes them", "R\"(?\?=?\?/\n)\" ?\?=", "R\"(?\?=?\?/\\x0A)\" #", "R\"(?\?=?\?/\\x0A)\" ? ? ="},
      {"a raw string's delimiter is read as written", "R\"?\?=(a)#\" b)?\?=\" c", "R\"?\?=(a)#\" b)?\?=\" c",
       "R\"?\?=(a)#\" b)?\?=\" c"},
      {"a raw string in a directive goes on past ?\?/ and a line end", "#define X R\"(a?\?/\nb)\" c\nX",
       "[[# define X:obj R\"(a?\?/\\x0Ab)\" c ]] X", "[[# define X:obj R\"(a?\?/:cut ]] b ) \" c:cut X"},
      {"?\?/ and blanks before a line end", "a ?\?/ \nb", "a b", "a ? ? / b"},
  };
  for (const ChoiceCase& row : cases) expectChoice(row, &Reading::trigraphs, false);
  // Without blank splices, "??/" and blanks before a line end leave a stray backslash.
  EXPECT_EQ(read("a ?\?/ \nb", {.blankSplices = false, .trigraphs = true}), "a \\ b");
}

TEST(ReadPpTokens, TakesAQuoteAfterADigitIntoTheNumberWhereSeparatorsAre) {
  const ChoiceCase cases[] = {
      {"a number and a character literal", "1'a'", "1'a ':cut", "1 'a'"},
      {"a // comment that only one reading sees", "DROP(1'a' // it's\n)", "DROP ( 1'a ' // it' s )", "DROP ( 1 'a' )",
       "DROP ( 1'a ' // it's )"},
      {"separators in every base", "1'000 0x1'F 0b1'0'1", "1'000 0x1'F 0b1'0'1", "1 '000 0x1' F 0b1 '0' 1", nullptr,
       "1 '000 0x1'F 0b1 '0' 1"},
      {"after a splice", "1\\\n'a'", "1'a ':cut", "1 'a'"},
      {"no quote that a number could take", "x'a' 1'+' 'a'", "x 'a' 1 '+' 'a'", "x 'a' 1 '+' 'a'"},
  };
  for (const ChoiceCase& row : cases) expectChoice(row, &Reading::digitSeparators, true);
}

// gcc -std=c++20 -fmodules-ts, tried with gcc 12: "import", "module" and
// "export" defined as object-like macros, so that a line read as a directive
// draws an error and any other line shows the macros expanded.
TEST(ReadPpTokens, OpensModuleLinesInCxxAsGccDoes) {
  struct ModuleCase {
    const char* name;
    std::string source;
    std::string withModules;  // read as C++ with module directives
    std::string without;      // without them, and as C with or without
  };
  const ModuleCase cases[] = {
      {"import and a name", "x;\nimport x{2};\nint y;", "x ; [[ import x { 2 } ; ]] int y ;",
       "x ; import x { 2 } ; int y ;"},
      {"module and ;", "module;", "[[ module ; ]]", "module ;"},
      {"module and a name", "module x.y:p;", "[[ module x . y : p ; ]]", "module x . y : p ;"},
      {"module and :", "module :private;", "[[ module : private ; ]]", "module : private ;"},
      {"import and :", "import :p;", "[[ import : p ; ]]", "import : p ;"},
      {"export before either", "export module m;\nexport import x;", "[[ export module m ; ]] [[ export import x ; ]]",
       "export module m ; export import x ;"},
      {"gcc's own __import", "__import x;", "[[ __import x ; ]]", "__import x ;"},
      {"a header name after import", "import <a//b.h>;", "[[ import <a//b.h>:header ; ]]", "import < a"},
      {"... in quotes, without escapes", "import \"a\\\" // c\";", "[[ import \"a\\\":header ]]",
       "import \"a\\\" // c\" ;"},
      {"... and with a suffix no header name", "import \"a\\\"b.h\";", "import \"a\\\"b . h \";:cut",
       "import \"a\\\"b.h\" ;"},
      {"< without > on its line", "import <a.h\n>", "[[ import < a . h ]] >", "import < a . h >"},
      {"a comment, a continuation and a comment's line end are no line end",
       "/* c */ import /* c\n */ x;\nimp\\\nort y;", "[[ import x ; ]] [[ import y ; ]]", "import x ; import y ;"},
      {"the line goes on to its end", "import x; int y;\nint z;", "[[ import x ; int y ; ]] int z ;",
       "import x ; int y ; int z ;"},
      {"not after another token", "x; import y;\nx; /*\n*/ module z;", "x ; import y ; x ; module z ;",
       "x ; import y ; x ; module z ;"},
      {"not before another token", "import = 1;\nmodule = 2;\nimport 1;\nmodule \"a\";\nmodule <a>;",
       "import = 1 ; module = 2 ; import 1 ; module \"a\" ; module < a > ;",
       "import = 1 ; module = 2 ; import 1 ; module \"a\" ; module < a > ;"},
      {"not before operators spelled as words", "import and;\nmodule compl;", "import and ; module compl ;",
       "import and ; module compl ;"},
      {"not before a token on the next line", "import\nx;\nexport\nimport y;", "import x ; export [[ import y ; ]]",
       "import x ; export import y ;"},
      {"not before << or <=, which a failed header name leaves", "import <<x;\nimport <=x;",
       "import << x ; import <= x ;", "import << x ; import <= x ;"},
      {"not before a literal with a prefix, a suffix or a raw one",
       "import u8\"a\";\nimport R\"(a)\";\nimport \"a\"_x;", "import u8\"a\" ; import R\"(a)\" ; import \"a\"_x ;",
       "import u8\"a\" ; import R\"(a)\" ; import \"a\"_x ;"},
      {"... which is read without escapes all the same", "import L\"a\\\"b // c\";\nimport 'a\\' // c';",
       "import L\"a\\\"b import 'a\\'", "import L\"a\\\"b // c\" ; import 'a\\' // c' ;"},
      {"not before a literal cut off by its line end", "import \"a\nb", "import \"a:cut b", "import \"a:cut b"},
      {"not after export alone or twice", "export { }\nexport export import x;", "export { } export export import x ;",
       "export { } export export import x ;"},
      {"a skipped group is read like any other", "#if 0\nimport x;\n#endif",
       "[[# if 0 ]] [[ import x ; ]] [[# endif ]]", "[[# if 0 ]] import x ; [[# endif ]]"},
  };
  for (const ModuleCase& row : cases) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(read(row.source, {.dialect = Dialect::kCxx, .moduleDirectives = true}), row.withModules);
    EXPECT_EQ(read(row.source, {.dialect = Dialect::kCxx}), row.without);
  }
  // C has no modules; the suffix of "a"_x aside, it reads the lines as C++
  // does without them.
  EXPECT_EQ(read("import x;\nmodule;", {.dialect = Dialect::kC, .moduleDirectives = true}), "import x ; module ;");
}

TEST(ReadPpTokens, ReadsHeaderNamesAsGccDoes) {
  const ReadCase cases[] = {
      {"a suffix after a header name in C++", "#include <a>_x\n#include \"b\"_y",
       "[[# include <a>:header _x ]] [[# include \"b\":header _y ]]",
       "[[# include <a>_x:header ]] [[# include \"b\"_y ]]"},
      {"< without > on its line starts any punctuator", "#include <<a\n#include <=b\n#include <%c",
       "[[# include << a ]] [[# include <= b ]] [[# include <% c ]]"},
  };
  for (const ReadCase& row : cases) expectReadings(row);
}

TEST(ReadPpTokens, SaysWhichChoicesATextGivesOccasionTo) {
  struct OccasionCase {
    const char* name;
    std::string source;
    std::string choices;  // the choices met, read as C++ with the defaults
  };
  auto met = [](const std::string& source) {
    ReadingChoices choices;
    PpSource text(source);
    readPpTokens(text, {.dialect = Dialect::kCxx}, &choices);
    std::string shown;
    if (choices.blankSplices) shown += " blankSplices";
    if (choices.trigraphs) shown += " trigraphs";
    if (choices.digitSeparators) shown += " digitSeparators";
    if (choices.moduleDirectives) shown += " moduleDirectives";
    return shown;
  };
  const OccasionCase cases[] = {
      {"none", "int a = b ? c : d; // x?\n#define Q(x) x'a'", ""},
      {"a plain continuation", "a \\\nb", ""},
      {"blanks before a line end", "a \\ \nb", " blankSplices"},
      {"?\?/ and blanks, with trigraphs or not", "a ?\?/ \nb", " blankSplices trigraphs"},
      {"a trigraph", "a ?\?- b", " trigraphs"},
      {"a quote a number could take", "1'a'", " digitSeparators"},
      {"... but not in a literal or a comment", "\"1'a'\" /* 1'a' */", ""},
      {"a word that may open a module line", "export {}", " moduleDirectives"},
      {"... but not after another token", "x; import y;", ""},
  };
  for (const OccasionCase& row : cases) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(met(row.source), row.choices);
  }
  // C has no module lines to open.
  ReadingChoices choices;
  PpSource text("import x;");
  readPpTokens(text, {.dialect = Dialect::kC}, &choices);
  EXPECT_FALSE(choices.moduleDirectives);
}

// A source keeps what it has translated for the next reading that shares the
// choices of trigraphs and blank splices, and only for that one.
TEST(ReadPpTokens, ReadsOneSourceUnderManyReadingsAsEachAlone) {
  const std::string source = "import x; // c ?\?/ \n1'a' R\"(?\?=\\\n)\" a\\ \nb ?\?=";
  PpSource shared(source);
  for (int choices = 0; choices < 16; ++choices) {
    for (Dialect dialect : {Dialect::kC, Dialect::kCxx}) {
      const Reading reading{.dialect = dialect,
                            .blankSplices = (choices & 1) != 0,
                            .trigraphs = (choices & 2) != 0,
                            .digitSeparators = (choices & 4) != 0,
                            .moduleDirectives = (choices & 8) != 0};
      SCOPED_TRACE(describeReading(reading));
      auto tokens = readPpTokens(shared, reading);
      EXPECT_EQ(describePpTokens(tokens, 0, tokens.size()), read(source, reading));
    }
  }
}

TEST(DescribeReading, NamesTheChoicesThatDepartFromTheDefaults) {
  EXPECT_EQ(describeReading({.dialect = Dialect::kC}), "C");
  EXPECT_EQ(describeReading({.dialect = Dialect::kCxx, .moduleDirectives = true}), "C++ (module directives)");
  EXPECT_EQ(
      describeReading({.dialect = Dialect::kC, .blankSplices = false, .trigraphs = true, .digitSeparators = false}),
      "C (no blank splices, trigraphs, no digit separators)");
}

}  // namespace
}  // namespace kivra::fuzz
