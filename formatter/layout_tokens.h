// The layout's tokens made from the lexer's: words, keywords with their
// space, delimiters, whole bracketed groups, line ends with their "//"
// comments, block comments and the stretches kept as they stand.
#pragma once

#include <cassert>
#include <cstdint>
#include <string>

#include "formatter/lexer.h"
#include "formatter/token.h"
#include "platform/text_stream.h"

namespace kivra {

class LayoutTokens {
 public:
  LayoutTokens(platform::TextInput& input, const FormatterOptions& formatterOptions, TokenState& tokenState)
      : lexer_(input), options_(formatterOptions), state_(tokenState), facts_(tokenState.facts) {
    lexer_.reportWindow(&state_.lexerWindow);
  }

  /// Returns the next token kind; its text is left in state.tokenText, the
  /// facts about it in state.facts, and any comment passed on the way is
  /// added to state.pendingComments.
  TokenKind nextToken() {
    if (handedBack_ != TK_NONE) {
      const TokenKind kind = handedBack_;
      handedBack_ = TK_NONE;
      return kind;
    }
    const TokenKind kind = take();
    if (state_.tokenText.size() > state_.longestText) state_.longestText = state_.tokenText.size();
    return kind;
  }

  /// Gives the token just returned back: the next nextToken returns it again.
  void handBack(TokenKind kind) {
    assert(handedBack_ == TK_NONE && kind != TK_NONE);
    handedBack_ = kind;
  }

  bool atLineStart = true;     // just returned a line end, no white space since
  // The last thing emitted was an operator: for the "=" rule, which alone
  // reads it, and only under spaceAssign (it need not be kept otherwise).
  bool afterOperator = false;

 private:
  /// The lexer's next token, read but not acted on.
  /// It stays the lexer's own: it is read in place, never copied, where it
  /// is needed only until the next peek.
  const lex::Token& peek() {
    if (!peeked_) {
      next_ = &lexer_.next();
      peeked_ = true;
    }
    return *next_;
  }
  /// Takes the token peeked: the next peek reads on, and the token it
  /// returns is valid until then (a caller that peeks on copies it).
  const lex::Token& takeLexed() {
    peek();
    peeked_ = false;
    prevEnd_ = next_->end;
    return *next_;
  }
  /// takeLexed where the token was just peeked: no test whether it was.
  const lex::Token& takePeeked() {
    assert(peeked_);
    peeked_ = false;
    prevEnd_ = next_->end;
    return *next_;
  }
  std::string_view text(const lex::Token& t) const { return lexer_.text(t); }
  /// Whether the lexer's next token ends the line (or the input).
  bool atLineEnd() { return peek().kind == lex::Kind::kLineEnd || peek().kind == lex::Kind::kEnd; }
  class Group;

  TokenKind take();
  /// What is left of a token taken in parts: the next character of an
  /// operator, or the word after a "." that began a number.
  TokenKind takeTokenPart();
  /// The gap before the next token: blanks and continuations; returns a
  /// token when a continuation's "\" or line end stands there.
  bool takeGap(TokenKind& kind);
  TokenKind takeWord(const lex::Token& first);
  /// takeWord's end for a word that may be a keyword or a C++ module word.
  TokenKind takeLayoutWord(std::string_view word, bool lineStart);
  TokenKind takeGroup(const lex::Token& opener);
  TokenKind takeStretch(lex::Token first);
  /// After a token of code is taken: the gap before the next begins.
  TokenKind finished(TokenKind kind);
  TokenKind takeLineEnd(const lex::Token& lineEnd, bool afterComment);
  TokenKind takeLineComment(const lex::Token& comment);
  TokenKind takeCode(const lex::Token& first);
  TokenKind takeSkippedGroup(const lex::Token& lineEnd);
  TokenKind takeDirectiveText();
  TokenKind takePunctuator(const lex::Token& t);
  /// takePunctuator for the token just peeked, in line in take: the most
  /// common operators are taken there with no call.
  [[gnu::always_inline]] inline TokenKind takePeekedPunctuator(const lex::Token& t);
  /// takePunctuator for one of one character other than "#" (in line:
  /// most tokens that it takes are one).
  [[gnu::always_inline]] inline TokenKind takeOneChar(const lex::Token& t);
  TokenKind takeOperatorChars(std::string_view chars);
  TokenKind takeRestOfLine(lex::Token first, TokenKind kind);
  lex::Token takeToLineEnd(lex::Token last);
  /// After "import", "module" or "export": whether it would open a C++
  /// module directive if it stood first on a line.
  bool opensModuleLine(std::string_view word);
  TokenKind takeImportWord(std::string_view word);
  void addBlockComment(const lex::Token& t);
  void setView(std::string_view text) {
    state_.tokenText = text;
  }
  bool backslashEndsInput();
  /// Whether the next token is the end of input as a stretch of its own: a
  /// stretch that runs to the end ends there, with what stands before it.
  bool endIsAStretch() { return peek().kind == lex::Kind::kEnd && peek().has(lex::kStretch); }
  void setStored() { state_.tokenText = state_.tokenStore; }
  /// Where a continuation's "\" stands in the gap before the next token.
  bool hashMayFollow(std::uint64_t afterBackslash);

  lex::Lexer lexer_;
  const FormatterOptions& options_;
  TokenState& state_;
  // The facts of the token being taken are gathered where the engine reads
  // them: a token handed back keeps them, as nothing takes another meanwhile.
  TokenFacts& facts_;
  TokenKind handedBack_ = TK_NONE;
  const lex::Token* next_ = nullptr;
  bool peeked_ = false;
  bool defineTaken_ = false;  // the token taken last is the name of a #define
  bool macroName_ = false;    // ... and the one being taken is the macro's name
  std::uint64_t prevEnd_ = 0;  // where the last lexer token taken ends
  std::uint64_t gapAt_ = 0;    // how far the gap before the next token has been taken
  bool gap_ = false;           // white space or a comment since the last token
  bool lineClean_ = true;      // nothing but white space and comments on this logical line
  bool afterLineEnd_ = false;         // a line end (no continuation) came right before
  bool continuationLineEnd_ = false;  // a continuation's "\" was returned: its line end comes next
  lex::Token rest_;                   // the rest of a number that began with ".", to be taken next
  bool haveRest_ = false;
  bool keepLineAfterImport_ = false;  // the "<" after "import" first on a line keeps its line end
  std::string_view restChars_;        // the characters of an operator still to come, one a token
};

}  // namespace kivra
