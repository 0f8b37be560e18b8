// The lexer: source bytes in, exact preprocessing tokens out, under every
// reading a compiler may make of them at once.
//
// A compiler first replaces trigraphs (in its ISO modes), then removes
// backslash-newlines (gcc and clang also a backslash, blanks and a line end),
// then forms preprocessing tokens, which depend on the language and its
// version. The formatter may change only what every one of those readings
// calls white space, so the lexer reads the bytes under all of them. Most
// text reads alike under each: there one reading (the canonical one) goes on
// alone. Where a decision would come out differently under another reading,
// the lexer reads on under each of them until they meet again at one token
// boundary in the same state; the tokens between are marked as one stretch,
// to be written as it stands.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "formatter/byte_runs.h"
#include "formatter/scan_path.h"
#include "platform/text_stream.h"

namespace kivra::lex {

/// One way of reading the bytes: a language and the options that change its
/// tokens.
struct Reading {
  bool cxx = true;              // C++ (user-defined literal suffixes, .* ->* <=>, <:: and modules)
  bool blankSplice = true;      // a backslash, blanks and a line end continue the line (gcc, clang)
  bool trigraphs = false;       // trigraphs replaced (the ISO modes up to C17 and C++14)
  bool digitSeparators = true;  // "'" between digits (C23, C++14)
  bool operator==(const Reading&) const = default;
};

/// The readings the lexer keeps: every combination of the four choices.
inline constexpr std::size_t kReadings = 16;
constexpr Reading readingNumber(std::size_t n) {
  return Reading{(n & 1) != 0, (n & 2) != 0, (n & 4) != 0, (n & 8) != 0};
}
/// The reading that goes on alone where all agree: C++ as gcc reads it by default.
inline constexpr Reading kCanonical{true, true, false, true};
inline constexpr std::size_t kCanonicalNumber = 1 | 2 | 8;
static_assert(readingNumber(kCanonicalNumber) == kCanonical);

enum class Kind : std::uint8_t {
  kIdentifier,
  kNumber,
  kCharLiteral,    // prefix, quotes and C++ suffix included
  kStringLiteral,  // ... raw strings too
  kHeaderName,     // <...> or "..." where a directive or __has_include asks for a file name
  kPunctuator,
  kOther,          // any other byte: a stray backslash, "@", "`", a lone quote ...
  kBlockComment,
  kLineComment,    // from "//" to its line end, not included
  kLineEnd,        // a line end that no splice removes
  kEnd,            // the end of input
};

/// Facts about a token, as bits.
enum Fact : std::uint16_t {
  kFirstOnLine = 1 << 0,     // only white space and comments before it on its logical line
  kSpaceBefore = 1 << 1,     // white space (or a splice, a comment) right before it
  kHoldsSplice = 1 << 2,     // a splice (or trigraph) stands inside its spelling
  kCutByLineEnd = 1 << 3,    // a literal or header name that its line end cut short
  kCutByEnd = 1 << 4,        // the end of input cut it short (literal, comment, raw string, header name)
  kInDirective = 1 << 5,     // on a directive line, its "#" included, its line end not
  kDirectiveStart = 1 << 6,  // the "#", "%:" or "??=" that opens a directive line (or import/module/export in C++)
  kEndsDirective = 1 << 7,   // the line end (or end of input) that closes a directive line
  kSkipped = 1 << 8,         // in a group that "#if 0" turns off, up to the name of the directive that ends it
  kDirectiveName = 1 << 9,   // the name after a directive's "#"
  kDirectiveText = 1 << 10,  // the text of #error, #warning or #pragma message
  kStretch = 1 << 11,        // where readings part: to be written as it stands
  kStretchEnd = 1 << 12,     // the last token of a stretch
  kSpliceBefore = 1 << 13,   // a splice stands between it and the token before
  // Its line end must stay one: a "<" that begins no file name where one may
  // stand (a ">" brought onto its line would make one).
  kKeepsLineEnd = 1 << 14,
  // A name that spells a raw string's prefix, touching a literal that is no
  // raw string only because of what follows: a blank taken out would make one.
  kRawLookalike = 1 << 15,
};

/// A directive's name as a compiler reads it (without splices or trigraphs).
enum class DirectiveName : std::uint8_t {
  kNone,     // no directive, or one whose name asks nothing of what follows
  kInclude,  // include, include_next, import: a file name comes next
  kDefine,
  kIf,  // if, elif: __has_include takes a file name; a lone 0 turns the group off
  kIfdef,   // ifdef, ifndef
  kElse,    // else, elifdef, elifndef
  kEndif,
  kText,    // error, warning
  kPragma,
  kModule,  // a C++ module or import line
};

struct Token {
  Kind kind = Kind::kEnd;
  std::uint16_t facts = 0;
  DirectiveName directive = DirectiveName::kNone;  // on a directive name: which one
  std::uint64_t begin = 0;  // offsets into the source, as written
  std::uint64_t end = 0;
  bool has(Fact f) const { return (facts & f) != 0; }
  std::size_t size() const { return end - begin; }
};

/// What decides how the next token is read, and nothing else: two readings
/// in the same state at the same place read on alike unless their rules part.
struct LexState {
  enum class Line : std::uint8_t {
    kCode,       // not in a directive
    kHash,       // after the "#": the name comes next
    kBody,       // the rest of a directive
    kInclude,    // after the name of #include and its kin: a file name may come
    kConditionStart,  // after the name of #if or #elif: a lone 0 turns the group off
    kCondition,  // in an #if or #elif line: __has_include takes a file name
    kZero,       // "#if 0" or "#elif 0" so far: the line must end now
    kText,       // #error, #warning: the rest is a message
    kPragma,     // after "#pragma": "message" may come
    kDefine,     // after "#define": the macro's name comes next
  };
  // The first five, all 0 where a token changes nothing (ReadingLexer::quiet),
  // are tested at once.
  Line line = Line::kCode;
  bool lineStart = true;          // no token yet on this logical line
  std::uint8_t hasInclude = 0;    // 1 after __has_include, 2 after its "("
  bool skipping = false;          // inside a group that "#if 0" turns off
  bool afterExport = false;       // C++: "export" first on the line, "import" or "module" may follow
  bool skipEnds = false;          // the directive just opened ends the skipped group
  std::uint32_t skipDepth = 0;    // conditionals opened inside a skipped group
  bool operator==(const LexState&) const = default;
};

/// Reads tokens under one reading from a window of the source; the token
/// offsets count from the window's start. Where more of the input may follow
/// the window, a token that reaches its end (or whose rules look past it)
/// sets needsMore(): the window must grow and the token be read again. A
/// path other than kPortable finds the runs of a name's bytes a block at a
/// time, and reads up to kRunReach bytes (formatter/byte_runs.h) past the
/// window's end: they must be readable, as those after a TextInput's
/// limit() are.
class ReadingLexer {
 public:
  ReadingLexer() = default;
  ReadingLexer(std::string_view window, Reading reading, LexState state = {}, std::size_t at = 0,
               bool moreMayFollow = false, ScanPath path = ScanPath::kPortable)
      : src_(window), r_(reading), s_(state), pos_(at), more_(moreMayFollow), path_(path) {}

  /// The next token; kEnd (at the end) again and again once the input is over.
  Token next();
  /// next() into t.
  void read(Token& t);
  bool needsMore() const { return short_; }
  /// The window held the last token, and no rule parted on it: one test.
  bool tookAlone() const { return (static_cast<unsigned>(short_) | parted) == 0; }

  const LexState& state() const { return s_; }
  /// The state in which the last token was read.
  const LexState& stateBefore() const { return changed_ ? before_ : s_; }
  std::size_t position() const { return pos_; }
  Reading reading() const { return r_; }

  /// Set where a rule would have decided otherwise under another reading
  /// (in parted, the bits of the choices that played a part); cleared by
  /// the caller.
  std::uint8_t parted = 0;
  /// Which choices may part: a bit for each of the four that readings make
  /// both ways. 0 reads under the one reading alone.
  std::uint8_t watch = 0;

  static constexpr std::uint8_t kWatchCxx = 1, kWatchBlankSplice = 2, kWatchTrigraphs = 4, kWatchSeparators = 8;

 private:
  struct Char {
    int c;             // the character after phase 1 and 2, -1 at the end
    std::size_t next;  // where the character after it begins
  };
  /// The character at p after trigraphs and splices; most bytes are
  /// neither, and need no look around them.
  Char at(std::size_t p) {
    if (p < src_.size()) {
      const char b = src_[p];
      if (b != '\\' && b != '?') return {static_cast<unsigned char>(b), p + 1};
    }
    return atSlow(p);
  }
  Char atSlow(std::size_t p);
  std::size_t skipSplices(std::size_t p);
  int spliceLength(std::size_t p);
  int trigraphAt(std::size_t p);

  bool readPlain(Token& t);
  /// How many bytes from p on go on a name.
  std::size_t nameRun(std::size_t p) const;
  /// How many bytes from p on are blanks or CRs (white space on a line).
  std::size_t blankRun(std::size_t p) const;
  /// A "<" or a quote may begin a file name here.
  bool fileNameMayCome() const { return s_.line == LexState::Line::kInclude || s_.hasInclude > 0; }
  bool skipWhiteSpace(Token& t);
  void readToken(Token& t);
  void readIdentifierOrLiteral(Token& t);
  void readNumber(Token& t, std::size_t p);
  void readQuoted(Token& t, std::size_t p, int quote, bool escapes);
  bool readRawString(Token& t, std::size_t quote);
  /// Where a raw string that begins at the quote must end: in a directive
  /// its line end, if it comes before until (until, if not).
  std::size_t rawStringLimit(std::size_t quote, std::size_t until);
  bool closesBefore(std::size_t quote, std::size_t failedAt) const;
  void readSuffix(Token& t);
  void readPunctuator(Token& t, Char c);
  void readLongestPunctuator(Token& t, Char c);
  void readLongestPunctuatorByRules(Token& t, Char c);
  /// The characters from c on, up to four, packed a byte each from the
  /// lowest on (the end as 0xFF bytes), and where each of them ends.
  std::uint32_t charsAhead(Char c, std::array<std::size_t, 4>& ends);
  /// The three bytes from p on (p + 4 within the window), packed a byte
  /// each from the lowest on.
  std::uint32_t threeBytesAt(std::size_t p) const;
  void readHeaderName(Token& t, Char c);
  /// The first place from p on where stop, a backslash or a "?" stands
  /// (the window's end if none).
  std::size_t commentStop(std::size_t p, char stop) const;
  void readBlockComment(Token& t, std::size_t p);
  void readLineComment(Token& t, std::size_t p);
  /// The first characters of a name, as a compiler reads them.
  struct Prefix {
    char text[4] = {};
    std::uint8_t n = 0;
    void add(char c) {
      if (n < 4) text[n] = c;
      if (n < 5) ++n;
    }
    std::string_view view() const { return n <= 4 ? std::string_view(text, n) : std::string_view(); }
  };
  using Scratch = std::array<char, 24>;
  std::size_t identifierEnd(std::size_t p, Prefix* logical);
  bool identifierStartAt(std::size_t p);
  /// A token as a compiler reads it, without splices or trigraphs; a view
  /// of the source, or of scratch where a splice stands in it.
  std::string_view logicalText(const Token& t, Scratch& scratch);
  bool changesNothing(const Token& t) const;
  bool quiet() const;
  bool mayBeHasInclude(std::size_t begin, std::size_t end) const;
  void keepStateAndNote(Token& t);
  /// keepStateAndNote for a token of readPlain.
  void notePlain(Token& t);
  void noteToken(Token& t);
  bool noteLineStart(Token& t, bool wasLineStart);
  void noteHasInclude(const Token& t);
  void noteDirectiveLine(Token& t);
  void noteDirectiveName(Token& t);
  void noteSkippedDirective(DirectiveName d, bool opensConditional);
  void noteModuleWord(Token& t);
  /// False where the name can be no module word (module, import, export).
  bool mayBeModuleWord(const Token& t) const;
  /// The same of a name without a splice, from begin to end.
  bool mayBeModuleWord(std::size_t begin, std::size_t end) const;
  bool moduleLineFollows(std::string_view name);
  void endLine(Token& t);
  void watchFor(std::uint8_t choice) { parted |= watch & choice; }

  bool pastEnd() {
    if (more_) short_ = true;
    return true;
  }

  std::string_view src_;
  Reading r_;
  LexState s_;
  LexState before_;      // while changed_: the state before the last token
  bool changed_ = false;  // the last token may have changed the state
  std::size_t pos_ = 0;
  bool more_ = false;
  ScanPath path_ = ScanPath::kPortable;
  bool short_ = false;
  bool ended_ = false;
  bool spliced_ = false;  // a splice or trigraph stood inside the token being read
};

/// The lexer over a text input: the canonical reading's tokens, with the
/// places where readings part marked. The tokens from the one where a rule
/// first parts up to the one after which all readings meet again carry
/// kStretch, the last kStretchEnd; the first one's begin is moved back over
/// what stands between it and the token before (blanks aside).
class Lexer {
 public:
  /// path: how the runs of bytes that need no rule are found (any path this
  /// processor can run reads the same tokens).
  Lexer(platform::TextInput& input, bool allReadings = true, ScanPath path = fastestScanPath());

  /// The next token; kEnd again and again at the end. Valid until the next call.
  const Token& next() {
    fill();
    return token_;
  }
  /// The source between two offsets, as written: valid while the bytes stay
  /// in the window, that is from the token last returned on, and from the
  /// offset given to keepFrom.
  std::string_view text(std::uint64_t begin, std::uint64_t end) const {
    return {reinterpret_cast<const char*>(window_) + (begin - base_), static_cast<std::size_t>(end - begin)};
  }
  std::string_view text(const Token& t) const { return text(t.begin, t.end); }
  /// The window keeps the bytes from offset on (until keepFrom is given a
  /// later one); kNoKeep lets it go.
  void keepFrom(std::uint64_t offset) { keep_ = offset; }
  static constexpr std::uint64_t kNoKeep = ~std::uint64_t{0};
  /// Keeps *held at the size of the window, the bytes of input it holds.
  void reportWindow(std::size_t* held) { held_ = held; }

 private:
  /// One reading's lexer while readings part: only what tells where it
  /// stands and whether its tokens are those of the others.
  struct Runner {
    ReadingLexer lexer;
    Token ahead;             // the next token, read but not taken
    LexState beforeAhead;    // the state in which it was read
    std::size_t lastEnd = 0;
    std::size_t endBeforeLast = 0;
    std::size_t lastBegin = 0;
    Kind lastKind = Kind::kEnd;
    std::uint16_t lastFacts = 0;
    std::size_t taken = 0;
    std::uint64_t digest = 0;  // of the kinds and places of the tokens taken
    bool endsCut = false;      // the last one taken is a "//" comment or a literal its line end cut short
    bool rawLookalike = false; // one taken spells a raw string's prefix before a literal that is none
    bool keepsLineEnd = false; // one taken is a "<" whose line end must stay
    bool cutByEnd = false;     // one taken is cut off by the end of input
    void take();
    void start(const ReadingLexer& reader, std::size_t from);
  };

  void fill();
  // Not inlined into fill: the quick path then saves no registers that only
  // they use.
  /// fill's way on where the quick path read a token that it cannot hand
  /// on (at from).
  [[gnu::noinline]] void fillAfterQuick(std::size_t from);
  [[gnu::noinline]] void fillByRules();
  bool readOne();
  bool readAfterLexer(std::size_t from, bool replaying, bool met);
  /// The token read, with its offsets into the input.
  void handOn(const Token& t);
  bool readParted(std::size_t from);
  /// Takes tokens in every reading until they meet; false when the window
  /// must grow first.
  bool readToMeeting(std::size_t size);
  /// Marks where the readings parted and met, for the replay.
  void markStretch(std::string_view source, std::size_t from);
  /// Where the stretch begins and ends, and how far its text runs.
  void placeStretch(std::string_view source, std::size_t from, std::size_t furthest,
                    std::size_t furthestBeforeLineEnd);
  bool readAlike(const Token& t, const ReadingLexer& canonical, std::size_t from);
  static bool meets(const Runner& a, const Runner& b);
  static std::size_t withBlanksAfterBackslash(std::string_view source, std::size_t end);
  static std::size_t withBlanksAfterContinuation(std::string_view source, std::size_t end);
  void grow();
  std::string_view window() const {
    return {reinterpret_cast<const char*>(window_), static_cast<std::size_t>(limit_ - window_)};
  }

  platform::TextInput& in_;
  bool all_;
  ScanPath path_;
  const unsigned char* window_ = nullptr;  // the bytes from offset base_ on
  const unsigned char* limit_ = nullptr;
  std::uint64_t base_ = 0;
  bool final_ = false;      // the window holds the rest of the input
  bool started_ = false;
  LexState state_;
  std::uint64_t pos_ = 0;   // where the next token's white space begins
  std::uint64_t keep_ = kNoKeep;
  Token read_;   // the canonical reading's last token, its offsets into the window
  Token token_;  // the one handed on
  // Where readings parted and met again: up to replayEnd_ the canonical
  // reading's tokens are read once more, without watching, and marked as a
  // stretch unless every reading read them alike.
  std::uint64_t replayEnd_ = 0;
  std::uint64_t stretchBegin_ = 0;
  std::uint64_t stretchEnd_ = 0;
  std::uint64_t stretchTextEnd_ = 0;
  bool stretch_ = false;
  bool stretchCut_ = false;
  bool stretchRaw_ = false;
  bool metAhead_ = false;  // the next token after the stretch is the one where all readings met
  bool stretchKeeps_ = false;
  bool stretchAtEnd_ = false;
  bool firstOfStretch_ = false;
  std::vector<Runner> runners_;
  std::size_t* held_ = nullptr;
  // The canonical reading's lexer, which reads on from token to token until
  // the window moves or readings part.
  ReadingLexer canonical_;
  bool canonicalReady_ = false;
  // The canonical reading is ready and watched, nothing is replayed and no
  // meeting is ahead: the next token needs only to be read.
  bool quick_ = false;
};

inline void Lexer::fill() {
  // Most tokens are read by the canonical reading alone, watched, with no
  // stretch to replay, and need none of readOne's questions: only where the
  // window must grow or readings part does the token go on to them.
  if (quick_) {
    const std::size_t from = canonical_.position();
    canonical_.parted = 0;
    canonical_.read(read_);
    if (canonical_.tookAlone()) {
      handOn(read_);
      return;
    }
    fillAfterQuick(from);
    return;
  }
  fillByRules();
}

inline void Lexer::handOn(const Token& t) {
  // The token with its offsets into the input, written anew: a caller that
  // copies it reads its first sixteen bytes as one, and that read, had the
  // reader's stores of each field been left to stand, would wait until all
  // of them were done, on every token. Written as one, it is served from
  // that store at once.
#if KIVRA_RUNS_SSE2
  // The fields of the first eight bytes, little-endian as the processor.
  static_assert(offsetof(Token, begin) == 8 && sizeof(Token) == 24);
  static_assert(offsetof(Token, kind) == 0 && offsetof(Token, facts) == 2 && offsetof(Token, directive) == 4);
  const std::uint64_t headWord = static_cast<std::uint64_t>(t.kind) | std::uint64_t{t.facts} << 16 |
                                 static_cast<std::uint64_t>(t.directive) << 32;
  const __m128i first = _mm_set_epi64x(static_cast<long long>(t.begin + base_), static_cast<long long>(headWord));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(&token_), first);
  token_.end = t.end + base_;
#else
  token_ = t;
  token_.begin += base_;
  token_.end += base_;
#endif
}

/// The lexer's tokens of a text held in memory (tests and the fuzz check).
std::vector<Token> lexAll(std::string_view source, bool allReadings = true, std::size_t chunk = 1 << 16,
                          ScanPath path = fastestScanPath());

/// The tokens of one reading alone (for tests and the fuzz check).
std::vector<Token> lexOne(std::string_view source, Reading reading);

const char* kindName(Kind kind);

}  // namespace kivra::lex
