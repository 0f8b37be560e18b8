#include "formatter/layout.h"

#include <array>

#include "platform/conversions.h"

namespace kivra {

using platform::toInt16;

namespace {

constexpr bool isDigit(int c) { return c >= '0' && c <= '9'; }

// Characters a C compiler reads into one name or number, taken widely: "$"
// and bytes 0x80..0xFF too, which some compilers accept in names.
constexpr bool isIdentifierChar(int c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || isDigit(c) || c == '_' || c == '$' || c >= 0x80;
}

constexpr bool isOneOf(int c, std::string_view set) { return c >= 0 && c < 0x80 && set.find(static_cast<char>(c)) != set.npos; }

// The bytes that can take part in a pair that C reads as one token; most
// tokens meet at other bytes, and the table lets them pass at once.
constexpr std::array<bool, 256> makeJoinable() {
  std::array<bool, 256> table{};
  for (int c = 0; c < 256; ++c) table[static_cast<std::size_t>(c)] = isIdentifierChar(c) || isOneOf(c, "+-&|<>#/*%^=!");
  return table;
}
constexpr auto kJoinable = makeJoinable();

}  // namespace

std::int16_t formatFile(platform::TextInput& in, platform::TextOutput& out, const FormatterOptions& options) {
  TokenState state;
  Scanner scanner(in, options, state);
  LayoutEngine engine(out, scanner, state, options);
  engine.run();
  return 1;
}

void LayoutEngine::emit(int c) {
  out.put(c);
  lastByte = c;
  afterExponentWord = false;
}

void LayoutEngine::emitText(std::string_view text) {
  if (text.empty()) return;
  out.write(text);
  lastByte = static_cast<unsigned char>(text.back());
  afterExponentWord = false;
}

void LayoutEngine::emitSpaces(std::size_t n) {
  if (n == 0) return;
  out.fill(' ', n);
  lastByte = ' ';
  afterExponentWord = false;
}

void LayoutEngine::put(int c) {
  emit(c);
  outColumn = toInt16(outColumn + 1);
}

void LayoutEngine::putText(std::string_view text) {
  emitText(text);
  // Every character counts one column, a TAB or line feed inside a token too.
  outColumn = toInt16(outColumn + static_cast<long long>(text.size()));
}

void LayoutEngine::putSpaces(std::int16_t untilColumn) {
  if (outColumn >= untilColumn) return;
  emitSpaces(static_cast<std::size_t>(untilColumn - outColumn));
  outColumn = untilColumn;
}

void LayoutEngine::writeIndentUnits(int units) {
  if (units <= 0) return;
  const auto n = static_cast<std::size_t>(units);
  if (options.indentSpaces == 0) {
    out.fill('\t', n);
    lastByte = '\t';
    // A TAB counts tabWidth wherever it stands: there are no tab stops.
    outColumn = toInt16(outColumn + static_cast<long long>(units) * options.tabWidth);
  } else {
    out.fill(' ', n * static_cast<std::size_t>(options.indentSpaces));
    lastByte = ' ';
    outColumn = toInt16(outColumn + static_cast<long long>(units) * options.indentSpaces);
  }
  afterExponentWord = false;
}

bool LayoutEngine::wouldJoin(int next) const {
  const int last = lastByte;
  if (!kJoinable[static_cast<std::size_t>(last & 0xFF)] || !kJoinable[static_cast<std::size_t>(next & 0xFF)]) return false;
  if (last == next && isOneOf(last, "+-&|<>#/")) return true;  // ++ -- && || << >> ## //
  if ((last == '-' && next == '>') || (last == '/' && next == '*') || (last == '*' && next == '/')) return true;
  if (next == '=' && isOneOf(last, "+-*/%&|^<>=!")) return true;
  if (isIdentifierChar(last) && isIdentifierChar(next)) return true;
  return afterExponentWord && (next == '+' || next == '-');  // 1e -5 is not 1e-5
}

void LayoutEngine::writeText(std::string_view text, bool spaceBefore, bool dropIndent, bool forceSpace) {
  if (pendingIndent && !dropIndent) writeIndentUnits(1);
  pendingIndent = false;
  // Tokens go out back to back; where the source kept two apart and C would
  // read them joined as one token ("a - -b", "x / *p"), one space stays.
  if (!text.empty() && ((forceSpace && lastByte != ' ') ||
                        (spaceBefore && wouldJoin(static_cast<unsigned char>(text.front())))))
    put(' ');
  putText(text);
  if (!text.empty()) {
    int first = static_cast<unsigned char>(text.front());
    int final = static_cast<unsigned char>(text.back());
    afterExponentWord = isDigit(first) && isOneOf(final, "eEpP");
  }
}

void LayoutEngine::writeToken(bool dropIndent) { writeText(state.tokenText, state.spaceBefore, dropIndent, false); }

void LayoutEngine::breakLine(std::int16_t levels, std::int16_t sameLine) {
  if (!state.pendingComments.empty()) writeComment();
  lineEnd(levels, sameLine);
}

void LayoutEngine::lineEnd(std::int16_t levels, std::int16_t sameLine) {
  if (sameLine == 0) {
    emit('\n');
    outColumn = 0;
  }
  writeIndentUnits(levels + sameLine - 1);
  // Only a depth of exactly 0 owes nothing; a negative one still owes a unit.
  if (levels != 0 && sameLine == 0) pendingIndent = true;
}

void LayoutEngine::writeComment() {
  const PendingComments& comments = state.pendingComments;
  for (std::size_t i = 0; i < comments.size(); ++i) {
    // A "//" comment runs to the end of its output line: whatever follows it
    // there would become part of it, so the next comment starts a new line.
    if (i > 0 && comments[i - 1].commentKind != COMMENT_BLOCK) {
      emit('\n');
      outColumn = 0;
    }
    writeOneComment(comments[i]);
  }
  state.pendingComments.clear();
}

void LayoutEngine::writeOneComment(const PendingComment& comment) {
  switch (comment.commentKind) {
    case COMMENT_BLOCK:
      // Written where the output stands; the column count ignores it.
      emitText(comment.commentText);
      return;
    case COMMENT_OWN_LINE:
      // Column 0 whatever the depth; a line of indentation alone stays so.
      if (outColumn != 0) {
        emit('\n');
        outColumn = 0;
      }
      break;
    case COMMENT_TRAILING:
      putSpaces(toInt16(options.commentColumn - 1));
      break;
    case COMMENT_NONE:
      return;
  }
  fillWords(comment.commentText, comment.commentKind);
}

void LayoutEngine::continueComment(CommentKind kind) {
  emit('\n');
  outColumn = 0;
  if (kind == COMMENT_TRAILING) putSpaces(toInt16(options.commentColumn - 1));
  putText("//");
}

void LayoutEngine::fillWords(std::string_view text, CommentKind kind) {
  // Words are runs of anything but space and TAB; exactly one separator after
  // each word is consumed, so k separators in a row leave k - 1 empty words.
  bool freshLine = true;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = pos;
    while (end < text.size() && text[end] != ' ' && text[end] != '\t') ++end;
    std::string_view word = text.substr(pos, end - pos);
    // A word is never split: on a fresh line it goes out whatever its length.
    if (!freshLine && static_cast<long long>(word.size()) + outColumn >= options.commentMargin) {
      continueComment(kind);
      freshLine = true;
    }
    putText(word);
    put(' ');
    freshLine = false;
    pos = end == text.size() ? end : end + 1;
  }
}

void LayoutEngine::run() {
  LoopState s;
  for (;;) {
    TokenKind kind = scanner.nextToken();
    if (kind == TK_EOF) {
      // A comment still waiting is the user's text: it ends the output as
      // writeComment writes it, with no line end added.
      if (!state.pendingComments.empty()) writeComment();
      return;
    }
    dispatch(kind, s);
  }
}

void LayoutEngine::dispatch(TokenKind kind, LoopState& s) {
  // A "#" that begins its source line opens a directive.
  if (!directive.active && kind == TK_OTHER && state.firstOnLine && state.tokenText == "#") directive = {true, 0, false};
  if (directive.active) {
    onDirectiveToken(kind, s);
    return;
  }
  switch (kind) {
    case TK_KEYWORD: onKeyword(s); break;
    case TK_OPEN: onOpen(s); break;
    case TK_CLOSE: onClose(s); break;
    case TK_END: onEnd(s); break;
    case TK_WORD: onWord(s); break;
    case TK_NEWLINE: onNewline(s, false); break;
    default:
      s.lineBroken = false;
      writeToken(false);
      break;
  }
}

void LayoutEngine::onKeyword(LoopState& s) {
  s.lineBroken = false;
  writeToken(false);  // the keyword's text ends in its space
  TokenKind next = readAhead();
  // Only one group or word stays on the keyword's line.
  if (next == TK_GROUP || next == TK_WORD) {
    writeToken(false);
    next = readAhead();
  }
  if (next == TK_NEWLINE) next = readAhead();  // one line end after a header is dropped
  if (next == TK_OPEN) {
    // A braced body under unbraced headers: all of them become one level.
    if (s.openHeaders != 0) {
      s.openHeaders = 0;
      s.promotedLevels = toInt16(s.promotedLevels + 1);
      s.level = toInt16(s.level + 1);
    }
    if (options.braceStyle != 2) {
      breakLine(s.level, 0);
      s.lineBroken = true;
    }
  } else if (next != TK_END) {
    // The unbraced body starts a new line, one unit deeper per open header.
    s.openHeaders = toInt16(s.openHeaders + 1);
    breakLine(toInt16(s.level + s.openHeaders), 0);
    s.lineBroken = true;
  }
  handBack(next);
}

void LayoutEngine::onOpen(LoopState& s) {
  s.openHeaders = 0;
  if (!s.lineBroken && options.braceStyle != 2) breakLine(s.level, 0);
  if (options.braceStyle == 3) breakLine(1, 1);
  writeToken(false);
  s.level = toInt16(s.level + 1);
  breakLine(s.level, 0);
  s.lineBroken = true;
  TokenKind next = readAhead();
  if (next == TK_NEWLINE) next = readAhead();
  handBack(next);
}

void LayoutEngine::onClose(LoopState& s) {
  if (!s.lineBroken) breakLine(s.level, 0);
  s.lineBroken = true;
  s.openHeaders = 0;
  // Under style 3 the "}" keeps the owed unit and stands with its block.
  writeToken(options.braceStyle != 3);
  TokenKind next = readAhead();
  if (next == TK_END) {  // "};" stays together
    writeToken(false);
    next = readAhead();
  }
  if (next == TK_NEWLINE) next = readAhead();
  handBack(next);
  s.level = toInt16(s.level - (s.promotedLevels + 1));
  s.promotedLevels = 0;
  breakLine(s.level, 0);
  s.lineBroken = true;
}

void LayoutEngine::onEnd(LoopState& s) {
  s.lineBroken = false;
  s.openHeaders = 0;
  writeToken(false);
  TokenKind next = readAhead();
  if (options.joinStatements == 0 || next == TK_KEYWORD || next == TK_CLOSE) {
    if (!(options.braceStyle == 2 && next == TK_OPEN)) {
      breakLine(s.level, 0);
      s.lineBroken = true;
    }
  }
  if (next == TK_NEWLINE && options.joinStatements == 0) next = readAhead();
  handBack(next);
}

void LayoutEngine::onWord(LoopState& s) {
  s.lineBroken = false;
  writeToken(false);
  TokenKind next = readAhead();
  // Words that touch in the source (L"x", "a""b") stay touching.
  if ((next == TK_WORD || next == TK_KEYWORD) && state.spaceBefore) put(' ');
  handBack(next);
}

void LayoutEngine::onNewline(LoopState& s, bool endsDirective) {
  s.openHeaders = 0;
  bool breakDone = false;
  if (!state.pendingComments.empty()) {
    breakLine(s.level, 0);
    breakDone = true;
  }
  TokenKind next = readAhead();
  // Under style 2 a "{" on the next line joins the line before it, unless that
  // line is a directive, which must end where it ends.
  if (options.braceStyle == 2 && next == TK_OPEN && !endsDirective) {
    handBack(next);
    return;
  }
  if (!breakDone) breakLine(s.level, 0);
  s.lineBroken = true;
  handBack(next);
}

void LayoutEngine::onDirectiveToken(TokenKind kind, LoopState& s) {
  // No line break of its own and no change of depth inside a directive: it
  // is one logical line, which only a "\" continuation may spread.
  ++directive.tokens;
  if (directive.tokens == 2) directive.isDefine = kind == TK_WORD && state.tokenText == "define";
  if (directive.tokens == 3) directive.isDefine = directive.isDefine && kind == TK_WORD;
  switch (kind) {
    case TK_NEWLINE:
      directive.active = false;
      onNewline(s, true);
      return;
    case TK_WORD:
      onWord(s);
      return;
    default:
      break;
  }
  if (kind == TK_OTHER && state.tokenText == "\\") {
    onBackslash(s);
    return;
  }
  // "#define N (1)" is an object-like macro, "#define N(1)" a function-like one.
  if (directive.tokens == 4 && directive.isDefine && kind == TK_GROUP && state.spaceBefore && !pendingIndent &&
      lastByte != '\n')
    put(' ');
  s.lineBroken = false;
  writeToken(false);
}

void LayoutEngine::onBackslash(LoopState& s) {
  s.lineBroken = false;
  const bool spacedBefore = state.spaceBefore;
  TokenKind next = readAhead();
  if (next != TK_NEWLINE || state.spaceBefore || state.fromLineComment) {
    writeText("\\", spacedBefore, false, false);
    handBack(next);
    return;
  }
  // A continuation: the directive goes on on the next line. What the source
  // had around the "\" decides whether the two lines' tokens stay apart.
  TokenKind following = readAhead();
  if (spacedBefore || state.spaceBefore) {
    writeText("\\", false, false, true);
    lineEnd(s.level, 0);
  } else {
    writeText("\\", false, false, false);
    lineEnd(0, 0);
  }
  // Comments stay pending until the directive ends, so the "\" stays last.
  handBack(following);
}

}  // namespace kivra
