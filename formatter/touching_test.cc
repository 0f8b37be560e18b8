#include "formatter/touching.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formatter/lexer.h"

namespace kivra {
namespace {

// The tokens as every reading reads them, kinds and texts, and where
// readings part: what the lexer says of the text, white space aside.
std::vector<std::string> readAs(const std::string& text) {
  std::vector<std::string> shown;
  for (const lex::Token& t : lex::lexAll(text)) {
    if (t.kind == lex::Kind::kEnd) break;
    shown.push_back(std::string(lex::kindName(t.kind)) + ":" + text.substr(t.begin, t.size()) +
                    (t.has(lex::kStretch) ? ":stretch" : ""));
  }
  return shown;
}

WrittenTail tailOf(const std::string& text) {
  WrittenTail tail;
  tail.last = static_cast<unsigned char>(text.back());
  tail.before = text.size() > 1 ? static_cast<unsigned char>(text[text.size() - 2]) : '\n';
  const std::vector<lex::Token> tokens = lex::lexAll(text);
  tail.number = tokens.size() > 1 && tokens[tokens.size() - 2].kind == lex::Kind::kNumber;
  tail.exponent = tail.number && std::string("eEpP").find(text.back()) != std::string::npos;
  return tail;
}

// Every pair of spellings from the table, written touching, must read as the
// same tokens as written apart unless the predicate keeps them apart. Two
// words too: the layout keeps one space between words that the source kept
// apart whatever they are, but a stretch kept as it stands may end in a word
// ("=t??/", a line end and "u"), and only the predicate stands between it
// and the next token.
TEST(Touching, EveryPairThatWouldJoinIsKeptApart) {
  const std::vector<std::string> spellings = {
      "a", "_x", "u8", "R", "L", "x.", "1", "12_m", "0x1p", "1e", "0xFE", "1.", "$v", "\\u00e9", "'a'", "\"s\"",
      "+", "-", "*", "/", "%", "&", "|", "^", "!", "~", "=", "<", ">", ".", ",", ";", ":", "?", "#", "##",
      "(", ")", "[", "]", "{", "}", "->", "++", "--", "<<", ">>", "<=", ">=", "==", "!=", "&&", "||", "+=",
      "-=", "*=", "/=", "%=", "&=", "|=", "^=", "<<=", ">>=", "...", "::", ".*", "->*", "<=>", "<:", ":>",
      "<%", "%>", "%:", "%:%:", "\\", "@", "?" "?", "?-", "?=", "?/",
  };
  int checked = 0;
  for (const std::string& a : spellings) {
    for (const std::string& b : spellings) {
      // Each side on a line of its own in code, so that "#" opens nothing.
      const std::string apart = "x " + a + " " + b + " x";
      const std::string touching = "x " + a + b + " x";
      if (readAs(apart) == readAs(touching)) continue;
      ++checked;
      EXPECT_TRUE(wouldJoin(tailOf(a), static_cast<unsigned char>(b[0])))
          << "\"" << a << "\" then \"" << b << "\" would join, written touching";
    }
  }
  EXPECT_GT(checked, 0);
}

}  // namespace
}  // namespace kivra
