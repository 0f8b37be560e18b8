#include "formatter/lexer.h"

#include <gtest/gtest.h>

namespace kivra::lex {
namespace {

// Tokens as "text" with a mark for the kinds a row needs to tell apart.
std::string show(std::string_view source, const std::vector<Token>& tokens) {
  std::string shown;
  for (const Token& t : tokens) {
    if (t.kind == Kind::kEnd) break;
    if (!shown.empty()) shown += ' ';
    std::string text(source.substr(t.begin, t.size()));
    for (char& c : text)
      if (c == '\n') c = '~';
    switch (t.kind) {
      case Kind::kLineEnd: shown += "NL"; break;
      case Kind::kHeaderName: shown += text + ":h"; break;
      case Kind::kBlockComment:
      case Kind::kLineComment: shown += text + ":c"; break;
      case Kind::kOther: shown += text + ":o"; break;
      default: shown += text; break;
    }
    if (t.has(kCutByLineEnd)) shown += ":cut";
    if (t.has(kCutByEnd)) shown += ":eof";
    if (t.has(kDirectiveStart)) shown += ":dir";
    if (t.has(kEndsDirective)) shown += ":end";
    if (t.has(kSkipped)) shown += ":skip";
    if (t.has(kStretch)) shown += ":st";
  }
  return shown;
}

struct Row {
  const char* name;
  std::string source;
  std::string expected;
};

constexpr Reading kGnuCxx{true, true, false, true};
constexpr Reading kIsoC17{false, false, true, false};

TEST(ReadingLexer, OneReading) {
  const Row cxx[] = {
      {"words numbers punctuators", "int x = 0x1p-3 + a->b;", "int x = 0x1p-3 + a -> b ;"},
      {"a splice inside a name", "ab\\\ncd e", "ab\\~cd e"},
      {"literals with prefixes and suffix", "L'a' u8\"b\" \"c\"_s", "L'a' u8\"b\" \"c\"_s"},
      {"unclosed literal ends at its line end", "'ab\ncd", "'ab:cut NL cd"},
      {"raw string", "R\"x(a\"b)x\" y", "R\"x(a\"b)x\" y"},
      {"header name", "#include <a//b.h>\nx", "#:dir include <a//b.h>:h NL:end x"},
      {"no > : a < alone", "#include <a\n", "#:dir include < a NL:end"},
      {"has_include operand", "#if __has_include(<a//b>)\n", "#:dir if __has_include ( <a//b>:h ) NL:end"},
      {"comments", "a/*b*/c//d\ne", "a /*b*/:c c //d:c NL e"},
      {"cut comment", "a/*b", "a /*b:c:eof"},
      {"<:: in C++", "a<::b>", "a < :: b >"},
      {"if 0 group", "#if 0\nx'y\n#else\nz\n#endif\n",
       "#:dir if 0 NL:end:skip x:skip 'y:cut:skip NL:skip #:dir:skip else:skip NL:end z NL #:dir endif NL:end"},
      {"nested if 0", "#if 0\n#if 1\n#endif\n#endif\nx",
       "#:dir if 0 NL:end:skip #:dir:skip if:skip 1:skip NL:end:skip #:dir:skip endif:skip NL:end:skip #:dir:skip endif:skip NL:end x"},
      {"only a lone 0 turns a group off", "#if X==0\nx\n#endif\n", "#:dir if X == 0 NL:end x NL #:dir endif NL:end"},
      {"module line", "module;\nimport x;\nint import;", "module:dir ; NL:end import:dir x ; NL:end int import ;"},
      {"digraph directive", "%:define X\n", "%::dir define X NL:end"},
  };
  for (const Row& row : cxx) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(show(row.source, lexOne(row.source, kGnuCxx)), row.expected);
  }
  const Row c17[] = {
      {"trigraph directive", "?\?=define X 1\n", "?\?=:dir define X 1 NL:end"},
      {"trigraph splice", "a?\?/\nb", "a?\?/~b"},
      {"no digit separators", "1'a'", "1 'a'"},
      {"stray backslash", "a\\ \nb", "a \\:o NL b"},
      {"<: in C", "a<::b>", "a <: : b >"},
      {"no suffix in C", "\"c\"_s", "\"c\" _s"},
  };
  for (const Row& row : c17) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(show(row.source, lexOne(row.source, kIsoC17)), row.expected);
  }
}

TEST(Lexer, ReadingsThatPart) {
  const Row rows[] = {
      {"all alike", "int x;", "int x ;"},
      // C23 reads 1'a and then a character literal that its line end cuts short.
      {"digit separator", "x = 1'a' + 2;\ny", "x = 1'a:st ' + 2;:cut:st NL y"},
      {"blank splice", "a \\ \nb;", "a \\ ~b:st ;"},
      // gcc reads "= =": the blank after the continuation keeps them apart.
      {"blank splice, then blanks", "a =\\ \n =b;", "a =\\ ~ :st = b ;"},
      {"trigraph", "a ?\?= b;", "a ?:st ?:st =:st b ;"},
      // The rule of "=" looks at the three characters after it: in the
      // readings with trigraphs the last of them is one.
      {"trigraph ahead of a punctuator", "a =bc?\?< 1;", "a =:st bc:st ?:st ?:st <:st 1 ;"},
      {"suffix", "\"c\"_s;", "\"c\"_s:st ;"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Tokens must not depend on where a refill of the input ends.
    for (std::size_t chunk : {std::size_t{1} << 16, std::size_t{3}, std::size_t{1}}) {
      SCOPED_TRACE(chunk);
      EXPECT_EQ(show(row.source, lexAll(row.source, true, chunk)), row.expected);
    }
  }
}

TEST(Lexer, TokensReadWithoutTheRulesEndWhereTheRulesSay) {
  // Names, brackets and comments are read in runs, without the rules; the
  // runs must stop where a rule would read on: at a quote after a prefix, a
  // splice, a trigraph, and a "*" that "/" may follow.
  const Row rows[] = {
      {"prefixes before quotes", "u8\"a\" L'b' R\"x(c)x\" ab\"d\"", "u8\"a\" L'b' R\"x(c)x\" ab \"d\""},
      {"a splice in a name and after it", "(ab\\\ncd)\\\n;", "( ab\\~cd ) ;"},
      {"a trigraph after a name", "ab?\?)", "ab:st ?:st ?:st ):st"},
      {"stars before the close", "/***/x /* **/y /*/ */z", "/***/:c x /* **/:c y /*/ */:c z"},
      {"a splice between star and slash", "/* *\\\n/ x */y", "/* *\\~/:c x * / y"},
      {"a continued line comment", "//a\\\nb\nc", "//a\\~b:c NL c"},
      {"a trigraph in a comment", "/* ?\?/ */x", "/* ?\?/ */:c x"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    for (std::size_t chunk : {std::size_t{1} << 16, std::size_t{3}, std::size_t{1}}) {
      SCOPED_TRACE(chunk);
      EXPECT_EQ(show(row.source, lexAll(row.source, true, chunk)), row.expected);
    }
  }
  // A comment's close at every place of an eight-byte block.
  for (std::size_t n = 0; n < 20; ++n) {
    const std::string body(n, 'a');
    const std::string source = "/*" + body + "*/x /*" + body + "**/y";
    EXPECT_EQ(show(source, lexAll(source)), "/*" + body + "*/:c x /*" + body + "**/:c y");
  }
}

TEST(Lexer, ASplicedPunctuatorSaysSoWhereverItStands) {
  struct FactsRow {
    const char* name;
    std::string source;
    std::size_t index;  // of the "->"
    bool firstOnLine;
  };
  const FactsRow rows[] = {
      {"in a line", "a -\\\n> b;", 1, false},
      {"first on its line", "a;\n-\\\n> b;", 3, true},
      {"blanks before", "a;\n  -\\\n> b;", 3, true},
  };
  for (const FactsRow& row : rows) {
    SCOPED_TRACE(row.name);
    const std::vector<Token> tokens = lexAll(row.source);
    ASSERT_GT(tokens.size(), row.index);
    const Token& t = tokens[row.index];
    EXPECT_EQ(show(row.source, {t}), "-\\~>");
    EXPECT_TRUE(t.has(kHoldsSplice));
    EXPECT_EQ(t.has(kFirstOnLine), row.firstOnLine);
  }
}

TEST(Lexer, EveryScanPathReadsTheSameTokens) {
  // Names of every length up to beyond two blocks, each byte that goes on a
  // name or ends one, and windows that end inside names.
  const std::string_view after = " ,;(\"\n\\?'=";
  std::string source;
  for (std::size_t n = 1; n <= 40; ++n) {
    source += std::string(n, static_cast<char>('a' + n % 26));
    source += after[n % after.size()];
  }
  // Runs of blanks of every length up to beyond two blocks, of each byte
  // that is one, before a token and before a line end.
  const std::string_view blanks = " \t\r\v\f";
  for (std::size_t n = 1; n <= 40; ++n) {
    for (std::size_t k = 0; k < n; ++k) source += blanks[(n + k) % blanks.size()];
    source += n % 3 == 0 ? "\n" : "x";
  }
  source += "a$b_9\xC0\xFF\x80z \\u00e9x y\\\nz ab\"s\" 12ab Q";
  const ScanPath paths[] = {ScanPath::kPortable, ScanPath::kSse2, ScanPath::kAvx2};
  for (std::size_t chunk : {std::size_t{1} << 16, std::size_t{1}, std::size_t{5}, std::size_t{17}}) {
    SCOPED_TRACE(chunk);
    const std::string expected = show(source, lexAll(source, true, chunk, ScanPath::kPortable));
    for (ScanPath path : paths) {
      if (!isAvailable(path)) continue;
      SCOPED_TRACE(pathName(path));
      EXPECT_EQ(show(source, lexAll(source, true, chunk, path)), expected);
    }
  }
}

}  // namespace
}  // namespace kivra::lex
