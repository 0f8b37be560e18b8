#include "formatter/scanner.h"

#include "formatter/char_class.h"

namespace kivra {

namespace {

bool isSpace(int c) { return hasClass(c, kSpace); }
bool isDigit(int c) { return c >= '0' && c <= '9'; }
// What may follow the apostrophe of a digit separator, as in 1'000.
bool continuesNumber(int c) { return hasClass(c, kWordStart); }

// Whether the word characters at the end of text begin with a digit: then an
// apostrophe there separates digits (0xFF'FF) instead of opening a literal.
bool endsInNumber(const std::string& text) {
  std::size_t start = text.size();
  while (start > 0 && hasClass(static_cast<unsigned char>(text[start - 1]), kWordPart)) --start;
  return start < text.size() && isDigit(static_cast<unsigned char>(text[start]));
}

// Appends the longest run of buffered bytes of class cls to text and takes
// them; the byte after the run, if any, is then the next one get() returns.
// Runs are the bulk of any source, so they skip the per-byte path.
std::string_view takeRun(platform::TextInput& in, CharClass cls) {
  std::string_view buffered = in.buffered();
  std::size_t n = 0;
  while (n < buffered.size() && hasClass(static_cast<unsigned char>(buffered[n]), cls)) ++n;
  in.skip(n);
  return buffered.substr(0, n);
}

// Appends a block comment's text after its "/*" up to and including the
// closing "*/"; false when the input ends first. The "*" of the opening does
// not count toward the closing, so "/*/" is no whole comment.
bool appendCommentBody(platform::TextInput& in, std::string& text) {
  int previous = 0;
  for (;;) {
    std::string_view buffered = in.buffered();
    for (std::size_t from = 0;;) {
      std::size_t slash = buffered.find('/', from);
      if (slash == std::string_view::npos) break;
      int before = slash > 0 ? static_cast<unsigned char>(buffered[slash - 1]) : previous;
      if (before == '*') {
        text.append(buffered.data(), slash + 1);
        in.skip(slash + 1);
        return true;
      }
      from = slash + 1;
    }
    text.append(buffered);
    in.skip(buffered.size());
    if (!buffered.empty()) previous = static_cast<unsigned char>(buffered.back());
    int c = in.get();
    if (in.atEnd()) return false;
    text += static_cast<char>(c);
    if (previous == '*' && c == '/') return true;
    previous = c;
  }
}

// The prefixes of a C++ raw string literal, R"d(...)d".
bool isRawPrefix(std::string_view word) {
  return word == "R" || word == "LR" || word == "uR" || word == "UR" || word == "u8R";
}

// Whether the word characters at the end of text are a raw-string prefix.
bool endsInRawPrefix(const std::string& text) {
  std::size_t start = text.size();
  while (start > 0 && hasClass(static_cast<unsigned char>(text[start - 1]), kWordPart)) --start;
  return isRawPrefix(std::string_view(text).substr(start));
}

// The rest of a quoted literal after its opening quote.
void copyLiteralRest(std::string& text, platform::TextInput& in, int quote) {
  for (;;) {
    std::string_view buffered = in.buffered();
    std::size_t n = 0;
    while (n < buffered.size() && buffered[n] != static_cast<char>(quote) && buffered[n] != '\\') ++n;
    text.append(buffered.data(), n);
    in.skip(n);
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

// A raw string literal, read from its opening quote: nothing inside it is an
// escape, and it runs to ")delimiter" and a quote. Taken for an ordinary
// literal, a quote or apostrophe inside it would unbalance the rest of the file.
void copyRawLiteral(std::string& text, platform::TextInput& in) {
  constexpr std::size_t kMaxDelimiter = 16;
  text += static_cast<char>(in.get());
  std::string delimiter;
  for (;;) {
    int c = in.get();
    if (in.atEnd()) {
      text += delimiter;  // cut short by the end: nothing read may be lost
      return;
    }
    if (c == '(') break;
    if (delimiter.size() == kMaxDelimiter || isSpace(c) || c == ')' || c == '\\' || c == '"') {
      // No raw string after all: the rest is read as an ordinary literal.
      text += delimiter;
      in.unget(c);
      copyLiteralRest(text, in, '"');
      return;
    }
    delimiter += static_cast<char>(c);
  }
  text += delimiter;
  text += '(';
  const std::string closing = ")" + delimiter + "\"";
  const std::size_t bodyStart = text.size();
  for (;;) {
    int c = in.get();
    if (in.atEnd()) return;
    text += static_cast<char>(c);
    if (c == '"' && text.size() - bodyStart >= closing.size() &&
        text.compare(text.size() - closing.size(), closing.size(), closing) == 0)
      return;
  }
}

}  // namespace

void copyLiteral(std::string& text, platform::TextInput& in) {
  const int quote = in.get();
  text += static_cast<char>(quote);
  copyLiteralRest(text, in, quote);
}

TokenKind Scanner::scanToken() {
  state.firstOnLine = lineClean;
  state.fromLineComment = false;
  TokenKind kind = scan();
  state.spaceBefore = gap;
  gap = false;
  lineClean = kind == TK_NEWLINE;
  return kind;
}

TokenKind Scanner::scan() {
  for (;;) {
    int c = in.get();

    // White space: skipped up to a line end, which is a token of its own.
    if (isSpace(c)) {
      atLineStart = false;
      if (c != '\n') gap = true;
      while (isSpace(c) && c != '\n') {
        takeRun(in, kLineSpace);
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
          gap = true;
          lineClean = false;
          state.firstOnLine = false;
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

    // "::" is a scope, not two statement ends: splitting it would break
    // every qualified name.
    if (c == ':' && in.peek() == ':') {
      in.get();
      afterOperator = true;
      state.tokenText = "::";
      return TK_OTHER;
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
  text += in.peek() == '=' ? "=" : " = ";
}

TokenKind Scanner::scanLineComment() {
  std::string& text = state.pendingComments.add(atLineStart ? COMMENT_OWN_LINE : COMMENT_TRAILING);
  text = "//";
  for (;;) {
    std::string_view buffered = in.buffered();
    std::size_t n = buffered.find('\n');
    if (n != std::string_view::npos) {
      text.append(buffered.data(), n);
      in.skip(n + 1);
      break;
    }
    text.append(buffered);
    in.skip(buffered.size());
    int c = in.get();
    if (in.atEnd() || c == '\n') break;
    text += static_cast<char>(c);
  }
  state.fromLineComment = true;
  return TK_NEWLINE;
}

void Scanner::scanBlockComment() {
  std::string& text = state.pendingComments.add(COMMENT_BLOCK);
  text = "/*";
  if (!appendCommentBody(in, text)) text += "*/";
}

TokenKind Scanner::scanWord(int c) {
  afterOperator = false;
  std::string& text = state.tokenText;
  text.assign(1, static_cast<char>(c));
  const bool number = isDigit(c);
  for (;;) {
    text.append(takeRun(in, kWordPart));
    c = in.get();
    if (in.atEnd()) break;
    // A digit separator (1'000) belongs to its number.
    if (c == '\'' && number && continuesNumber(in.peek())) {
      text += '\'';
      continue;
    }
    if (!hasClass(c, kWordPart)) {
      in.unget(c);
      // R"(...)" is one literal with its prefix.
      if (c == '"' && isRawPrefix(text)) copyRawLiteral(text, in);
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
  // Inside a directive line of the group (a line that begins with "#").
  bool directiveLine = false;
  // The line end of a "//" comment ends its line in any case.
  bool afterLineComment = false;
  while (depth > 0) {
    if (takeGroupRun(text, depth)) return;
    c = in.get();
    if (in.atEnd()) return;

    if (hasClass(c, kQuote)) {
      if (c == '\'' && endsInNumber(text) && continuesNumber(in.peek())) {
        text += '\'';
        afterOperator = true;
        continue;
      }
      // A literal right after a literal is copied as a literal too.
      in.unget(c);
      if (c == '"' && endsInRawPrefix(text)) {
        copyRawLiteral(text, in);
      } else {
        copyLiteral(text, in);
      }
      continue;
    }

    // Comments in a group stay comments: copying a "//" comment onto one line
    // with the rest of the group would comment the rest out.
    if (c == '/') {
      int d = in.peek();
      if (d == '*') {
        in.get();
        if (!appendGroupBlockComment(text)) return;
        continue;
      }
      if (d == '/') {
        in.get();
        appendGroupLineComment(text);
        if (in.atEnd()) return;
        c = '\n';  // its line end starts the white-space run below
        afterLineComment = true;
      }
    }

    // A "\" line continuation is kept as it is: turned into a space, it
    // would no longer continue anything.
    if (c == '\\' && in.peek() == '\n') {
      in.get();
      text += "\\\n";
      afterOperator = false;
      continue;
    }

    if (c == '(' || c == '[') ++depth;
    if (c == ')' || c == ']') --depth;

    if (c == '=' && options.spaceAssign && !afterOperator) {
      appendAssign(text);
      afterOperator = true;
    } else if (isSpace(c)) {
      // A run of white space becomes one space, but a line end that leads to
      // or ends a directive line stays a line end: a directive must stand on
      // a line of its own.
      bool holdsLineEnd = c == '\n';
      int stop = platform::kEndOfInput;
      for (;;) {
        c = in.get();
        if (in.atEnd()) break;
        if (!isSpace(c)) {
          stop = c;
          in.unget(c);
          break;
        }
        holdsLineEnd = holdsLineEnd || c == '\n';
      }
      if (afterLineComment || (holdsLineEnd && (stop == '#' || directiveLine))) {
        text += '\n';
        directiveLine = stop == '#';
      } else {
        text += ' ';
      }
      afterOperator = false;
      afterLineComment = false;
    } else {
      text += static_cast<char>(c);
      afterOperator = c == '=' || hasClass(c, kGroupOperator);
    }
  }
}

bool Scanner::takeGroupRun(std::string& text, long long& depth) {
  // The bulk of a group needs no decision: bytes stored as they are, single
  // spaces between them and brackets, which only move the depth. Everything
  // else is left to the byte-by-byte rules.
  std::string_view buffered = in.buffered();
  const bool plainAssign = options.spaceAssign == 0;
  std::size_t n = 0;
  int last = -1;
  while (n < buffered.size()) {
    int b = static_cast<unsigned char>(buffered[n]);
    if (hasClass(b, kGroupPlain) || (b == '=' && plainAssign)) {
      last = b;
      ++n;
    } else if (b == ' ' && n + 1 < buffered.size() && hasClass(static_cast<unsigned char>(buffered[n + 1]), kGroupPlain)) {
      last = static_cast<unsigned char>(buffered[n + 1]);
      n += 2;
    } else if (b == '(' || b == '[') {
      ++depth;
      last = b;
      ++n;
    } else if (b == ')' || b == ']') {
      last = b;
      ++n;
      if (--depth == 0) break;
    } else {
      break;
    }
  }
  if (n == 0) return false;
  text.append(buffered.data(), n);
  in.skip(n);
  afterOperator = last == '=' || hasClass(last, kGroupOperator);
  return depth == 0;
}

bool Scanner::appendGroupBlockComment(std::string& text) {
  // Nothing inside is looked at, and afterOperator keeps its value.
  text += "/*";
  return appendCommentBody(in, text);
}

void Scanner::appendGroupLineComment(std::string& text) {
  // Runs to the first line end that no "\" continues; that line end is read
  // and begins the white-space run that follows the comment.
  text += "//";
  int previous = 0;
  for (;;) {
    int c = in.get();
    if (in.atEnd()) return;
    if (c == '\n' && previous != '\\') return;
    text += static_cast<char>(c);
    previous = c;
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
