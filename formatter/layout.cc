#include "formatter/layout.h"

#include <algorithm>
#include <cstdint>

#include "formatter/char_class.h"
#include "formatter/touching.h"
#include "platform/conversions.h"

namespace kivra {

using platform::toInt16;

namespace {

// Whether a text ends in a line end that a backslash (or "??/") and blanks
// before it make a continuation of in some reading.
bool endsInContinuation(std::string_view text) {
  if (!text.ends_with('\n')) return false;
  text.remove_suffix(1);
  while (!text.empty() && hasClass(static_cast<unsigned char>(text.back()), kLineSpace)) text.remove_suffix(1);
  return text.ends_with('\\') || text.ends_with("?\?/");
}

}  // namespace


std::int16_t formatFile(platform::TextInput& in, platform::TextOutput& out, const FormatterOptions& options,
                        FormatObserver* observer) {
  TokenState state;
  LayoutTokens tokens(in, options, state);
  LayoutEngine engine(out, tokens, state, options);
  if (observer != nullptr) observer->started(state);
  engine.run();
  if (observer != nullptr) observer->finished(state);
  return 1;
}

void LayoutEngine::putSpaces(std::int16_t untilColumn) {
  if (outColumn >= untilColumn) return;
  emitSpaces(static_cast<std::size_t>(untilColumn - outColumn));
  outColumn = untilColumn;
}

inline void LayoutEngine::writeOwedUnits() {
  const auto n = static_cast<std::size_t>(owedUnits_);
  owedUnits_ = 0;
  const std::size_t width = options.indentSpaces == 0 ? 1 : static_cast<std::size_t>(options.indentSpaces);
  out.fill(options.indentSpaces == 0 ? '\t' : ' ', n * width);
  prevByte = n * width > 1 ? (options.indentSpaces == 0 ? '\t' : ' ') : lastByte;
  lastByte = options.indentSpaces == 0 ? '\t' : ' ';
}

inline void LayoutEngine::oweUnit() {
  ++owedUnits_;
  outColumn = toInt16(outColumn + (options.indentSpaces == 0 ? options.tabWidth : options.indentSpaces));
}

inline void LayoutEngine::writeIndentUnits(int units) {
  if (units <= 0) return;
  payIndent();
  const auto n = static_cast<std::size_t>(units);
  if (options.indentSpaces == 0) {
    out.fill('\t', n);
    prevByte = n > 1 ? '\t' : lastByte;
    lastByte = '\t';
    // A TAB counts tabWidth wherever it stands: there are no tab stops.
    outColumn = toInt16(outColumn + static_cast<long long>(units) * options.tabWidth);
  } else {
    out.fill(' ', n * static_cast<std::size_t>(options.indentSpaces));
    prevByte = n * static_cast<std::size_t>(options.indentSpaces) > 1 ? ' ' : lastByte;
    lastByte = ' ';
    outColumn = toInt16(outColumn + static_cast<long long>(units) * options.indentSpaces);
  }
  afterNumber = false;
  afterExponent = false;
  afterHeaderName = false;
}

inline bool LayoutEngine::wouldJoin(int next) const {
  // The tail is put together only for the rules: the bytes most tokens meet
  // at, and two words, which always join, are told from the bytes alone.
  if (!hasClass(lastByte, kJoinable) || !hasClass(next, kJoinable)) return false;
  if (hasClass(lastByte, kWordStart) && hasClass(next, kWordStart)) return true;
  return joinsByRule({lastByte, prevByte, afterNumber, afterExponent, afterHeaderName}, next);
}

inline void LayoutEngine::putTokenText(std::string_view text) {
  putText(text);
  // Most texts end in neither "/" nor a line end: putText has noted that
  // they leave no "??/" and no continuation's line end.
  if (lastByte == '/' || lastByte == '\n') noteTextEnd(text);
}

void LayoutEngine::noteTextEnd(std::string_view text) {
  // "??/" is a backslash where trigraphs are replaced.
  afterTrigraphBackslash = lastByte == '/' && text.ends_with("?\?/");
  // A stretch may end in a continuation's line end.
  afterContinuationText = lastByte == '\n' && endsInContinuation(text);
}

inline void LayoutEngine::writeText(std::string_view text, Placement placement) {
  // Nothing may follow a literal that its line end cut short on that line:
  // a compiler would read it into the literal.
  if (lineMustEnd && !text.empty()) newLine();
  if (pendingIndent && !placement.dropIndent) writeIndentUnits(1);
  pendingIndent = false;
  // Tokens go out back to back; where the source kept two apart and C would
  // read them joined as one token ("a - -b", "x / *p"), one space stays.
  if (!text.empty() && ((placement.forceSpace && lastByte != ' ') ||
                        (placement.spacedInSource && wouldJoin(static_cast<unsigned char>(text.front())))))
    put(' ');
  putTokenText(text);
}

inline void LayoutEngine::writeToken(bool dropIndent) {
  // Most tokens are whole, nothing is owed before them but indentation (no
  // line to end, no space kept) and they leave nothing behind them that a
  // later one must mind: one test lets them pass, and they go out as they are.
  const TokenFacts& facts = state.facts;
  const std::string_view text = state.tokenText;
  if ((facts.openAtEnd | facts.directiveGoesOn | facts.openLiteral | facts.keepSpace | facts.headerName |
       lineMustEnd) ||
      text.empty()) {
    writeTokenLeavingFacts(dropIndent);
    return;
  }
  // The token's own indent unit goes out in one run with those that the line
  // break owes; those follow its line end, which joins nothing either, so
  // they may go out before the space test.
  if (pendingIndent) {
    pendingIndent = false;
    if (!dropIndent) oweUnit();
  }
  payIndent();
  if (facts.spaceBefore && wouldJoin(static_cast<unsigned char>(text.front()))) put(' ');
  putTokenText(text);
  if (facts.number) noteNumber();
}

void LayoutEngine::noteNumber() {
  afterNumber = true;
  const char last = state.tokenText.back();
  afterExponent = last == 'e' || last == 'E' || last == 'p' || last == 'P';
}

void LayoutEngine::writeTokenLeavingFacts(bool dropIndent) {
  const TokenFacts& facts = state.facts;
  // A token that the end of input cut off inside a literal, raw string,
  // header name or comment would take in whatever followed it: the comments
  // still waiting go before it, and nothing at all comes after it.
  // On a directive line a "//" comment there would end the directive before
  // the token: the comments go after it then, on a line of their own (the
  // line end ends a literal, header name or "//" comment that the end of
  // input cut off; in a block comment they are white space as well).
  const bool commentsAfter = facts.openAtEnd && directive.active && holdsLineComment(state.pendingComments);
  if (facts.openAtEnd && !commentsAfter) writeCommentsBeforeLastToken();
  writeText(state.tokenText, {.spacedInSource = facts.spaceBefore,
                              .forceSpace = facts.keepSpace && outColumn != 0,
                              .dropIndent = dropIndent});
  if (commentsAfter) {
    newLine();
    writeComment();
  }
  if (facts.openAtEnd) outputEnded = true;
  // The rest of the line after a group that closed on a directive line
  // belongs to that directive (whose name is behind it).
  if (facts.directiveGoesOn && !directive.active) directive = {true, 2, false};
  if (facts.openLiteral) lineMustEnd = true;
  afterHeaderName = facts.headerName;
  if (facts.number) noteNumber();
}

bool LayoutEngine::holdsLineComment(const PendingComments& comments) {
  for (std::size_t i = 0; i < comments.size(); ++i)
    if (comments[i].commentKind != COMMENT_BLOCK) return true;
  return false;
}

void LayoutEngine::writeCommentsBeforeLastToken() {
  const PendingComments& comments = state.pendingComments;
  if (comments.empty()) return;
  const bool lineComment = comments[comments.size() - 1].commentKind != COMMENT_BLOCK;
  writeComment();
  if (lineComment) newLine();
}

void LayoutEngine::breakLine(std::int16_t levels, std::int16_t sameLine) {
  if (!state.pendingComments.empty()) {
    const PendingComments& comments = state.pendingComments;
    const bool runsToLineEnd = comments[comments.size() - 1].commentKind != COMMENT_BLOCK;
    const std::int16_t indentColumn = outColumn;
    writeComment();
    // A "//" comment runs to the end of its line: a break that stays on the
    // line (the unit before a style-3 "{") goes on after a line end instead,
    // indented as the line was.
    if (sameLine != 0 && runsToLineEnd) {
      newLine();
      writeIndentUnits(indentColumn / (options.indentSpaces == 0 ? options.tabWidth : options.indentSpaces));
    }
  }
  lineEnd(levels, sameLine);
}

void LayoutEngine::lineEnd(std::int16_t levels, std::int16_t sameLine) {
  // Nothing follows a token that the end of input cut off; and a line end
  // right after a backslash would make a continuation of it: that line goes
  // on instead.
  if (outputEnded || (sameLine == 0 && (lastByte == '\\' || (lastByte == '/' && afterTrigraphBackslash)))) return;
  writeLineEnd(levels, sameLine);
}

void LayoutEngine::writeLineEnd(std::int16_t levels, std::int16_t sameLine) {
  if (sameLine == 0) {
    newLine();
    // The units wait for what follows: the output never ends in them.
    const int units = levels - 1;
    if (units > 0) {
      owedUnits_ = units;
      const int width = options.indentSpaces == 0 ? options.tabWidth : options.indentSpaces;
      outColumn = toInt16(outColumn + static_cast<long long>(units) * width);
    }
  } else {
    writeIndentUnits(levels + sameLine - 1);
  }
  // Only a depth of exactly 0 owes nothing; a negative one still owes a unit.
  if (levels != 0 && sameLine == 0) pendingIndent = true;
}

void LayoutEngine::writeComment() {
  // A comment goes on a line of its own after a literal that its line end cut
  // short, and after a backslash-newline (or "??/", blanks and a line end): there it would continue the line
  // before and could join its last byte ("/" and "/*" make "//*"). On a
  // directive line a line end there would end the directive: a space keeps
  // them apart instead.
  const bool afterContinuation = (prevByte == '\\' && lastByte == '\n') || afterContinuationText;
  if (afterContinuation && directive.active && !lineMustEnd) {
    put(' ');
  } else if (lineMustEnd || afterContinuation) {
    newLine();
  }
  const PendingComments& comments = state.pendingComments;
  for (std::size_t i = 0; i < comments.size(); ++i) {
    // A "//" comment runs to the end of its output line: whatever follows it
    // there would become part of it, so the next comment starts a new line.
    if (i > 0 && comments[i - 1].commentKind != COMMENT_BLOCK) newLine();
    writeOneComment(comments[i]);
  }
  state.pendingComments.clear();
}

void LayoutEngine::writeOneComment(const PendingComment& comment) {
  switch (comment.commentKind) {
    case COMMENT_BLOCK:
      // Written where the output stands; the column count ignores it.
      if (joinsASlash()) put(' ');  // "/" and "/*" would make "//*", "??" and "/*" the trigraph "??/"
      emitText(comment.commentText);
      afterBlockComment = true;
      return;
    case COMMENT_OWN_LINE:
      // Column 0 whatever the depth; a line of indentation alone stays so.
      // Right after a backslash a line end would continue the line, so the
      // comment stays on it.
      if (lastByte == '\\') {
        put(' ');
      } else if (outColumn != 0) {
        newLine();
      }
      break;
    case COMMENT_TRAILING:
      putSpaces(toInt16(options.commentColumn - 1));
      if (joinsASlash()) put(' ');  // "/" and "//" would make "///", "??" and "//" the trigraph "??/"
      break;
    case COMMENT_NONE:
      return;
  }
  fillWords(comment.commentText, comment.commentKind);
}

void LayoutEngine::continueComment(CommentKind kind) {
  newLine();
  if (kind == COMMENT_TRAILING) putSpaces(toInt16(options.commentColumn - 1));
  putText("//");
}

void LayoutEngine::fillWords(std::string_view text, CommentKind kind) {
  // Words are runs of anything but space and TAB; exactly one separator after
  // each word is consumed, so k separators in a row leave k - 1 empty words.
  // Each word goes out with a space after it.
  const bool continued = text.find('\n') != text.npos;
  // Far from the column count's wrap, with space the only separator and no
  // continuation, the words of a line go out as the text stands.
  const long long widest = std::max<long long>({outColumn, options.commentColumn, 0}) + 3;
  if (!continued && widest + static_cast<long long>(text.size()) <= INT16_MAX && text.find('\t') == text.npos) {
    fillSpacedWords(text, kind);
    return;
  }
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
    // A backslash-newline continues the comment on the next line, where the
    // column starts again.
    if (continued) {
      if (std::size_t lineEnd = word.rfind('\n'); lineEnd != word.npos)
        outColumn = toInt16(static_cast<long long>(word.size() - lineEnd - 1));
    }
    put(' ');
    freshLine = false;
    pos = end == text.size() ? end : end + 1;
  }
}

void LayoutEngine::fillSpacedWords(std::string_view text, CommentKind kind) {
  // Every space ends a word, so each output line is one piece of the text:
  // its first word whatever its length, then every word that ends before the
  // margin. A word that begins k bytes after the line's first stands in
  // column outColumn + k.
  std::size_t pos = 0;
  while (pos < text.size()) {
    const long long limit = static_cast<long long>(pos) + options.commentMargin - outColumn;
    if (static_cast<long long>(text.size()) < limit) {
      // The rest fits, with the space after its last word unless it ends in one.
      putText(text.substr(pos));
      if (text.back() != ' ') put(' ');
      return;
    }
    std::size_t lineEnd = std::min(text.find(' ', pos), text.size());  // the end of the first word
    if (static_cast<long long>(lineEnd) < limit) lineEnd = text.rfind(' ', static_cast<std::size_t>(limit - 1));
    if (lineEnd == text.size()) {
      putText(text.substr(pos));
      put(' ');
      return;
    }
    // The line's words with the space after the last of them.
    putText(text.substr(pos, lineEnd + 1 - pos));
    pos = lineEnd + 1;
    if (pos < text.size()) continueComment(kind);
  }
}

LayoutEngine::OpenBodies::Chain* LayoutEngine::OpenBodies::at(std::int16_t level) {
  while (count != 0 && chains[count - 1].level > level) --count;
  return count != 0 && chains[count - 1].level == level ? &chains[count - 1] : nullptr;
}

void LayoutEngine::OpenBodies::pop(Chain& c) {
  --c.links;
  // The link below was a header whose body was being written: the statement
  // just ended was part of it.
  c.top = Body::begun;
  if (c.links == 0) --count;
}

void LayoutEngine::OpenBodies::header(std::int16_t level, bool isDo, Body body) {
  Chain* c = at(level);
  if (c == nullptr) {
    if (count == kDepths) return;
    c = &chains[count++];
    *c = Chain{.level = level};
  }
  const bool onDo = c->links != 0 && ((c->doLinks >> (c->links - 1)) & 1u) != 0;
  // Headers one above the other end together, at the same ";".
  if (!isDo && c->links != 0 && !onDo) {
    c->top = body;
    return;
  }
  if (c->links == kLinks) return;
  const std::uint32_t bit = 1u << c->links;
  c->doLinks = isDo ? (c->doLinks | bit) : (c->doLinks & ~bit);
  ++c->links;
  c->top = body;
}

void LayoutEngine::OpenBodies::braceOpens(std::int16_t level) {
  Chain* c = at(level);
  if (c != nullptr && c->top == Body::fresh) c->top = Body::braced;
}

bool LayoutEngine::OpenBodies::doEnds(std::int16_t level) {
  Chain* c = at(level);
  if (c == nullptr || c->top != Body::waitingWhile) return false;
  c->top = Body::inWhile;
  return true;
}

bool LayoutEngine::OpenBodies::statementEnds(std::int16_t level) {
  Chain* c = at(level);
  if (c == nullptr) return false;
  bool ended = false;
  while (c->links != 0) {
    if (((c->doLinks >> (c->links - 1)) & 1u) == 0) {
      pop(*c);
      ended = true;
    } else if (c->top == Body::inWhile || c->top == Body::waitingWhile) {
      // The "do" statement is whole: it may itself be the body of a header.
      pop(*c);
    } else {
      // The body of a "do" is over; its "while" is still to come.
      c->top = Body::waitingWhile;
      return true;
    }
  }
  return ended;
}

void LayoutEngine::OpenBodies::braceCloses(std::int16_t level) {
  Chain* c = at(level);
  if (c != nullptr && c->top == Body::braced) statementEnds(level);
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
  // Most tokens are in no directive and in no lines that "#if 0" turns off:
  // one test lets them pass to their handler.
  if (directive.active || state.facts.verbatim || state.facts.directiveStart) {
    dispatchDirective(kind, s);
    return;
  }
  switch (kind) {
    case TK_WORD:
      s.bodies.tokenWritten(s.level, false);
      onWord(s);
      break;
    case TK_KEYWORD: onKeyword(s); break;
    case TK_OPEN: onOpen(s); break;
    case TK_CLOSE: onClose(s); break;
    case TK_END: onEnd(s); break;
    case TK_NEWLINE: onNewline(s, false); break;
    default:
      s.bodies.tokenWritten(s.level, kind == TK_GROUP);
      if (kind == TK_OTHER && isBackslash()) {
        onBackslash(s);
        break;
      }
      s.lineBroken = false;
      writeToken(false);
      break;
  }
}

void LayoutEngine::dispatchDirective(TokenKind kind, LoopState& s) {
  if (state.facts.verbatim) {
    onVerbatim(s);
    return;
  }
  if (!directive.active) {
    directive = {true, 0, false};
    // Block comments before the "#" on its line stay before it: moved to the
    // end of the directive they would become part of a macro or a message.
    // A "//" comment waiting from an earlier line keeps waiting for the
    // directive's line end.
    const PendingComments& comments = state.pendingComments;
    bool onlyBlocks = !comments.empty();
    for (std::size_t i = 0; i < comments.size(); ++i) onlyBlocks = onlyBlocks && comments[i].commentKind == COMMENT_BLOCK;
    if (onlyBlocks) {
      if (pendingIndent) writeIndentUnits(1);
      pendingIndent = false;
      writeComment();
    }
  }
  onDirectiveToken(kind, s);
}

void LayoutEngine::onKeyword(LoopState& s) {
  // What the keyword is, told while its text is at hand: "case" and
  // "default" head no body, and the "while" after the body of a "do" ends it.
  const std::string_view keyword = state.tokenText;
  const bool isLabel = keyword == "case " || keyword == "default ";
  const bool isDo = keyword == "do ";
  // The one word that stays on the line of "else" or "do" is its body; after
  // any other header it comes before the condition.
  const bool wordIsBody = isDo || keyword == "else ";
  const bool endsDo = keyword == "while " && s.bodies.doEnds(s.level);
  s.lineBroken = false;
  writeToken(false);  // the keyword's text ends in its space
  TokenKind next = TK_NONE;
  bool word = false;
  if (!writeHeaderLine(next, word)) return;
  // A braced header is a statement whole, closed by its "}" (a body of which
  // it is the first token ends there too); a "do" still waits for its "while".
  if (isLabel)
    s.bodies.tokenWritten(s.level, false);
  else if (next == TK_OPEN && !isDo && !endsDo)
    s.bodies.braceOpens(s.level);
  else if (!endsDo)
    s.bodies.header(s.level, isDo,
                    next == TK_OPEN ? OpenBodies::Body::braced
                    : !word         ? OpenBodies::Body::fresh
                    : wordIsBody    ? OpenBodies::Body::begun
                                    : OpenBodies::Body::condition);
  breakBeforeBody(s, next);
  scanner.handBack(next);
}

bool LayoutEngine::writeHeaderLine(TokenKind& next, bool& word) {
  next = readAhead();
  // Only one group or word stays on the keyword's line.
  if (next == TK_GROUP || next == TK_WORD) {
    word = next == TK_WORD;
    writeToken(false);
    if (directive.active) return false;  // a group that closed on a directive line: the line is the directive's
    next = readAhead();
    // A literal that touches its prefix (case L'a':) is one token to C.
    while (word && next == TK_WORD && !state.facts.spaceBefore) {
      writeToken(false);
      next = readAhead();
    }
  }
  if (next == TK_NEWLINE) next = readAhead();  // one line end after a header is dropped
  return true;
}

void LayoutEngine::breakBeforeBody(LoopState& s, TokenKind next) {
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
  } else if (next != TK_END && !strayHashAhead(next) && !memberPointerAhead(next)) {
    // The unbraced body starts a new line, one unit deeper per open header.
    s.openHeaders = toInt16(s.openHeaders + 1);
    breakLine(toInt16(s.level + s.openHeaders), 0);
    s.lineBroken = true;
  }
}

void LayoutEngine::onOpen(LoopState& s) {
  s.openHeaders = 0;
  s.bodies.braceOpens(s.level);
  if (!s.lineBroken && options.braceStyle != 2) breakLine(s.level, 0);
  if (options.braceStyle == 3) breakLine(1, 1);
  writeToken(false);
  s.level = toInt16(s.level + 1);
  // breakLine, with the line end held back until the next token is known:
  // reading it writes nothing, and a "#" that opens no directive must not
  // start a line.
  // A "//" comment waits for the line end, which a token that may not
  // begin a line puts off.
  const bool lineComment = holdsLineComment(state.pendingComments);
  if (!lineComment && !state.pendingComments.empty()) writeComment();
  TokenKind next = readAhead();
  s.lineBroken = !strayHashAhead(next);
  if (s.lineBroken && lineComment) writeComment();
  if (s.lineBroken) lineEnd(s.level, 0);
  if (next == TK_NEWLINE) next = readAhead();
  scanner.handBack(next);
}

void LayoutEngine::onClose(LoopState& s) {
  if (!s.lineBroken) breakLine(s.level, 0);
  s.lineBroken = true;
  s.openHeaders = 0;
  // Under style 3 the "}" keeps the owed unit and stands with its block.
  writeToken(options.braceStyle != 3);
  TokenKind next = readAhead();
  bool endsStatement = false;
  if (next == TK_END) {  // "};" stays together
    endsStatement = state.tokenText == ";";
    writeToken(false);
    next = readAhead();
  }
  if (next == TK_NEWLINE) next = readAhead();
  scanner.handBack(next);
  s.level = toInt16(s.level - (s.promotedLevels + 1));
  s.promotedLevels = 0;
  // The line breaks after "}" in any case; what ended here is only noted.
  s.bodies.braceCloses(s.level);
  if (endsStatement) s.bodies.statementEnds(s.level);
  s.lineBroken = !strayHashAhead(next);
  if (s.lineBroken) breakLine(s.level, 0);
}

void LayoutEngine::onEnd(LoopState& s) {
  s.lineBroken = false;
  s.openHeaders = 0;
  bool bodyEnded = false;
  if (state.tokenText == ";")
    bodyEnded = s.bodies.statementEnds(s.level) && options.joinStatements != 0;
  else
    s.bodies.tokenWritten(s.level, false);
  writeToken(false);
  TokenKind next = readAhead();
  // Joined statements share a line only at one depth: the statement after an
  // unbraced body begins a line at the outer depth, or it would stand
  // indented as the body, as if the header guarded it. A line end to come
  // makes that line itself; the end of input needs none.
  s.bodyEndedBeforeLineEnd = bodyEnded && next == TK_NEWLINE;
  const bool breaksBody = bodyEnded && next != TK_NEWLINE && next != TK_EOF;
  if ((options.joinStatements == 0 || next == TK_KEYWORD || next == TK_CLOSE || breaksBody) && !strayHashAhead(next)) {
    if (breaksBody || !(options.braceStyle == 2 && next == TK_OPEN)) {
      breakLine(s.level, 0);
      s.lineBroken = true;
    }
  }
  if (next == TK_NEWLINE && options.joinStatements == 0) next = readAhead();
  scanner.handBack(next);
}

void LayoutEngine::onWord(LoopState& s) {
  s.lineBroken = false;
  writeToken(false);
  TokenKind next = readAhead();
  // Words that touch in the source (L"x", "a""b") stay touching.
  if ((next == TK_WORD || next == TK_KEYWORD) && state.facts.spaceBefore) put(' ');
  scanner.handBack(next);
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
  // line is a directive, which must end where it ends, or the end of an
  // unbraced body, after which the block is a statement of the outer depth.
  const bool afterBody = s.bodyEndedBeforeLineEnd;
  s.bodyEndedBeforeLineEnd = false;
  if (options.braceStyle == 2 && next == TK_OPEN && !endsDirective && !afterBody) {
    scanner.handBack(next);
    return;
  }
  if (!breakDone) breakLine(s.level, 0);
  s.lineBroken = true;
  scanner.handBack(next);
}

void LayoutEngine::onDirectiveToken(TokenKind kind, LoopState& s) {
  // No line break of its own and no change of depth inside a directive: it
  // is one logical line, which only a "\" continuation may spread. A
  // continuation is no token of it.
  if (kind == TK_OTHER && isBackslash()) {
    onBackslash(s);
    return;
  }
  ++directive.tokens;
  if (directive.tokens == 2) {
    directive.isDefine = kind == TK_WORD && state.facts.defineName;
  }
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
  // "#define N (1)" is an object-like macro, "#define N(1)" a function-like
  // one; and C99 wants white space after the name of an object-like macro
  // whatever follows it ("#define NEG - 1", "#define CLOSE )").
  if (directive.tokens == 4 && directive.isDefine && state.facts.spaceBefore && !pendingIndent && owedUnits_ == 0 &&
      lastByte != '\n' && lastByte != ' ' && lastByte != '\t')
    put(' ');
  s.lineBroken = false;
  writeToken(false);
}

bool LayoutEngine::isBackslash() const {
  std::string_view text = state.tokenText;
  if (text.empty() || text[0] != '\\') return false;
  for (char c : text.substr(1))
    if (!hasClass(static_cast<unsigned char>(c), kLineSpace)) return false;
  return true;
}

void LayoutEngine::onBackslash(LoopState& s) {
  s.lineBroken = false;
  const bool spacedBefore = state.facts.spaceBefore;
  // The blanks between a backslash and its line end, which gcc and clang
  // read as a continuation and the language as a stray backslash and a line
  // end, stay in its text; the line end ends a directive as any other does.
  const std::string text(state.tokenText);  // reading ahead moves the token's text on
  const bool blanksBeforeLineEnd = text.size() > 1;
  TokenKind next = readAhead();
  if (next != TK_NEWLINE || state.facts.spaceBefore || state.facts.fromLineComment) {
    writeText(text, {.spacedInSource = spacedBefore});
    scanner.handBack(next);
    return;
  }
  if (blanksBeforeLineEnd) directive.active = false;
  // A continuation: a compiler joins the two lines before it reads tokens,
  // so it stays as it is, nothing is written after the backslash, and the
  // line it continues is neither indented nor joined, except where the
  // source had white space on either side of it.
  TokenKind following = readAhead();
  if (spacedBefore || state.facts.spaceBefore) {
    writeText(text, {.forceSpace = true});
    writeLineEnd(s.level, 0);
  } else {
    writeText(text, {});
    writeLineEnd(0, 0);
  }
  s.lineBroken = true;
  // Comments stay pending, so the "\" stays last on its line.
  scanner.handBack(following);
}

void LayoutEngine::onVerbatim(LoopState& s) {
  // The lines of a group that "#if 0" turns off go out as they stand, after
  // the comments of the "#if 0" line; the #else, #elif or #endif line that
  // ends the group goes on as a directive.
  if (!state.pendingComments.empty()) writeComment();
  pendingIndent = false;
  const std::string_view text = state.tokenText;
  emitText(text);
  outColumn = toInt16(static_cast<long long>(text.size() - text.rfind('\n') - 1));
  // They begin with a line end: a literal cut short before it has ended,
  // and the directive line goes on.
  lineMustEnd = false;
  directive = {true, 2, false};
  s.lineBroken = false;
}

}  // namespace kivra
