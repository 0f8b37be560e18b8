/*
 * Feeds short C and C++ sources to the layout scanner and compares the kinds and texts of the
 * tokens with those expected. Rows of the two token tables pass through one helper that scans each
 * source with three chunk sizes, while the comment table also checks the list of comments, which
 * are not tokens. The expected lists leave out the end of input, so an empty source expects an
 * empty list. The hand-back tests drive LayoutTokens directly, since they depend on the order of
 * its calls, and the last test asks the lexer alone where a literal ends.
 */
#include "formatter/layout_tokens.h"

#include <gtest/gtest.h>

#include "formatter/test_helpers.h"

namespace kivra {

// GoogleTest finds this by argument-dependent lookup, which does not look into the unnamed
// namespace below, so it has to stand out here. It shapes failure messages only: the kind, then
// the text in quotes.
inline void PrintTo(const PendingComment& c, std::ostream* os) { *os << c.commentKind << " \"" << c.commentText << '"'; }

namespace {

using Tokens = std::vector<ScannedToken>;
// A line end carries no text, and blanks before it are dropped: "a \t\n\nb" gives two of these
// between its words.
const ScannedToken NL{TK_NEWLINE, ""};

// Words are more than names: numbers, literals with their prefix or suffix, and stretches kept as
// they stand come out as this kind too.
ScannedToken word(const char* t) { return {TK_WORD, t}; }
// The text holds the brackets and everything between them, with runs of white space already
// reduced.
ScannedToken group(const char* t) { return {TK_GROUP, t}; }
// Operators come one character a token, though the lexer reads them whole: "==" is expected as two
// "=" tokens. The exception is "::", which stays whole because a lone ":" ends a statement.
ScannedToken other(const char* t) { return {TK_OTHER, t}; }

// An aggregate filled in member order. The options stand last so that a row which needs only the
// defaults can leave them out.
struct ScanCase {
  const char* name;
  std::string input;
  Tokens tokens;
  FormatterOptions options = {};
};

// The setting that row names call "-e". It turns "x=1" into "x", " = ", "1", but leaves the "=" of
// "a+=b" bare because an operator came just before. In a group the added blanks join those already
// there: "i = 0" becomes "i  =  0", with two on each side.
FormatterOptions spaced() {
  FormatterOptions o;
  o.spaceAssign = 1;
  return o;
}

// With input arriving whole, in pieces of a few bytes and byte by byte:
// tokens must not depend on where a refill ends.
void expectTokensOnEveryPath(const ScanCase& row) {
  // 65536 is larger than any row, so that input arrives in one piece; 1 puts a boundary after
  // every byte, inside "::", escapes and raw string delimiters alike. Where the window ends before
  // a token is decided, the lexer goes back to the state before it, grows the window and reads the
  // token again, and the result must be the same.
  for (std::size_t chunk : {std::size_t{1} << 16, std::size_t{5}, std::size_t{1}}) {
    SCOPED_TRACE("chunk " + std::to_string(chunk));
    // An expectation rather than an assertion, so the other chunk sizes still run: a failure at 1
    // but not at 65536 points to refilling, not to the token rules.
    EXPECT_EQ(scanAll(row.input, row.options, chunk).tokens, row.tokens);
  }
}

TEST(LayoutTokens, TokenSequences) {
  // Neighbouring rows often differ in one rule. The lexer reads ".5" as one number, yet the layout
  // gives "." and then "5". The suffix in "\"ab\"_s" joins its literal because "_" can begin a
  // name, while the 1 in "\"c\"1" cannot and becomes a word of its own.
  const ScanCase cases[] = {
      {"empty input", "", {}},
      {"words and a group", "int main()", {word("int"), word("main"), group("()")}},
      {"keyword keeps its space", "if (x)y", {{TK_KEYWORD, "if "}, group("(x)"), word("y")}},
      {"case counts in keywords", "If elsewhere", {word("If"), word("elsewhere")}},
      {"every keyword", "for while do if switch else case default",
       {{TK_KEYWORD, "for "}, {TK_KEYWORD, "while "}, {TK_KEYWORD, "do "}, {TK_KEYWORD, "if "},
        {TK_KEYWORD, "switch "}, {TK_KEYWORD, "else "}, {TK_KEYWORD, "case "}, {TK_KEYWORD, "default "}}},
      {"dot goes on in a word", "ab.cd_1 2x", {word("ab.cd_1"), word("2x")}},
      {"dot never starts a word", ".5", {other("."), word("5")}},
      {"group spans lines, white space collapsed", "call(first,\n  second)",
       {word("call"), group("(first, second)")}},
      {"both brackets count alike", "(a[1)]b", {group("(a[1)]"), word("b")}},
      {"delimiters", ";:,{}", {{TK_END, ";"}, {TK_END, ":"}, {TK_COMMA, ","}, {TK_OPEN, "{"}, {TK_CLOSE, "}"}}},
      {"line ends after white space", "a \t\n\nb", {word("a"), NL, NL, word("b")}},
      {"unspaced = without -e", "x=1;a==b", {word("x"), other("="), word("1"), {TK_END, ";"}, word("a"), other("="), other("="), word("b")}},
      {"group keeps = without -e", "q(x=y)", {word("q"), group("(x=y)")}},
      {"-e spaces an assignment", "x=1;", {word("x"), other(" = "), word("1"), {TK_END, ";"}}, spaced()},
      {"-e leaves ==", "a==b", {word("a"), other("="), other("="), word("b")}, spaced()},
      {"-e leaves +=", "a+=b", {word("a"), other("+"), other("="), word("b")}, spaced()},
      {"-e inside a group", "q(x=y)", {word("q"), group("(x = y)")}, spaced()},
      {"-e doubles the space after collapsed white space", "for(i = 0; i <= n; i++)",
       {{TK_KEYWORD, "for "}, group("(i  =  0; i <= n; i++)")}, spaced()},
      {"-e leaves != and == in a group", "(a!=b)(a==b)", {group("(a!=b)"), group("(a==b)")}, spaced()},
      {"-e spaces = at the end of input", "x=", {word("x"), other(" = ")}, spaced()},
      {"apostrophe inside a string", "\"it's\"", {word("\"it's\"")}},
      {"escaped apostrophe literal", "'\\''", {word("'\\''")}},
      {"two strings are two words", "\"a\" \"b\"", {word("\"a\""), word("\"b\"")}},
      {"literal in a group, then another", "(\"a)\"'(')", {group("(\"a)\"'(')")}},
      {"unterminated literal ends at its line end", "\"abc\nd", {word("\"abc"), NL, word("d")}},
      {"a continued literal goes on", "\"ab\\\ncd\" e", {word("\"ab\\\ncd\""), word("e")}},
      {"unclosed group runs to the end", "(a\n  b", {group("(a b")}},
      {"unmatched closers are plain", ")]", {other(")"), other("]")}},
      {"slash alone", "a/b/", {word("a"), other("/"), word("b"), other("/")}},
      {"high bytes are letters of a word", "\x8F\xE0 a\xA8 \xE0;", {word("\x8F\xE0"), word("a\xA8"), word("\xE0"), {TK_END, ";"}}},
      {"CR never arrives, Ctrl-Z ends", "a\r\nb\x1A" "c", {word("a"), NL, word("b")}},
      // A group's names, numbers and operators with one blank or none
      // between them go on as the source stands, their brackets counted.
      {"a group's plain run counts its brackets", "f(a [b] (c)d)e", {word("f"), group("(a [b] (c)d)"), word("e")}},
      {"a tab or two blanks end a group's plain run", "(a\tb  c d)", {group("(a b c d)")}},
      {"a literal in a group's plain run", "(a \"s\" b c)", {group("(a \"s\" b c)")}},
      {"-e spaces an = after a group's plain run", "(a b=c d)", {group("(a b = c d)")}, spaced()},
      {"-e: an operator then a blank before = in a group", "(a+ =b)", {group("(a+  = b)")}, spaced()},
      {"-e: an = that touches an operator in a group stays so", "(a b,=c)", {group("(a b,=c)")}, spaced()},
      {"long tokens stay whole", "f(" + std::string(300, 'x') + ")",
       {word("f"), group(("(" + std::string(300, 'x') + ")").c_str())}},
      // Runs that end across the blocks the scanner compares at once.
      {"a long word ends at each kind of byte", std::string(37, 'w') + "+1e+5-x.y\\u00e9;q" + std::string(17, 'z') + "'a'",
       {word(std::string(37, 'w').c_str()), other("+"), word("1e+5"), other("-"), word("x.y\\u00e9"), {TK_END, ";"},
        word(("q" + std::string(17, 'z')).c_str()), word("'a'")}},
      {"keywords and prefixes at a block's end", std::string(14, ' ') + "if(a)" + std::string(27, ' ') + "u8\"s\" else;",
       {{TK_KEYWORD, "if "}, group("(a)"), word("u8\"s\""), {TK_KEYWORD, "else "}, {TK_END, ";"}}},
      {"a literal with escapes across blocks",
       "\"" + std::string(20, 'a') + "\\\"" + std::string(20, 'b') + "\\\\\" \"\\\n\" x",
       {word(("\"" + std::string(20, 'a') + "\\\"" + std::string(20, 'b') + "\\\\\"").c_str()), word("\"\\\n\""),
        word("x")}},
      {"a literal with a suffix", "\"ab\"_s \"c\"1", {word("\"ab\"_s"), word("\"c\""), word("1")}},
      {"a long group with single spaces, then one to reduce",
       "(" + std::string(30, 'a') + " b [c] (d, e)" + std::string(20, 'f') + "  g)",
       {group(("(" + std::string(30, 'a') + " b [c] (d, e)" + std::string(20, 'f') + " g)").c_str())}},
      {"a group that ends in an operator before =", "(a+)=(b)", {group("(a+)"), other("="), group("(b)")}},
  };
  for (const auto& row : cases) {
    // Traces nest, so a failure inside the helper names both the row and the chunk size.
    SCOPED_TRACE(row.name);
    expectTokensOnEveryPath(row);
  }
}

// Where reading C the plain way would change what the program means.
TEST(LayoutTokens, KeepsWhatCompilersSee) {
  // Many rows guard a line end or a quote. Joining "// first" to the next line would turn "b)"
  // into comment, so that line end stays. In the raw string with delimiter "xy" the closing text
  // is ")xy\"", so both earlier ")\"" pairs belong to its body. A "#" after a continuation is not
  // first on its logical line and so opens no directive.
  const ScanCase cases[] = {
      {"two colons are one scope token", "std::cout", {word("std"), other("::"), word("cout")}},
      {"three colons", "a:::b", {word("a"), other("::"), {TK_END, ":"}, word("b")}},
      {"a single colon still ends a statement", "a ? b : c", {word("a"), other("?"), word("b"), {TK_END, ":"}, word("c")}},
      {"colons in a group stay as they are", "(a::b)", {group("(a::b)")}},
      {"block comment in a group is copied whole", "g(/* it's */ a  +  b);",
       {word("g"), group("(/* it's */ a + b)"), {TK_END, ";"}}},
      {"unterminated block comment in a group: closed, as outside groups", "(a /* x", {group("(a /* x*/")}},
      {"line comment in a group keeps its line end", "f(a, // first\n   b);",
       {word("f"), group("(a, // first\nb)"), {TK_END, ";"}}},
      {"a continued line comment runs on", "(a // one \\\n two\n b)", {group("(a // one \\\n two\nb)")}},
      {"line comment at the end of input", "(a // c", {group("(a // c")}},
      {"backslash-newline kept in a group", "#if (A || \\\n    B)",
       {other("#"), {TK_KEYWORD, "if "}, group("(A || \\\n B)")}},
      {"directive lines in a group keep their line ends", "f(a,\n#ifdef Q\n  b\n#endif\n  );",
       {word("f"), group("(a,\n#ifdef Q\nb\n#endif\n)"), {TK_END, ";"}}},
      // The blank stands where the line end is written: the text departs
      // from the source only when the directive comes.
      {"a blank before a line end that a directive keeps", "f(a, \n#ifdef Q\n  b \n#endif\n  );",
       {word("f"), group("(a,\n#ifdef Q\nb\n#endif\n)"), {TK_END, ";"}}},
      {"a block comment does not end a directive line", "(a\n#if /* x\ny */ Q\n b)",
       {group("(a\n#if /* x\ny */ Q\nb)")}},
      {"no directive line after a continuation", "(x, \\\n  #x)", {group("(x, \\\n #x)")}},
      // C17 reads 1 and a literal that the end cuts short: all stays as it stands.
      {"digit separators in a number", "x = 1'000;", {word("x"), other("="), word("1'000;")}},
      {"digit separators in a number on its own", "x = 1'000 ;", {word("x"), other("="), word("1'000 ;")}},
      {"hex with separators", "0xFF'FF", {word("0xFF'FF")}},
      {"separators in a group, literal after", "f(1'000, 'a')", {word("f"), group("(1'000, 'a')")}},
      {"a name before an apostrophe keeps the literal; a prefix is part of it", "u8'a' L'a' x1'a' u\"b\"",
       {word("u8'a'"), word("L'a'"), word("x1"), word("'a'"), word("u\"b\"")}},
      {"a number before a quote that ends nothing", "1'", {word("1"), word("'")}},
      {"raw string with quotes inside", "s = R\"(\"it's\")\"; x",
       {word("s"), other("="), word("R\"(\"it's\")\""), {TK_END, ";"}, word("x")}},
      {"raw string with a delimiter and a line end", "u8R\"xy()\"\n)\")xy\" z",
       {word("u8R\"xy()\"\n)\")xy\""), word("z")}},
      {"raw string in a group", "f(LR\"(a'b)\", 'c')", {word("f"), group("(LR\"(a'b)\", 'c')")}},
      {"a name ending in R is no prefix", "xR\"(a\" b", {word("xR"), word("\"(a\""), word("b")}},
      {"no raw string without its parenthesis", "R\"a b\" c", {word("R"), word("\"a b\""), word("c")}},
      {"raw string cut short in its delimiter", "R\"ab", {word("R"), word("\"ab")}},
      {"raw string cut short in its body", "R\"d(x)d", {word("R\"d(x)d")}},
      {"-e: == after an operator stays whole", "(p++==q)", {group("(p++==q)")}, spaced()},
      {"-e: an operator before a literal leaves the = after it bare", "(x+'c'=y)(x'c'=y)",
       {group("(x+'c'=y)"), group("(x'c' = y)")}, spaced()},
      {"-e: other = in groups as before", "(a==b)(c+=d)(e = g)(h=i)",
       {group("(a==b)"), group("(c+=d)"), group("(e  =  g)"), group("(h = i)")}, spaced()},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    expectTokensOnEveryPath(row);
  }
}

// The length 3 is needed: without it the string would stop at the NUL and hold only "a". The lexer
// has no rule for that byte, so it becomes a token of its own between two words.
TEST(LayoutTokens, NulByteToken) {
  // A NUL can't travel through the C string of the table above.
  auto tokens = scanAll(std::string("a\0b", 3)).tokens;
  // Asserted, because the next line indexes the vector and must not run on a shorter one.
  ASSERT_EQ(tokens.size(), 3u);
  // The outer parentheses keep the macro from splitting its argument at the comma inside the
  // braces.
  EXPECT_EQ(tokens[1], (ScannedToken{TK_OTHER, std::string(1, '\0')}));
}

// Tokens and comments are compared as two separate lists, so a row does not say between which
// tokens a comment stood.
struct CommentCase {
  const char* name;
  std::string input;
  Tokens tokens;
  std::vector<PendingComment> comments;
};

TEST(LayoutTokens, Comments) {
  const CommentCase cases[] = {
      {"own-line at the start", "// note\n", {NL}, {{COMMENT_OWN_LINE, "// note"}}},
      {"trailing, then the next line's is trailing too", "x; // t\n// n\n",
       {word("x"), {TK_END, ";"}, NL, NL},
       {{COMMENT_TRAILING, "// t"}, {COMMENT_TRAILING, "// n"}}},
      {"indented is trailing", "  // ind\n", {NL}, {{COMMENT_TRAILING, "// ind"}}},
      {"own-line after a plain line end", "a;\n// own\n", {word("a"), {TK_END, ";"}, NL, NL},
       {{COMMENT_OWN_LINE, "// own"}}},
      {"block comment ends at the first closing", "/* a*b **/int x;",
       {word("int"), word("x"), {TK_END, ";"}}, {{COMMENT_BLOCK, "/* a*b **/"}}},
      {"/**/ is whole, /*/ is not", "/**/a/*/b*/", {word("a")},
       {{COMMENT_BLOCK, "/**/"}, {COMMENT_BLOCK, "/*/b*/"}}},
      {"block comment then line end", "/* c */\n", {NL}, {{COMMENT_BLOCK, "/* c */"}}},
      {"unterminated block gets its closing", "/* open", {}, {{COMMENT_BLOCK, "/* open*/"}}},
      {"line comment at the end of input", "x // end", {word("x"), NL}, {{COMMENT_TRAILING, "// end"}}},
      {"every comment is kept in order", "int x /* a */, y /* b */;",
       {word("int"), word("x"), {TK_COMMA, ","}, word("y"), {TK_END, ";"}},
       {{COMMENT_BLOCK, "/* a */"}, {COMMENT_BLOCK, "/* b */"}}},
      {"bytes of any value in comments", std::string("//\0\xff\n", 5), {NL},
       {{COMMENT_OWN_LINE, std::string("//\0\xff", 4)}}},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    // Scanned once, with the default options and chunk size.
    ScanResult result = scanAll(row.input);
    EXPECT_EQ(result.tokens, row.tokens);
    EXPECT_EQ(result.comments, row.comments);
  }
}

// handBack keeps only the kind; text and facts stay in the state, which holds as long as no other
// token is taken in between. The two tokens differ in spaceBefore, so facts left over from the
// wrong one would show.
TEST(LayoutTokens, HandedBackTokenChangesNothing) {
  platform::StringInput in("a b");
  // The scanner keeps references to the state and the options, so both are declared before it and
  // outlive it.
  TokenState state;
  FormatterOptions options;
  LayoutTokens scanner(in, options, state);
  ASSERT_EQ(scanner.nextToken(), TK_WORD);
  scanner.handBack(TK_WORD);
  EXPECT_EQ(scanner.nextToken(), TK_WORD);
  EXPECT_EQ(state.tokenText, "a");
  EXPECT_FALSE(state.facts.spaceBefore);
  EXPECT_EQ(scanner.nextToken(), TK_WORD);
  EXPECT_EQ(state.tokenText, "b");
  EXPECT_TRUE(state.facts.spaceBefore);
  // A second hand-back is allowed here because the nextToken call in between emptied the slot.
  scanner.handBack(TK_WORD);
  EXPECT_EQ(scanner.nextToken(), TK_WORD);
  EXPECT_EQ(state.tokenText, "b");
  EXPECT_TRUE(state.facts.spaceBefore);
  EXPECT_EQ(scanner.nextToken(), TK_EOF);
  // The end can be asked for again: once the input is over, the lexer keeps returning its end
  // token.
  EXPECT_EQ(scanner.nextToken(), TK_EOF);
}

// GoogleTest runs suites whose names end in DeathTest before the others, as forking is less
// reliable once threads exist.
TEST(LayoutTokensDeathTest, HandsBackOneTokenAtMost) {
#ifdef NDEBUG
  // With NDEBUG the assert expands to nothing, so the second hand-back would not stop the process.
  GTEST_SKIP() << "the check is an assertion";
#else
  platform::StringInput in("a b");
  TokenState state;
  FormatterOptions options;
  LayoutTokens scanner(in, options, state);
  ASSERT_EQ(scanner.nextToken(), TK_WORD);
  scanner.handBack(TK_WORD);
  // The statement runs in a child process. The pattern is matched against the assertion's message,
  // which quotes the condition, so renaming handedBack_ means changing it here too.
  EXPECT_DEATH(scanner.handBack(TK_WORD), "handedBack");
#endif
}

// A backslash takes the character after it along. In "'\\\\' x" the first backslash takes the
// second, so the quote after them closes the literal at four characters. In "\"a\\\"b\" c" it
// takes the inner quote instead, and the literal goes on to the next one. An unclosed literal runs
// to the end of the input.
TEST(Literals, StopAtTheirOwnUnescapedQuote) {
  struct Row { const char* raw; const char* literal; } rows[] = {
      {"'a' b", "'a'"}, {"\"a\\\"b\" c", "\"a\\\"b\""}, {"'\\\\' x", "'\\\\'"}, {"\"'\"", "\"'\""}, {"'abc", "'abc"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.raw);
    const std::string raw = row.raw;
    const std::vector<lex::Token> tokens = lex::lexAll(raw);
    // Tokens hold offsets into the source, not text, so the spelling is cut out of the same string
    // that was lexed. Element 0 exists even for empty input, since lexAll ends its list with the
    // end token.
    EXPECT_EQ(raw.substr(tokens[0].begin, tokens[0].size()), row.literal);
  }
}

}  // namespace
}  // namespace kivra
