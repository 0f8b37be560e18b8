// The token scanner: source bytes in, one token per call out.
#pragma once

#include <cassert>
#include <cstdint>
#include <string>

#include "formatter/token.h"
#include "platform/text_stream.h"

namespace kivra {

/// Whether a "<" or quote that comes next may begin a header name: not at
/// all, for C and C++ alike, or only for C, which reads __has_include right
/// after a literal as a name of its own where C++ reads the literal's suffix.
enum class HeaderName : std::uint8_t { kNone, kBoth, kOnlyInC };

/// Turns the source into words, literals, whole bracketed groups, delimiters,
/// line ends and comments. It is no full lexer: a bracketed group is returned
/// as one token, so that the layout engine never breaks a line inside it.
class Scanner {
 public:
  Scanner(platform::TextInput& input, const FormatterOptions& formatterOptions, TokenState& tokenState)
      : in(input), options(formatterOptions), state(tokenState) {}

  /// Returns the next token kind; its text is left in state.tokenText, the
  /// facts about it in state.facts, and any comment passed on the way is
  /// added to state.pendingComments.
  TokenKind nextToken() {
    // A handed-back token comes first; nothing is read and nothing else changes.
    if (handedBack != TK_NONE) {
      TokenKind kind = handedBack;
      handedBack = TK_NONE;
      return kind;
    }
    TokenKind kind = scanToken();
    state.facts = facts;
    return kind;
  }

  /// Gives the token just returned back: the next nextToken returns it again,
  /// with its text and facts as they are. One token at most is handed back.
  void handBack(TokenKind kind) {
    assert(handedBack == TK_NONE && kind != TK_NONE);
    handedBack = kind;
  }

  bool atLineStart = true;     // just returned a line end, no white space since
  bool afterOperator = false;  // last thing emitted was an operator ("=" spacing)

 private:
  /// Where the scanner stands in a preprocessor directive line; a few
  /// directives decide how the rest of their line is read.
  enum class Directive : std::uint8_t {
    None,           // no directive line
    Name,           // after the "#" that opens one: its name comes next
    Include,        // after #include, #include_next, #import: a <...> header name may come
    Text,           // after #error, #warning, #pragma message: the rest is text
    Pragma,         // after #pragma: "message" may come
    Condition,      // after #if, #elif: a lone 0 turns the group off
    ZeroCondition,  // after "#if 0": the line must end now for that
    Body,           // anything else up to the line end
  };

  TokenKind scanToken();
  TokenKind scan();
  /// scanToken in a directive line or after a continuation.
  [[gnu::noinline]] TokenKind scanWatched(bool firstOnLine);
  /// What a token means for the directive and the next token.
  [[gnu::noinline]] void noteToken(TokenKind kind, bool firstOnLine);
  static bool mayBeHasInclude(std::string_view word) {
    return word.size() >= 13 && (word.back() == 'e' || word.back() == 't');
  }
  /// Whether a word is __has_include or __has_include_next, also after a
  /// member's dot, or as the suffix of a literal, which only C reads as a
  /// name of its own ('x'__has_include).
  static HeaderName hasIncludeIn(std::string_view word);
  TokenKind scanOwedContinuation();
  TokenKind scanLineComment(std::string_view opener);
  void scanBlockComment(std::string_view opener);
  TokenKind scanWord(int c);
  /// scanWord's common case: a word in the buffer, returned as a view of it;
  /// TK_NONE, with nothing taken, when the rules must look at it. c is the
  /// byte before the cursor.
  [[gnu::always_inline]] inline TokenKind takeWholeWord(int c);
  /// After a quote (taken): a literal in the buffer that needs no rule,
  /// returned as a view of it; false, with nothing taken, otherwise.
  bool takeWholeLiteral(int quote);
  /// Whether a byte that is no word character still goes on with the word.
  bool wordGoesOn(int next, const std::string& word, bool number);
  static bool mayGoOnWord(int c) { return c == '\\' || c == '\'' || c == '+' || c == '-'; }
  /// What the rules of a bracketed group look at besides its text.
  struct GroupState {
    // Both kinds of bracket count alike, so "(a[1)" is a whole group.
    long long depth = 1;
    // Inside a directive line of the group (a line that begins with "#"),
    // as from the start when the group opens in a directive line.
    bool directiveLine = false;
    // The next line end must stay one: it ends a "//" comment, or a literal
    // or header name that it cut short.
    bool keepLineEnd = false;
    // A group that "<:" opens must end at its ":>", so there the digraphs
    // of the brackets count. In other groups they are left as they stand,
    // which changes nothing where they pair up, and the bulk of a group
    // needs no look at them.
    bool digraphs = false;
    HeaderName headerNameFirst = HeaderName::kNone;  // the group follows __has_include: its "(" is the operand's
    // Where the space for the last line end stands, while only white space
    // and comments follow it: a "#" there opens a directive line.
    std::size_t lineStart = std::string::npos;
    // Where the last literal ended: its closing quote is no digit separator.
    std::size_t literalEnd = 0;
    // Where the name of a directive that a line of the group opens begins:
    // compilers read a header name after __has_include only in #if and
    // #elif lines and outside directives.
    std::size_t directiveName = std::string::npos;
  };
  void scanGroup(std::string_view opener, HeaderName headerNameFirst);
  // The rules of a group, each for the byte c just taken; true when the
  // rule took it (and what belongs to it).
  bool groupWhiteSpace(GroupState& g, int c);
  bool groupContinuation(GroupState& g, int c);
  /// After a "/": false when the end of input came in the comment it opens.
  bool groupComment(GroupState& g);
  /// The first byte after a line end may open a directive line; takes nothing.
  void groupLineStart(GroupState& g, int c);
  /// Quotes: literals, raw strings and quoted header names.
  bool groupQuote(GroupState& g, int c);
  /// "<": a header name, the digraph "<:" or an operator.
  bool groupAngle(GroupState& g, int c);
  /// ":" where digraphs count: "::" and ":>".
  bool groupColon(GroupState& g, int c);
  /// Brackets move the depth; "=" may be spaced; any other byte is kept.
  void groupBracketOrByte(GroupState& g, int c);
  /// Whether a "<" or quote here begins a header name, and for which language.
  HeaderName headerNameInGroup(const GroupState& g) const;
  /// Where only C reads a header name: the rest of the line as it stands.
  void groupLineOfHeaderNameOnlyInC(GroupState& g, int quoteOrAngle);
  /// Takes the bytes of a group that need no rule; true when it closed the group.
  bool takeGroupRun(std::string& text, long long& depth);
  /// After a literal that looked like a raw string and is none, whose
  /// opening quote stands at text[quote]: where the layout could make one of
  /// it, appends the rest of its line as it stands (then true).
  bool copyLineAfterRawLookalike(std::string& text, std::size_t quote);
  /// Where the bytes of a group from p on that need no rule end, in the
  /// buffer; counts its brackets into depth and stops after the one that
  /// closes it.
  const unsigned char* groupRunEnd(const unsigned char* p, long long& depth) const;
  /// Whether a group's last byte leaves an "=" that follows unspaced.
  static bool endsInOperator(int last);
  /// Take the run of word bytes or blanks that comes next.
  std::string_view takeWordRun();
  void takeBlankRun();
  /// The token's text is text, which stays where it is until the scanner reads on.
  void setView(std::string_view text) {
    state.tokenText = text;
    viewed = true;
  }
  /// Once a token is read: its text is in tokenStore unless it was set as a view.
  void settleText() {
    if (!viewed) state.tokenText = state.tokenStore;
    viewed = false;
  }
  /// Appends the name that follows a literal directly, its C++ suffix.
  void appendSuffix(std::string& text);
  /// Appends the text of an "=" that spaceAssign may surround with spaces;
  /// returns the line continuations taken to look past it.
  int appendAssign(std::string& text);
  TokenKind scanHeaderName();
  TokenKind scanDirectiveText();
  TokenKind scanSkippedGroup();
  void trackDirective(TokenKind kind, bool firstOnLine);
  /// True when the end of input cut it off inside a literal or comment;
  /// sets *cutByLineEnd when a literal that its line end cut short ends it.
  bool copyLineRest(std::string& text, bool* cutByLineEnd = nullptr);
  bool copyLinePrefix(std::string& text);
  /// In text that is copied as it stands, after a "/" (taken, not yet
  /// appended): appends it, the continuations after it and the comment they
  /// open. Returns '*' or '/' for the comment (the line end of a "//" one is
  /// left to read), 0 when none begins, kCutShort when the input ends in it.
  int appendSlash(std::string& text);
  static constexpr int kCutShort = -1;
  /// In text that is copied as it stands, at a quote (taken): appends a digit
  /// separator (1'000) or the whole literal; false when the literal's line
  /// end cut it short. literalEnd is where the last literal ended in text:
  /// its closing quote separates no digits. In a directive line a raw
  /// string ends at the line's end.
  bool appendQuote(std::string& text, int quote, std::size_t& literalEnd, bool inDirectiveLine);
  /// Takes the line continuations (backslash, line feed) that come next and
  /// counts them in n; returns the byte after them, which is not taken.
  int peekPastSplices(int& n) {
    std::string_view buffered = in.buffered();
    if (!buffered.empty() && buffered[0] != '\\') {  // the usual case: no continuation
      n = 0;
      return static_cast<unsigned char>(buffered[0]);
    }
    return peekPastSplicesSlow(n);
  }
  int peekPastSplicesSlow(int& n);
  /// After a "\\" (taken) that a blank follows: takes the blanks, and when a
  /// line end follows them (not taken), appends the backslash and the blanks
  /// to text; otherwise gives one blank back and leaves text as it was.
  bool takeBlanksBeforeLineEnd(std::string& text);
  /// After a "<" (taken) that a ":" follows: takes the ":" when the two are
  /// the digraph "<:"; otherwise takes nothing.
  bool takeDigraphColon();
  /// After c (taken) at the start of a line in a group: whether it opens a
  /// directive line.
  bool opensDirective(int c);
  /// After a backslash that a line end follows (with blanks between or not):
  /// whether a "#" that opens no directive may come next on the line that
  /// the backslash continues (for gcc and clang, also after blanks). Takes
  /// nothing; lineEndFirst: the line end is still to be taken.
  bool hashMayFollow(bool lineEndFirst, std::size_t counted = 0);
  /// The next two bytes are "\u" or "\U": a universal character name.
  bool ucnFollows();

  platform::TextInput& in;
  const FormatterOptions& options;
  TokenState& state;
  TokenFacts facts;        // about the token being read; handed over with it
  TokenKind handedBack = TK_NONE;
  bool viewed = false;     // the token's text was set with setView
  bool gap = false;        // white space or a comment read since the last token
  bool lineClean = true;   // nothing but white space and comments on this logical line
  // A "\" returned that a line end follows: the continuation is invisible to
  // the line's state and to the directive.
  bool continuing = false;
  // Continuations read while looking for the rest of a token that they turned
  // out not to belong to; they are returned before anything else is read.
  int owedSplices = 0;
  bool owedLineEnd = false;
  Directive directive = Directive::None;
  bool afterHasInclude = false;  // the last token was __has_include or __has_include_next
  bool hasIncludeOnlyInC = false;  // ... as the suffix of a literal, which only C reads so
  bool conditionLine = false;    // in an #if or #elif line, where __has_include takes a header name
};

/// Appends one quoted literal, read from in at its opening quote, both quotes
/// included; an escaped quote or backslash never ends it. A literal that is
/// not closed ends, as a compiler reads it, before the end of its line (a
/// backslash-newline continues it); then the result is false.
bool copyLiteral(std::string& text, platform::TextInput& in, ScanPath path = fastestScanPath());

}  // namespace kivra
