#include "formatter/scanner.h"

#include "formatter/char_class.h"

namespace kivra {

namespace {
bool isSpace(int c) { return hasClass(c, kSpace); }
}  // namespace

void copyLiteral(std::string& text, platform::TextInput& in) {
  const int quote = in.get();
  text += static_cast<char>(quote);
  for (;;) {
    int c = in.get();
    if (in.atEnd()) return;
    text += static_cast<char>(c);
    if (c == quote) return;
    if (c == '\\') {
      c = in.get();
      if (in.atEnd()) return;
      text += static_cast<char>(c);
    }
  }
}

TokenKind Scanner::nextToken() {
  // A handed-back token comes first; nothing is read and nothing else changes.
  if (state.pushedToken != TK_NONE) {
    TokenKind kind = state.pushedToken;
    state.pushedToken = TK_NONE;
    return kind;
  }
  for (;;) {
    int c = in.get();

    // White space: skipped up to a line end, which is a token of its own.
    if (isSpace(c)) {
      atLineStart = false;
      while (isSpace(c) && c != '\n') {
        c = in.get();
        if (in.atEnd()) break;
      }
      if (c == '\n') {
        state.tokenText.clear();
        atLineStart = true;
        return TK_NEWLINE;
      }
    }

    if (in.atEnd()) return TK_EOF;

    // Comments: "//" is a line end of its own, "/*" is stored and skipped.
    if (c == '/') {
      int d = in.get();
      if (!in.atEnd()) {
        if (d == '/') return scanLineComment();
        if (d == '*') {
          scanBlockComment();
          continue;
        }
        in.unget(d);
      }
    }

    atLineStart = false;

    if (hasClass(c, kWordStart)) return scanWord(c);

    // A quoted literal is a word for the layout.
    if (hasClass(c, kQuote)) {
      afterOperator = false;
      state.tokenText.clear();
      in.unget(c);
      copyLiteral(state.tokenText, in);
      return TK_WORD;
    }

    if (c == '(' || c == '[') {
      scanGroup(c);
      return TK_GROUP;
    }

    // ":" ends a statement for the layout just as ";" does.
    if (c == ';' || c == ':') {
      afterOperator = false;
      state.tokenText.assign(1, static_cast<char>(c));
      return TK_END;
    }

    if (c == ',' || c == '{' || c == '}') {
      afterOperator = false;
      state.tokenText.assign(1, static_cast<char>(c));
      return static_cast<TokenKind>(c);
    }

    // Any other character is a token of its own, bytes 0x80..0xFF included.
    state.tokenText.clear();
    if (c == '=' && options.spaceAssign && !afterOperator) {
      appendAssign(state.tokenText);
    } else {
      state.tokenText += static_cast<char>(c);
    }
    afterOperator = true;
    return TK_OTHER;
  }
}

void Scanner::appendAssign(std::string& text) {
  // "==" is no assignment: its first "=" stays bare and the second, coming
  // after an operator, is never spaced.
  int d = in.get();
  bool doubled = !in.atEnd() && d == '=';
  if (!in.atEnd()) in.unget(d);
  text += doubled ? "=" : " = ";
}

TokenKind Scanner::scanLineComment() {
  std::string& text = state.pendingComments.add(atLineStart ? COMMENT_OWN_LINE : COMMENT_TRAILING);
  text = "//";
  for (;;) {
    int c = in.get();
    if (in.atEnd() || c == '\n') break;
    text += static_cast<char>(c);
  }
  return TK_NEWLINE;
}

void Scanner::scanBlockComment() {
  std::string& text = state.pendingComments.add(COMMENT_BLOCK);
  text = "/*";
  // The "*" of the opening does not count toward the closing "*/".
  int previous = 0;
  for (;;) {
    int c = in.get();
    if (in.atEnd()) {
      text += "*/";
      return;
    }
    text += static_cast<char>(c);
    if (previous == '*' && c == '/') return;
    previous = c;
  }
}

TokenKind Scanner::scanWord(int c) {
  afterOperator = false;
  std::string& text = state.tokenText;
  text.assign(1, static_cast<char>(c));
  for (;;) {
    c = in.get();
    if (in.atEnd()) break;
    if (!hasClass(c, kWordPart)) {
      in.unget(c);
      break;
    }
    text += static_cast<char>(c);
  }
  if (isKeyword(text)) {
    text += ' ';
    return TK_KEYWORD;
  }
  return TK_WORD;
}

void Scanner::scanGroup(int c) {
  afterOperator = false;
  std::string& text = state.tokenText;
  text.assign(1, static_cast<char>(c));
  // Both kinds of bracket count alike, so "(a[1)" is a whole group.
  long long depth = 1;
  while (depth > 0 && !in.atEnd()) {
    c = in.get();
    if (in.atEnd()) return;
    // A literal right after a literal is copied as a literal too.
    while (hasClass(c, kQuote)) {
      in.unget(c);
      copyLiteral(text, in);
      c = in.get();
      if (in.atEnd()) return;
    }
    if (c == '(' || c == '[') ++depth;
    if (c == ')' || c == ']') --depth;

    if (c == '=' && options.spaceAssign && !afterOperator) {
      appendAssign(text);
      afterOperator = true;
    } else if (isSpace(c)) {
      // Any run of white space, line ends included, becomes one space.
      for (;;) {
        c = in.get();
        if (in.atEnd()) break;
        if (!isSpace(c)) {
          in.unget(c);
          break;
        }
      }
      text += ' ';
      afterOperator = false;
    } else {
      text += static_cast<char>(c);
      afterOperator = hasClass(c, kGroupOperator);
    }
  }
}

const char* tokenKindName(TokenKind kind) {
  switch (kind) {
    case TK_NONE: return "TK_NONE";
    case TK_WORD: return "TK_WORD";
    case TK_KEYWORD: return "TK_KEYWORD";
    case TK_GROUP: return "TK_GROUP";
    case TK_OTHER: return "TK_OTHER";
    case TK_NEWLINE: return "TK_NEWLINE";
    case TK_COMMA: return "TK_COMMA";
    case TK_END: return "TK_END";
    case TK_OPEN: return "TK_OPEN";
    case TK_CLOSE: return "TK_CLOSE";
    case TK_EOF: return "TK_EOF";
  }
  return "TK_?";
}

}  // namespace kivra
