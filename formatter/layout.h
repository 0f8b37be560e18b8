// The layout engine: tokens in, the re-laid-out text out.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "formatter/layout_tokens.h"
#include "formatter/token.h"
#include "platform/conversions.h"
#include "platform/text_stream.h"

namespace kivra {

/// Watches one run of formatFile: sees the state that the scanner and the
/// layout engine share while the run lasts (the fuzz check bounds the memory
/// it holds). A run with no observer pays for none.
class FormatObserver {
 public:
  virtual ~FormatObserver() = default;
  /// The state exists and no byte has been read yet; it lives, and changes
  /// as the input is read, until finished().
  virtual void started(const TokenState& state) = 0;
  /// The last token and comment are written; the output is not flushed.
  virtual void finished(const TokenState& state) = 0;
};

/// Lays out the whole of in and writes it to out; returns 1 (there is no
/// failure path: any bytes give tokens). Holds no state between calls. An
/// observer, if given, is told when the run starts and finishes.
std::int16_t formatFile(platform::TextInput& in, platform::TextOutput& out, const FormatterOptions& options,
                        FormatObserver* observer = nullptr);

/// The writer of line ends, indentation, tokens and comments; also the main
/// loop's handlers, one per token kind.
class LayoutEngine {
 public:
  LayoutEngine(platform::TextOutput& output, LayoutTokens& tokenScanner, TokenState& tokenState,
               const FormatterOptions& formatterOptions)
      : out(output), scanner(tokenScanner), state(tokenState), options(formatterOptions) {}

  /// Runs the main loop to the end of input.
  void run();

 private:
  /// The statements whose bodies are still open, by depth, as far as the
  /// header keywords show them: under joined statements the statement after
  /// an unbraced body must begin a line of its own at the outer depth, or it
  /// would stand indented as if the header guarded it. Each depth holds a
  /// chain of headers, a run of headers one above the other counting as one
  /// link and every "do" as one of its own, since a "do" ends only with its
  /// "while (...);". Of fixed size: headers nested deeper than it holds are
  /// not seen, and the statements after them join as they always did.
  class OpenBodies {
   public:
    /// Where the body of the newest header stands.
    enum class Body : std::uint8_t {
      fresh,         // nothing of it is written yet
      condition,     // a word came after the keyword ("if constexpr"): its condition comes next
      begun,         // it is being written ("else x", "do x")
      braced,        // it is a block, still open
      waitingWhile,  // the newest header is a "do" whose body is over
      inWhile,       // ... and its "while" has come: the next ";" ends it
    };
    /// A header keyword at level (not "case" or "default", not the "while"
    /// of a "do"), with body fresh, condition or begun; a braced header is
    /// one statement of the body it stands in (braceOpens), except a "do",
    /// which comes here with body braced, since it ends only with its "while".
    void header(std::int16_t level, bool isDo, Body body);
    /// A "{" at level, after a header keyword or on its own: when nothing of
    /// the newest body is written yet, the block is that body.
    void braceOpens(std::int16_t level);
    /// A token of a statement, neither a header keyword nor a brace.
    void tokenWritten(std::int16_t level, bool group) {
      if (count == 0) return;
      Chain& c = chains[count - 1];
      if (c.level == level && (c.top == Body::fresh || c.top == Body::condition))
        c.top = group && c.top == Body::condition ? Body::fresh : Body::begun;
    }
    /// A "while" at level: true when it is the end of a "do" whose body is
    /// over, which it then waits for the ";" of.
    bool doEnds(std::int16_t level);
    /// A statement ended at level; true when it was the last of an unbraced
    /// body (or of several nested ones).
    bool statementEnds(std::int16_t level);
    /// A "}" took the depth back to level: the blocks deeper are closed, and a
    /// block that was a header's body ends that statement.
    void braceCloses(std::int16_t level);

   private:
    struct Chain {
      std::int16_t level = 0;
      std::uint8_t links = 0;     // 1 to kLinks
      Body top = Body::fresh;     // the body of the newest link
      std::uint32_t doLinks = 0;  // bit i: link i is a "do"
    };
    static constexpr std::uint8_t kLinks = 32;
    static constexpr std::size_t kDepths = 16;

    /// The chain at level, or nullptr; chains deeper than level are dropped.
    Chain* at(std::int16_t level);
    void pop(Chain& c);

    std::array<Chain, kDepths> chains{};
    std::size_t count = 0;
  };

  /// The main loop's own counters, which live for one run of the loop.
  struct LoopState {
    std::int16_t level = 0;           // no lower bound: an unmatched "}" goes below 0
    std::int16_t openHeaders = 0;     // headers whose body did not begin with "{"
    std::int16_t promotedLevels = 0;  // levels the next "}" takes back as well
    bool lineBroken = false;          // the line has just been broken
    // Under joined statements: the ";" just written ended an unbraced body,
    // and the line end after it is to come.
    bool bodyEndedBeforeLineEnd = false;
    OpenBodies bodies;
  };

  /// A preprocessor directive being laid out: it stays one logical line.
  struct Directive {
    bool active = false;
    int tokens = 0;         // tokens of the directive so far, "#" included
    bool isDefine = false;  // its second token is "define"
  };

  /// How writeText places a text after what was written last.
  struct Placement {
    // The source had white space before the text: one space stays where C
    // would read the two sides as one token ("a - -b", "x / *p").
    bool spacedInSource = false;
    bool forceSpace = false;  // one space goes before it, unless one stands there
    bool dropIndent = false;  // the owed indent unit is not written
  };

  /// Writes tokenText, after the owed indent unit unless dropIndent.
  void writeToken(bool dropIndent);
  /// writeToken for any token: one whose facts ask more of what follows it,
  /// or one that something is owed before.
  void writeTokenLeavingFacts(bool dropIndent);
  /// After a token's text that ends in "/" or a line end: whether that is a
  /// "??/" or a continuation's line end.
  void noteTextEnd(std::string_view text);
  /// The token just written ends a number: what may not touch it.
  void noteNumber();
  /// Writes a token's text and notes what its last bytes leave behind.
  void putTokenText(std::string_view text);
  /// Writes the pending comments, then (unless sameLine) a line end, then
  /// levels + sameLine - 1 indent units; owes the last unit to the next token.
  void breakLine(std::int16_t levels, std::int16_t sameLine);
  /// Writes every pending comment where the output stands and empties the list.
  void writeComment();

  void dispatch(TokenKind kind, LoopState& s);
  /// dispatch for a token of a directive, one that opens one, or the lines
  /// that "#if 0" turns off.
  void dispatchDirective(TokenKind kind, LoopState& s);
  void onKeyword(LoopState& s);
  /// Writes what stays on a header's line and reads the token after it;
  /// false where a group closed on a directive line, whose rest is the
  /// directive's.
  bool writeHeaderLine(TokenKind& next, bool& word);
  /// The line break before a header's body, by what begins it.
  void breakBeforeBody(LoopState& s, TokenKind next);
  void onOpen(LoopState& s);
  void onClose(LoopState& s);
  void onEnd(LoopState& s);
  void onWord(LoopState& s);
  void onNewline(LoopState& s, bool endsDirective);
  void onDirectiveToken(TokenKind kind, LoopState& s);
  void onBackslash(LoopState& s);
  void onVerbatim(LoopState& s);

  TokenKind readAhead() { return scanner.nextToken(); }

  /// breakLine without the comments: a continuation keeps them pending.
  /// Writes nothing after a token that the end of input cut off, nor right
  /// after a backslash.
  void lineEnd(std::int16_t levels, std::int16_t sameLine);
  /// lineEnd with no exception: the line end of a continuation.
  void writeLineEnd(std::int16_t levels, std::int16_t sameLine);
  /// Writes the pending comments before a token that the end of input cut
  /// off, ending the line after a "//" one.
  void writeCommentsBeforeLastToken();
  static bool holdsLineComment(const PendingComments& comments);
  /// Whether the token just read ahead is a "#" (or "%:") that opens no
  /// directive, or a backslash that continues the line to one: after a
  /// line break it would open one.
  bool strayHashAhead(TokenKind next) const {
    return (next == TK_OTHER || next == TK_WORD) && state.facts.noLineStart;
  }
  /// Whether the token just read ahead is a "*" that touches the "." that
  /// a word ended in, which C++ reads as one ".*": no line break may split it.
  bool memberPointerAhead(TokenKind next) const {
    if (next != TK_OTHER || state.facts.spaceBefore) return false;
    return (lastByte == '.' && !afterNumber && state.tokenText[0] == '*') || state.tokenText.starts_with(".*");
  }
  /// Whether the TK_OTHER token is a backslash, with the blanks between it
  /// and its line end if any.
  bool isBackslash() const;
  /// Writes a token's text, after the owed indent unit and the one space
  /// that placement asks for; a text that would run on a literal its line
  /// end cut short goes on the next line. Always inlined: the common token
  /// is written with no call, its placement in registers.
  [[gnu::always_inline]] inline void writeText(std::string_view text, Placement placement);
  /// Whether text that begins with the byte next would join the bytes
  /// written last into one C token.
  bool wouldJoin(int next) const;
  void writeOneComment(const PendingComment& comment);
  /// Whether a "/" written next would join the bytes written last: after a
  /// "/" (not the end of a block comment) or after "??", which makes "??/".
  bool joinsASlash() const {
    return (lastByte == '/' && !afterBlockComment) || (lastByte == '?' && prevByte == '?');
  }
  void fillWords(std::string_view text, CommentKind kind);
  /// fillWords for a text whose only separator is the space, with no line
  /// end in it, whose columns stay far from the wrap of outColumn.
  void fillSpacedWords(std::string_view text, CommentKind kind);
  void continueComment(CommentKind kind);

  // The writers. Every byte goes out through emit, emitText or emitSpaces,
  // so lastByte and prevByte are always the last two bytes written; those
  // three leave outColumn alone. The others (put, putText, putSpaces,
  // newLine, writeIndentUnits) also move outColumn over what they wrote.
  /// Writes the indent units a line break owes, which wait for the next byte
  /// so that the output never ends in indentation.
  void payIndent() {
    if (owedUnits_ > 0) writeOwedUnits();
  }
  void writeOwedUnits();
  /// One more indent unit owed, counted in outColumn as writeIndentUnits counts it.
  void oweUnit();
  void emit(int c) {
    payIndent();
    afterTrigraphBackslash = false;
    afterContinuationText = false;
    out.put(c);
    afterBlockComment = false;
    prevByte = lastByte;
    lastByte = c;
    afterNumber = false;
    afterExponent = false;
    afterHeaderName = false;
    if (c == '\n') lineMustEnd = false;
  }
  void emitText(std::string_view text) {
    if (text.empty()) return;
    payIndent();
    afterTrigraphBackslash = false;
    afterContinuationText = false;
    out.write(text);
    afterBlockComment = false;
    prevByte = text.size() > 1 ? static_cast<unsigned char>(text[text.size() - 2]) : lastByte;
    lastByte = static_cast<unsigned char>(text.back());
    afterNumber = false;
    afterExponent = false;
    afterHeaderName = false;
  }
  void emitSpaces(std::size_t n) {
    if (n == 0) return;
    payIndent();
    afterTrigraphBackslash = false;
    afterContinuationText = false;
    out.fill(' ', n);
    afterBlockComment = false;
    prevByte = n > 1 ? ' ' : lastByte;
    lastByte = ' ';
    afterNumber = false;
    afterExponent = false;
    afterHeaderName = false;
  }
  void put(int c) {
    emit(c);
    outColumn = platform::toInt16(outColumn + 1);
  }
  void putText(std::string_view text) {
    emitText(text);
    // Every character counts one column, a TAB or line feed inside a token too.
    outColumn = platform::toInt16(outColumn + static_cast<long long>(text.size()));
  }
  /// Spaces up to untilColumn, none when the output stands there or beyond.
  void putSpaces(std::int16_t untilColumn);
  /// A line end: the next byte stands in column 0.
  void newLine() {
    emit('\n');
    outColumn = 0;
  }
  /// units indent units (TABs or indentSpaces spaces each); none for units <= 0.
  void writeIndentUnits(int units);

  platform::TextOutput& out;
  LayoutTokens& scanner;
  TokenState& state;
  const FormatterOptions& options;
  Directive directive;
  std::int16_t outColumn = 0;      // column of the next character, from 0
  bool pendingIndent = false;      // the next token is owed one indent unit
  int owedUnits_ = 0;              // indent units of a line break, counted in outColumn, not yet written
  int lastByte = '\n';             // the output starts like a fresh line
  int prevByte = '\n';             // the byte before lastByte
  bool afterNumber = false;        // the last bytes written end a number (1, 0x1p, 12_m)
  bool afterExponent = false;      // ... that ends in an exponent's letter (1e, 0x1p, 0xFE)
  bool afterHeaderName = false;    // the last bytes written end a <...> file name
  bool lineMustEnd = false;        // a literal that its line end cut short was written last
  bool afterBlockComment = false;  // the last bytes written are a block comment's "*/"
  bool outputEnded = false;              // the end of input cut off the last token written: nothing may follow
  bool afterTrigraphBackslash = false;  // the last bytes written are "??/"
  bool afterContinuationText = false;   // ... a token's text that ends in a continuation's line end
};

}  // namespace kivra
