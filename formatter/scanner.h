// The token scanner: source bytes in, one token per call out.
#pragma once

#include <string>

#include "formatter/token.h"
#include "platform/text_stream.h"

namespace kivra {

/// Turns the source into words, literals, whole bracketed groups, delimiters,
/// line ends and comments. It is no full lexer: a bracketed group is returned
/// as one token, so that the layout engine never breaks a line inside it.
class Scanner {
 public:
  Scanner(platform::TextInput& input, const FormatterOptions& formatterOptions, TokenState& tokenState)
      : in(input), options(formatterOptions), state(tokenState) {}

  /// Returns the next token kind; its text is left in state.tokenText and any
  /// comment passed on the way is added to state.pendingComments.
  TokenKind nextToken() {
    // A handed-back token comes first; nothing is read and nothing else changes.
    if (state.pushedToken != TK_NONE) {
      TokenKind kind = state.pushedToken;
      state.pushedToken = TK_NONE;
      return kind;
    }
    return scanToken();
  }

  bool atLineStart = true;     // just returned a line end, no white space since
  bool afterOperator = false;  // last thing emitted was an operator ("=" spacing)

 private:
  TokenKind scanToken();
  TokenKind scan();
  TokenKind scanLineComment();
  void scanBlockComment();
  TokenKind scanWord(int c);
  void scanGroup(int c);
  /// Takes the bytes of a group that need no rule; true when it closed the group.
  bool takeGroupRun(std::string& text, long long& depth);
  void appendGroupLineComment(std::string& text);
  bool appendGroupBlockComment(std::string& text);
  /// The text of an "=" that spaceAssign may surround with spaces.
  void appendAssign(std::string& text);

  platform::TextInput& in;
  const FormatterOptions& options;
  TokenState& state;
  bool gap = false;        // white space or a comment read since the last token
  bool lineClean = true;   // nothing but white space read on this source line
};

/// Appends one quoted literal, read from in at its opening quote, both quotes
/// included; an escaped quote or backslash never ends it.
void copyLiteral(std::string& text, platform::TextInput& in);

}  // namespace kivra
