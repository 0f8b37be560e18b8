#include "formatter/lexer.h"

#include "formatter/byte_runs.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstddef>
#include <cstring>

namespace kivra::lex {

namespace {

constexpr bool isBlank(int c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f'; }
// A backslash, spelled plainly or as "??/" (which only the readings with
// trigraphs take for one).
bool endsInBackslash(std::string_view text) { return text.ends_with('\\') || text.ends_with("?\?/"); }
constexpr bool isLetter(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
constexpr bool isDigit(int c) { return c >= '0' && c <= '9'; }
bool isHexDigit(int c) { return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
// gcc takes "$" in names, and bytes above 0x7F are the letters of UTF-8 and
// code page 866 text.
constexpr bool isNondigit(int c) { return isLetter(c) || c == '_' || c == '$' || c >= 0x80; }
// What may follow the "'" of a digit separator.
bool separatesDigits(int c) { return isLetter(c) || isDigit(c) || c == '_'; }

// The characters a raw string's delimiter may hold.
bool isDelimiterChar(int c) {
  return isLetter(c) || isDigit(c) ||
         (c > 0 && c < 0x80 && std::string_view("_{}[]#<>%:;.?*+-/^&|~!=,\"'").find(static_cast<char>(c)) !=
                                   std::string_view::npos);
}

constexpr std::size_t kLongestRawDelimiter = 16;

// The character a trigraph stands for, or 0.
int trigraphFor(int c) {
  switch (c) {
    case '=': return '#';
    case '(': return '[';
    case '/': return '\\';
    case ')': return ']';
    case '\'': return '^';
    case '<': return '{';
    case '!': return '|';
    case '>': return '}';
    case '-': return '~';
    default: return 0;
  }
}

bool isStringPrefix(std::string_view w) { return w == "L" || w == "u" || w == "U" || w == "u8"; }
bool isRawPrefix(std::string_view w) { return w == "R" || w == "LR" || w == "uR" || w == "UR" || w == "u8R"; }

struct Punct {
  std::string_view text;
  bool cxxOnly;
};
// Longest first within each first character, so the first match is the longest.
constexpr Punct kPuncts[] = {
    {"%:%:", false}, {"<=>", true}, {"->*", true}, {"...", false}, {"<<=", false}, {">>=", false},
    {"::", false},   {".*", true},  {"->", false}, {"++", false},  {"--", false},  {"<<", false},
    {">>", false},   {"<=", false}, {">=", false}, {"==", false},  {"!=", false},  {"&&", false},
    {"||", false},   {"*=", false}, {"/=", false}, {"%=", false},  {"+=", false},  {"-=", false},
    {"&=", false},   {"^=", false}, {"|=", false}, {"##", false},  {"<:", false},  {":>", false},
    {"<%", false},   {"%>", false}, {"%:", false},
};

// What the fast paths ask of a byte, one table lookup each.
enum ByteClass : std::uint8_t {
  kNameByte = 1,    // goes on a name: isNondigit or isDigit
  kNondigitByte = 2,
  kWhiteByte = 4,   // white space before a token: a blank or a CR
  kPunctByte = 8,   // begins a punctuator
  kLoneByte = 16,   // a punctuator that no longer one begins
  kNameEndByte = 32,  // after a name, sends it to the rules: a splice, a trigraph or a literal may follow
  kPlainPunctByte = 64,  // begins a punctuator that may be longer, and no comment, number or trigraph
};

constexpr std::array<std::uint8_t, 256> makeByteClasses() {
  std::array<std::uint8_t, 256> table{};
  for (int c = 0; c < 256; ++c) {
    std::uint8_t bits = 0;
    if (isNondigit(c)) bits |= kNameByte | kNondigitByte;
    if (isDigit(c)) bits |= kNameByte;
    if (isBlank(c) || c == '\r') bits |= kWhiteByte;
    table[static_cast<std::size_t>(c)] = bits;
  }
  for (char c : std::string_view("{}[]#();:?.~!+-*/%^&|=<>,")) table[static_cast<unsigned char>(c)] |= kPunctByte;
  for (char c : std::string_view("()[]{};,?~")) table[static_cast<unsigned char>(c)] |= kLoneByte;
  for (char c : std::string_view("\\?\"'")) table[static_cast<unsigned char>(c)] |= kNameEndByte;
  for (char c : std::string_view("#:!+-*%^&|=<>")) table[static_cast<unsigned char>(c)] |= kPlainPunctByte;
  return table;
}
constexpr auto kByteClasses = makeByteClasses();

// c: a character as at() gives it, -1 at the end.
bool hasByteClass(int c, ByteClass cls) { return c >= 0 && (kByteClasses[static_cast<unsigned char>(c)] & cls) != 0; }
bool isWhiteByte(char b) { return (kByteClasses[static_cast<unsigned char>(b)] & kWhiteByte) != 0; }
bool isSinglePunct(int c) { return hasByteClass(c, kPunctByte); }

// The byte runs' words (formatter/byte_runs.h) are the bytes that go on a name.
constexpr bool wordsAreNameBytes() {
  for (std::size_t c = 0; c < 256; ++c)
    if (((charClasses[c] & kWordStart) != 0) != ((kByteClasses[c] & kNameByte) != 0)) return false;
  return true;
}
static_assert(wordsAreNameBytes());
// ... and their blanks the white space before a token on its line.
constexpr bool blanksAreWhiteBytes() {
  for (std::size_t c = 0; c < 256; ++c)
    if (((charClasses[c] & kLineSpace) != 0) != ((kByteClasses[c] & kWhiteByte) != 0)) return false;
  return true;
}
static_assert(blanksAreWhiteBytes());

// Up to four characters, a byte each from the lowest on: a punctuator's
// text, or the characters ahead (the end, -1, as 0xFF, which no punctuator
// holds).
constexpr std::uint32_t packChar(int c, std::size_t k) { return static_cast<std::uint32_t>(c & 0xFF) << (8 * k); }

// A punctuator matches the characters ahead where they agree with it in
// its length's bytes.
struct PackedPunct {
  std::uint32_t text = 0;
  std::uint32_t mask = 0;
  std::uint8_t length = 0;
  bool cxxOnly = false;
};

// kPuncts by their first character, in the same order within each: a
// punctuator's candidates are kPunctsByFirst.sorted[from[c], from[c + 1]).
struct PunctsByFirst {
  std::array<PackedPunct, std::size(kPuncts)> sorted{};
  std::array<std::uint8_t, 129> from{};
};
constexpr PunctsByFirst makePunctsByFirst() {
  PunctsByFirst table;
  std::size_t n = 0;
  for (int c = 0; c < 128; ++c) {
    table.from[static_cast<std::size_t>(c)] = static_cast<std::uint8_t>(n);
    for (const Punct& p : kPuncts) {
      if (static_cast<unsigned char>(p.text[0]) != c) continue;
      PackedPunct& packed = table.sorted[n++];
      for (std::size_t k = 0; k < p.text.size(); ++k) {
        packed.text |= packChar(static_cast<unsigned char>(p.text[k]), k);
        packed.mask |= packChar(0xFF, k);
      }
      packed.length = static_cast<std::uint8_t>(p.text.size());
      packed.cxxOnly = p.cxxOnly;
    }
  }
  table.from[128] = static_cast<std::uint8_t>(n);
  return table;
}
constexpr PunctsByFirst kPunctsByFirst = makePunctsByFirst();
static_assert(kPunctsByFirst.from[128] == std::size(kPuncts));

// The punctuators of two characters that every reading reads, a bit for
// each pair of characters below 0x80.
struct PunctPairs {
  std::array<std::uint64_t, 2 * 128> bits{};
  constexpr bool has(int first, int second) const {
    const auto at = static_cast<std::size_t>(first * 128 + second);
    return first < 128 && second < 128 && ((bits[at / 64] >> (at % 64)) & 1) != 0;
  }
};
constexpr PunctPairs makePunctPairs() {
  PunctPairs pairs;
  for (const Punct& p : kPuncts) {
    if (p.text.size() != 2 || p.cxxOnly) continue;
    const std::size_t at = static_cast<unsigned char>(p.text[0]) * 128u + static_cast<unsigned char>(p.text[1]);
    pairs.bits[at / 64] |= std::uint64_t{1} << (at % 64);
  }
  return pairs;
}
constexpr PunctPairs kPunctPairs = makePunctPairs();
static_assert(kPunctPairs.has('-', '>') && kPunctPairs.has('%', ':') && !kPunctPairs.has('.', '*'));

// Three bytes packed as threeBytesAt packs them hold no backslash and no "?":
// each is a character of its own. A hit may be false above a true one, never
// missed: the rules then read them, as they would anyway.
bool plainBytes(std::uint32_t three) {
  auto zeroBytes = [](std::uint32_t x) { return (x - 0x010101u) & ~x & 0x808080u; };
  return (zeroBytes(three ^ 0x5C5C5Cu) | zeroBytes(three ^ 0x3F3F3Fu)) == 0;
}

// No punctuator goes on with this byte after its first character, and it
// begins no splice or trigraph.
bool goesOnNoPunctuator(char b) {
  return (kByteClasses[static_cast<unsigned char>(b)] & (kPunctByte | kNameEndByte)) == 0;
}

// The first place from p on (before n) where one of the bytes a, b, c
// stands, n if none: eight bytes at a time, for the long runs of comments
// that no rule needs to look at.
std::size_t findAny(std::string_view s, std::size_t p, char a, char b, char c) {
  const std::size_t n = s.size();
  if constexpr (std::endian::native == std::endian::little) {
    constexpr std::uint64_t kOnes = 0x0101010101010101u;
    constexpr std::uint64_t kHighs = 0x8080808080808080u;
    auto zeroBytes = [](std::uint64_t x) { return (x - kOnes) & ~x & kHighs; };
    const std::uint64_t wa = kOnes * static_cast<unsigned char>(a);
    const std::uint64_t wb = kOnes * static_cast<unsigned char>(b);
    const std::uint64_t wc = kOnes * static_cast<unsigned char>(c);
    for (; p + 8 <= n; p += 8) {
      std::uint64_t w;
      std::memcpy(&w, s.data() + p, 8);
      // The lowest bit set is exact (a borrow only runs upward).
      const std::uint64_t hits = zeroBytes(w ^ wa) | zeroBytes(w ^ wb) | zeroBytes(w ^ wc);
      if (hits != 0) return p + static_cast<std::size_t>(std::countr_zero(hits)) / 8;
    }
  }
  while (p < n && s[p] != a && s[p] != b && s[p] != c) ++p;
  return p;
}

}  // namespace

// Phases 1 and 2: trigraphs (in readings that replace them) and splices.

int ReadingLexer::trigraphAt(std::size_t p) {
  if (p + 2 >= src_.size()) {
    // "?" or "??" at the window's end may begin one.
    if (src_[p] == '?' && (p + 1 == src_.size() || src_[p + 1] == '?')) pastEnd();
    return 0;
  }
  if (src_[p] != '?' || src_[p + 1] != '?') return 0;
  const int t = trigraphFor(static_cast<unsigned char>(src_[p + 2]));
  if (t != 0) watchFor(kWatchTrigraphs);
  return r_.trigraphs ? t : 0;
}

int ReadingLexer::spliceLength(std::size_t p) {
  // A backslash (or the trigraph ??/), blanks in readings that allow them,
  // and a line end.
  std::size_t q = p;
  if (src_[q] == '\\') {
    ++q;
  } else if (src_[q] == '?' && trigraphAt(q) == '\\') {
    q += 3;
  } else {
    return 0;
  }
  if (q >= src_.size()) {
    pastEnd();
    return 0;
  }
  if (src_[q] == '\n') return static_cast<int>(q + 1 - p);
  std::size_t b = q;
  while (b < src_.size() && isBlank(static_cast<unsigned char>(src_[b]))) ++b;
  if (b >= src_.size()) pastEnd();
  if (b == q || b >= src_.size() || src_[b] != '\n') return 0;
  watchFor(kWatchBlankSplice);
  return r_.blankSplice ? static_cast<int>(b + 1 - p) : 0;
}

std::size_t ReadingLexer::skipSplices(std::size_t p) {
  while (p < src_.size() && (src_[p] == '\\' || src_[p] == '?')) {
    const int n = spliceLength(p);
    if (n == 0) break;
    p += static_cast<std::size_t>(n);
  }
  return p;
}

ReadingLexer::Char ReadingLexer::atSlow(std::size_t p) {
  const std::size_t start = p;
  p = skipSplices(p);
  if (p != start) spliced_ = true;
  if (p >= src_.size()) {
    pastEnd();
    return {-1, p};
  }
  const int c = static_cast<unsigned char>(src_[p]);
  if (c == '?') {
    if (const int t = trigraphAt(p); t != 0) {
      spliced_ = true;
      return {t, p + 3};
    }
  }
  return {c, p + 1};
}

std::string_view ReadingLexer::logicalText(const Token& t, Scratch& scratch) {
  // Most tokens hold no splice: their spelling is what a compiler reads.
  if (!t.has(kHoldsSplice)) return src_.substr(t.begin, t.end - t.begin);
  std::size_t n = 0;
  for (std::size_t p = t.begin; p < t.end;) {
    const Char c = at(p);
    if (c.c < 0 || c.next > t.end) break;
    // Longer than any name a rule asks for: it spells none of them.
    if (n == scratch.size()) return "\x01";
    scratch[n++] = static_cast<char>(c.c);
    p = c.next;
  }
  return {scratch.data(), n};
}

// Phase 3: tokens.

Token ReadingLexer::next() {
  Token t;
  read(t);
  return t;
}

// Inline, and without a call on any path: on the path of most tokens.
inline std::size_t ReadingLexer::nameRun(std::size_t p) const {
#if KIVRA_RUNS_SSE2
  if (path_ != ScanPath::kPortable) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(src_.data());
    return runs::wordSse2(bytes + p, bytes + src_.size());
  }
#endif
  std::size_t q = p;
  while (q < src_.size() && hasByteClass(static_cast<unsigned char>(src_[q]), kNameByte)) ++q;
  return q - p;
}

inline std::size_t ReadingLexer::blankRun(std::size_t p) const {
#if KIVRA_RUNS_SSE2
  if (path_ != ScanPath::kPortable) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(src_.data());
    return runs::blankSse2(bytes + p, bytes + src_.size());
  }
#endif
  std::size_t q = p;
  while (q < src_.size() && isWhiteByte(src_[q])) ++q;
  return q - p;
}

// Inline: read() is its one caller, and most tokens go no further.
inline bool ReadingLexer::readPlain(Token& t) {
  // Most tokens are a name, a bracket, a ";" or a ",", or a line end; where
  // plain blanks stand before it and no splice, trigraph or quote after it,
  // the rules would read it so at once: it is taken without them. False
  // (after the blanks) where the rules must read on.
  const std::size_t n = src_.size();
  std::size_t p = pos_;
  if (p < n && isWhiteByte(src_[p])) {
    t.facts |= kSpaceBefore;
    ++p;
    // A longer run (an indentation above all) a block at a time.
    if (p < n && isWhiteByte(src_[p])) p += blankRun(p);
    pos_ = p;
  }
  if (p >= n) return false;
  const char b = src_[p];
  const std::uint8_t first = kByteClasses[static_cast<unsigned char>(b)];
  std::size_t end = p + 1;
  if ((first & kNondigitByte) != 0) {
    end += nameRun(end);
    if (end >= n || hasByteClass(static_cast<unsigned char>(src_[end]), kNameEndByte)) return false;
    t.kind = Kind::kIdentifier;
  } else if ((first & kLoneByte) != 0 && b != '?') {
    t.kind = Kind::kPunctuator;
  } else if ((first & kPlainPunctByte) != 0 && (b != '<' || !fileNameMayCome())) {
    // The first of a longer punctuator perhaps: its rule looks at what
    // follows.
    t.kind = Kind::kPunctuator;
    t.begin = p;
    readLongestPunctuator(t, Char{static_cast<unsigned char>(b), end});
    if (!quiet()) notePlain(t);
    return true;
  } else if (b == '\n') {
    t.kind = Kind::kLineEnd;
    t.begin = p;
    t.end = pos_ = end;
    // What noteToken does with a line end, without asking what it is.
    before_ = s_;
    changed_ = true;
    endLine(t);
    return true;
  } else {
    return false;
  }
  t.begin = p;
  t.end = end;
  pos_ = end;
  // A name that may be __has_include changes the state even in code.
  if (!quiet() || (t.kind == Kind::kIdentifier && mayBeHasInclude(p, end))) notePlain(t);
  return true;
}

inline void ReadingLexer::notePlain(Token& t) {
  // Most tokens of readPlain that change the state are the first on a line
  // of code, where they open nothing: all noteToken would do is say so. A
  // name that may be __has_include or a module word, a "#" or "%:", may
  // open something.
  before_ = s_;
  changed_ = true;
  const bool firstInCode =
      s_.line == LexState::Line::kCode && !spliced_ && !s_.skipping && !s_.afterExport && s_.hasInclude == 0;
  const char first = src_[t.begin];
  const bool mayOpen = t.kind == Kind::kIdentifier ? mayBeHasInclude(t.begin, t.end) || mayBeModuleWord(t.begin, t.end)
                                                   : first == '#' || first == '%';
  if (firstInCode && !mayOpen) {
    t.facts |= kFirstOnLine;
    s_.lineStart = false;
    return;
  }
  noteToken(t);
}

void ReadingLexer::read(Token& t) {
  // Every way of reading a token sets its kind and offsets.
  t.facts = 0;
  t.directive = DirectiveName::kNone;
  // The state is kept aside only for a token that may change it: most
  // change nothing, and copying it after the byte stores to it would wait
  // for them.
  changed_ = false;
  spliced_ = false;
  // Once the input is over, readPlain finds nothing to read.
  if (readPlain(t)) return;
  if (ended_) {
    t.kind = Kind::kEnd;
    t.begin = t.end = src_.size();
    return;
  }
  if (skipWhiteSpace(t)) {
    keepStateAndNote(t);
    return;
  }
  readToken(t);
  if (!changesNothing(t)) keepStateAndNote(t);
}

void ReadingLexer::keepStateAndNote(Token& t) {
  before_ = s_;
  changed_ = true;
  noteToken(t);
}

bool ReadingLexer::changesNothing(const Token& t) const {
  // Most tokens stand in code, neither first on their line nor spliced, and
  // can be no __has_include: they change nothing of the state, and carry no
  // fact that noteToken would give them.
  return quiet() && (t.kind != Kind::kIdentifier || !mayBeHasInclude(t.begin, t.end));
}

bool ReadingLexer::quiet() const {
  // One test of all, not one branch each: the line start, above all, comes
  // and goes with the tokens. In code, with no line start, __has_include,
  // skipped group or "export", the state's first five bytes are 0.
  static_assert(offsetof(LexState, line) == 0 && offsetof(LexState, lineStart) == 1 &&
                offsetof(LexState, hasInclude) == 2 && offsetof(LexState, skipping) == 3 &&
                offsetof(LexState, afterExport) == 4 && sizeof(LexState) >= 8);
  static_assert(LexState::Line::kCode == LexState::Line{});
  std::uint64_t head = 0;
  std::memcpy(&head, &s_, 8);
  const std::uint64_t firstFive = std::endian::native == std::endian::little ? head & 0xFFFFFFFFFFu : head >> 24;
  return firstFive == 0 && !spliced_;
}

bool ReadingLexer::mayBeHasInclude(std::size_t begin, std::size_t end) const {
  // Without a splice (quiet()), the name is spelled as written.
  const bool longEnough = end - begin >= 13;
  return longEnough & (src_[begin] == '_');
}

bool ReadingLexer::skipWhiteSpace(Token& t) {
  // Blanks and splices before a token; true when a line end or the end came
  // instead (t is then that token).
  for (;;) {
    const std::size_t p = skipSplices(pos_);
    if (p > pos_) t.facts |= kSpliceBefore;
    pos_ = p;
    if (pos_ >= src_.size()) {
      pastEnd();
      ended_ = !more_;
      t.kind = Kind::kEnd;
      t.begin = t.end = pos_;
      return true;
    }
    if (isWhiteByte(src_[pos_])) {
      t.facts |= kSpaceBefore;
      do ++pos_;
      while (pos_ < src_.size() && isWhiteByte(src_[pos_]));
      continue;
    }
    const int c = static_cast<unsigned char>(src_[pos_]);
    if (c == '\n') {
      t.kind = Kind::kLineEnd;
      t.begin = pos_;
      t.end = (++pos_);
      return true;
    }
    return false;
  }
}

void ReadingLexer::readToken(Token& t) {
  t.begin = pos_;
  const Char c = at(pos_);
  // Most tokens are names, and no other rule takes a name's first character.
  if (hasByteClass(c.c, kNondigitByte)) {
    readIdentifierOrLiteral(t);
    return;
  }
  if (fileNameMayCome()) {
    if (c.c == '<' || c.c == '"') {
      readHeaderName(t, c);
      return;
    }
  }
  if (c.c == '/') {
    const Char d = at(c.next);
    if (d.c == '*') {
      readBlockComment(t, d.next);
      return;
    }
    if (d.c == '/') {
      readLineComment(t, d.next);
      return;
    }
  }
  if (isDigit(c.c)) {
    readNumber(t, c.next);
    return;
  }
  if (c.c == '.') {
    const Char d = at(c.next);
    if (isDigit(d.c)) {
      readNumber(t, d.next);
      return;
    }
  }
  if (c.c == '\\' && identifierStartAt(pos_)) {
    readIdentifierOrLiteral(t);
    return;
  }
  if (c.c == '"' || c.c == '\'') {
    readQuoted(t, c.next, c.c, true);
    if (!t.has(kCutByLineEnd) && !t.has(kCutByEnd)) readSuffix(t);
    return;
  }
  readPunctuator(t, c);
}

bool ReadingLexer::identifierStartAt(std::size_t p) {
  const Char c = at(p);
  if (isNondigit(c.c)) return true;
  if (c.c != '\\') return false;
  // A universal character name: \u and four hex digits, \U and eight.
  const Char u = at(c.next);
  const std::size_t digits = u.c == 'u' ? 4 : u.c == 'U' ? 8 : 0;
  if (digits == 0) return false;
  std::size_t q = u.next;
  for (std::size_t k = 0; k < digits; ++k) {
    const Char h = at(q);
    if (!isHexDigit(h.c)) return false;
    q = h.next;
  }
  return true;
}

std::size_t ReadingLexer::identifierEnd(std::size_t p, Prefix* logical) {
  for (;;) {
    // Plain name characters need no rule; the first five also spell the
    // prefix, which names a literal.
    const std::size_t run = p;
    p += nameRun(p);
    if (logical != nullptr)
      for (std::size_t q = run; q < p && logical->n <= 4; ++q) logical->add(src_[q]);
    const Char c = at(p);
    if (isNondigit(c.c) || isDigit(c.c)) {
      if (logical) logical->add(static_cast<char>(c.c));
      p = c.next;
      continue;
    }
    if (c.c == '\\' && identifierStartAt(p)) {
      // The UCN's characters: a backslash, a letter and hex digits.
      const Char u = at(c.next);
      std::size_t q = u.next;
      const std::size_t digits = u.c == 'u' ? 4 : 8;
      for (std::size_t k = 0; k < digits; ++k) q = at(q).next;
      if (logical) logical->add('\\');
      p = q;
      continue;
    }
    return p;
  }
}

void ReadingLexer::readIdentifierOrLiteral(Token& t) {
  // Only a literal's prefix is looked at: four characters tell them apart.
  Prefix name;
  const std::size_t end = identifierEnd(pos_, &name);
  const Char after = at(end);
  if (after.c == '"' && isRawPrefix(name.view())) {
    if (readRawString(t, skipSplices(end))) return;
    // No raw string after all: the prefix is a name and the quote begins an
    // ordinary literal, as gcc recovers.
  } else if ((after.c == '"' || after.c == '\'') && isStringPrefix(name.view())) {
    readQuoted(t, after.next, after.c, true);
    if (!t.has(kCutByLineEnd) && !t.has(kCutByEnd)) readSuffix(t);
    return;
  }
  t.kind = Kind::kIdentifier;
  pos_ = end;
  t.end = (end);
}

void ReadingLexer::readNumber(Token& t, std::size_t p) {
  // A pp-number: digits, name characters, ".", a sign after an exponent's
  // letter, and a digit separator before a digit, letter or "_".
  int last = 0;
  for (;;) {
    const Char c = at(p);
    if (isDigit(c.c) || isNondigit(c.c) || c.c == '.') {
      last = c.c;
      p = c.next;
      continue;
    }
    if ((c.c == '+' || c.c == '-') && (last == 'e' || last == 'E' || last == 'p' || last == 'P')) {
      last = c.c;
      p = c.next;
      continue;
    }
    if (c.c == '\\' && identifierStartAt(p)) {
      p = identifierEnd(p, nullptr);
      last = 0;
      continue;
    }
    if (c.c == '\'' && separatesDigits(at(c.next).c)) {
      watchFor(kWatchSeparators);
      if (r_.digitSeparators) {
        last = '\'';
        p = c.next;
        continue;
      }
    }
    break;
  }
  t.kind = Kind::kNumber;
  pos_ = p;
  t.end = p;
}

void ReadingLexer::readQuoted(Token& t, std::size_t p, int quote, bool escapes) {
  // To the closing quote; a literal that is not closed ends before its line
  // end, as compilers read it.
  t.kind = quote == '\'' ? Kind::kCharLiteral : Kind::kStringLiteral;
  for (;;) {
    while (p < src_.size()) {
      const char b = src_[p];
      if (b == quote || b == '\n' || b == '\\' || b == '?') break;
      ++p;
    }
    const Char c = at(p);
    if (c.c < 0) {
      t.facts |= kCutByEnd;
      break;
    }
    if (c.c == '\n') {
      t.facts |= kCutByLineEnd;
      p = skipSplices(p);
      break;
    }
    p = c.next;
    if (c.c == quote) break;
    if (escapes && c.c == '\\') {
      const Char e = at(p);
      if (e.c >= 0 && e.c != '\n') p = e.next;
    }
  }
  pos_ = p;
  t.end = p;
}

void ReadingLexer::readSuffix(Token& t) {
  // C++ reads a name that touches a literal as its suffix; C as a token of
  // its own.
  if (!identifierStartAt(pos_)) return;
  watchFor(kWatchCxx);
  if (!r_.cxx) return;
  pos_ = identifierEnd(pos_, nullptr);
  t.end = pos_;
}

std::size_t ReadingLexer::rawStringLimit(std::size_t quote, std::size_t until) {
  // In a directive a raw string cannot go past the line end. It is looked
  // for no further than asked: a short raw string on a long line must not
  // make the window hold the line.
  if (s_.line == LexState::Line::kCode) return src_.size();
  for (std::size_t p = quote;;) {
    if (p >= until) return until;
    const Char c = at(p);
    if (c.c < 0) return src_.size();
    if (c.c == '\n') return c.next - 1;
    p = c.next;
  }
}

bool ReadingLexer::closesBefore(std::size_t quote, std::size_t failedAt) const {
  // Where the attempt at a raw string fails after the ordinary literal at
  // the quote has closed, white space there stands outside any literal: the
  // formatter could take it out and make a raw string.
  for (std::size_t p = quote + 1; p < failedAt; ++p) {
    if (src_[p] == '\\') {
      ++p;
    } else if (src_[p] == '"') {
      return true;
    }
  }
  return false;
}

bool ReadingLexer::readRawString(Token& t, std::size_t quote) {
  // Inside a raw string the splices and trigraphs are undone: its bytes are
  // read as written.
  std::size_t d = quote + 1;
  // The delimiter and its "(" stand within a few bytes.
  const std::size_t limit = rawStringLimit(quote, std::min(src_.size(), d + kLongestRawDelimiter + 1));
  std::string delimiter;
  auto lookalike = [&](std::size_t failedAt) { return closesBefore(quote, failedAt); };
  if (limit == src_.size() && more_ && src_.size() - d <= kLongestRawDelimiter) pastEnd();
  while (d < limit && src_[d] != '(') {
    const int c = static_cast<unsigned char>(src_[d]);
    if (!isDelimiterChar(c) || delimiter.size() == kLongestRawDelimiter) {
      // White space there may go, and what follows it come up to the quote.
      if (delimiter.size() < kLongestRawDelimiter && (isBlank(c) || c == '\n') && lookalike(d)) t.facts |= kRawLookalike;
      return false;
    }
    delimiter += static_cast<char>(c);
    ++d;
  }
  if (d >= limit) {
    if (delimiter.size() < kLongestRawDelimiter && d < src_.size() && lookalike(d)) t.facts |= kRawLookalike;
    return false;
  }
  const std::string closing = ")" + delimiter + "\"";
  std::size_t found = src_.find(closing, d + 1);
  // In a directive it closes before its line end or not at all.
  const std::size_t end = rawStringLimit(quote, found == std::string_view::npos ? src_.size() : found);
  if (end < found) found = std::string_view::npos;
  t.kind = Kind::kStringLiteral;
  if (found == std::string_view::npos) {
    if (end == src_.size()) pastEnd();
    t.facts |= end == src_.size() ? kCutByEnd : kCutByLineEnd;
    pos_ = end;
    t.end = end;
    return true;
  }
  pos_ = found + closing.size();
  t.end = pos_;
  readSuffix(t);
  return true;
}

void ReadingLexer::readHeaderName(Token& t, Char c) {
  if (c.c == '"') {
    readQuoted(t, c.next, '"', false);
    t.kind = Kind::kHeaderName;
    return;
  }
  // <...> on its logical line; without a ">" the "<" stands alone.
  for (std::size_t p = c.next;;) {
    const Char d = at(p);
    if (d.c < 0 || d.c == '\n') break;
    p = d.next;
    if (d.c == '>') {
      t.kind = Kind::kHeaderName;
      pos_ = p;
      t.end = p;
      return;
    }
  }
  readPunctuator(t, c);
  t.facts |= kKeepsLineEnd;
}

void ReadingLexer::readPunctuator(Token& t, Char c) {
  if (!isSinglePunct(c.c)) {
    // Any other byte is a token of its own.
    t.kind = Kind::kOther;
    pos_ = c.next;
    t.end = pos_;
    return;
  }
  t.kind = Kind::kPunctuator;
  // Brackets and the like begin no longer punctuator: nothing after them is
  // looked at.
  if (hasByteClass(c.c, kLoneByte)) {
    pos_ = c.next;
    t.end = pos_;
    return;
  }
  readLongestPunctuator(t, c);
}

inline std::uint32_t ReadingLexer::threeBytesAt(std::size_t p) const {
  const auto* bytes = reinterpret_cast<const unsigned char*>(src_.data()) + p;
  if constexpr (std::endian::native == std::endian::little) {
    // Four bytes read, for one load; the fourth is dropped.
    std::uint32_t w;
    std::memcpy(&w, bytes, 4);
    return w & 0xFFFFFFu;
  }
  return std::uint32_t{bytes[0]} | std::uint32_t{bytes[1]} << 8 | std::uint32_t{bytes[2]} << 16;
}

std::uint32_t ReadingLexer::charsAhead(Char c, std::array<std::size_t, 4>& ends) {
  ends[0] = c.next;
  const std::uint32_t first = packChar(c.c, 0);
  // Most punctuators stand among plain bytes: the three after the first are
  // then characters of their own, and are taken as they stand.
  if (c.next + 4 <= src_.size()) {
    const std::uint32_t w = threeBytesAt(c.next);
    if (plainBytes(w)) {
      ends = {c.next, c.next + 1, c.next + 2, c.next + 3};
      return first | (w << 8);
    }
  }
  std::uint32_t ahead = first;
  for (std::size_t k = 1; k < 4; ++k) {
    const Char n = at(ends[k - 1]);
    ends[k] = n.next;
    if (n.c < 0) return ahead | (0xFFFFFFFFu << (8 * k));
    ahead |= packChar(n.c, k);
  }
  return ahead;
}

// Inline: most of its tokens come from readPlain, and go no further.
inline void ReadingLexer::readLongestPunctuator(Token& t, Char c) {
  // Most punctuators are one or two characters before a byte that can go on
  // none: no rule then looks further. Where a backslash or "?" stands among
  // the three bytes after the first, the rules read those characters as a
  // compiler would, a splice or trigraph among them, and the token notes
  // what they find.
  if (c.next + 4 <= src_.size() && plainBytes(threeBytesAt(c.next)) && goesOnNoPunctuator(src_[c.next + 1])) {
    const auto second = static_cast<unsigned char>(src_[c.next]);
    std::size_t length = 1;
    if (!goesOnNoPunctuator(src_[c.next])) {
      // ".*" is C++'s alone.
      if (c.c == '.') return readLongestPunctuatorByRules(t, c);
      length = kPunctPairs.has(c.c, second) ? 2 : 1;
    }
    pos_ = c.next + length - 1;
    t.end = pos_;
    return;
  }
  readLongestPunctuatorByRules(t, c);
}

void ReadingLexer::readLongestPunctuatorByRules(Token& t, Char c) {
  // Up to four characters ahead, for the longest match.
  std::array<std::size_t, 4> ends{};
  const std::uint32_t ahead = charsAhead(c, ends);
  // C++ reads "<::" as "<" and "::" unless ":" or ">" follows.
  constexpr std::uint32_t kLessColons = packChar('<', 0) | packChar(':', 1) | packChar(':', 2);
  const std::uint32_t fourth = ahead >> 24;
  if ((ahead & 0xFFFFFFu) == kLessColons && fourth != ':' && fourth != '>') {
    watchFor(kWatchCxx);
    if (r_.cxx) {
      pos_ = ends[0];
      t.end = pos_;
      return;
    }
  }
  std::size_t length = 1;
  // Only those that begin with the first character can match (it is a
  // punctuator's, below 0x80).
  const auto first = static_cast<std::size_t>(c.c);
  for (std::size_t i = kPunctsByFirst.from[first]; i < kPunctsByFirst.from[first + 1]; ++i) {
    const PackedPunct& p = kPunctsByFirst.sorted[i];
    if ((ahead & p.mask) != p.text) continue;
    if (p.cxxOnly) {
      watchFor(kWatchCxx);
      if (!r_.cxx) continue;
    }
    length = p.length;
    break;
  }
  pos_ = ends[length - 1];
  t.end = pos_;
}

std::size_t ReadingLexer::commentStop(std::size_t p, char stop) const {
#if KIVRA_RUNS_SSE2
  if (path_ != ScanPath::kPortable) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(src_.data());
    return p + commentRun(path_, bytes + p, bytes + src_.size(), static_cast<unsigned char>(stop));
  }
#endif
  return findAny(src_, p, stop, '\\', '?');
}

void ReadingLexer::readBlockComment(Token& t, std::size_t p) {
  // To the first "*/" whose "*" comes after the opening.
  t.kind = Kind::kBlockComment;
  int last = 0;  // the character before p; the opening's "*" counts as none
  for (;;) {
    // The bulk of a comment needs no rule: bytes that are neither "/" nor
    // what may begin a splice or trigraph. Each is a character of its own,
    // so the last of them is the one before the stop.
    const std::size_t stop = commentStop(p, '/');
    if (stop > p) last = static_cast<unsigned char>(src_[stop - 1]);
    const Char c = at(stop);
    if (c.c < 0) {
      t.facts |= kCutByEnd;
      p = src_.size();
      break;
    }
    p = c.next;
    if (last == '*' && c.c == '/') break;
    last = c.c;
  }
  pos_ = p;
  t.end = p;
}

void ReadingLexer::readLineComment(Token& t, std::size_t p) {
  // To the line end that no splice removes, not included.
  t.kind = Kind::kLineComment;
  for (;;) {
    p = commentStop(p, '\n');
    const Char c = at(p);
    if (c.c < 0) {
      // Cut off: whatever followed it on its line would be comment too.
      t.facts |= kCutByEnd;
      p = src_.size();
      break;
    }
    if (c.c == '\n') {
      // The continuations before that line end are the comment's.
      p = c.next - 1;
      break;
    }
    p = c.next;
  }
  pos_ = p;
  t.end = p;
}

// What a token means for the line and the tokens after it.

void ReadingLexer::noteToken(Token& t) {
  using Line = LexState::Line;
  if (t.kind == Kind::kLineEnd || t.kind == Kind::kEnd) {
    endLine(t);
    return;
  }
  if (s_.lineStart) t.facts |= kFirstOnLine;
  if (spliced_) t.facts |= kHoldsSplice;
  if (s_.skipping) t.facts |= kSkipped;
  // Comments are white space: they change nothing of the line's state.
  if (t.kind == Kind::kBlockComment || t.kind == Kind::kLineComment) {
    if (s_.line != Line::kCode) t.facts |= kInDirective;
    if (s_.line == Line::kText) t.facts |= kDirectiveText;
    return;
  }
  const bool wasLineStart = s_.lineStart;
  s_.lineStart = false;
  if (s_.line == Line::kCode) {
    if (noteLineStart(t, wasLineStart)) return;
  } else {
    t.facts |= kInDirective;
    if (s_.line == Line::kHash) {
      noteDirectiveName(t);
      return;
    }
  }
  noteHasInclude(t);
  noteDirectiveLine(t);
}

bool ReadingLexer::noteLineStart(Token& t, bool wasLineStart) {
  // A "#" or "%:" first on a logical line opens a directive, and in C++ so
  // does a module word. True when the token opened one.
  if (wasLineStart && t.kind == Kind::kPunctuator) {
    Scratch scratch;
    const std::string_view text = logicalText(t, scratch);
    if (text == "#" || text == "%:") {
      t.facts |= kDirectiveStart | kInDirective;
      s_.line = LexState::Line::kHash;
      s_.hasInclude = 0;
      return true;
    }
  }
  if (t.kind == Kind::kIdentifier && (wasLineStart || s_.afterExport)) noteModuleWord(t);
  return s_.line != LexState::Line::kCode;
}

void ReadingLexer::noteHasInclude(const Token& t) {
  // __has_include's operand is a file name where compilers evaluate it: in
  // code and in #if and #elif lines. It may stand in parentheses.
  using Line = LexState::Line;
  const bool evaluated = s_.line == Line::kCode || s_.line == Line::kConditionStart ||
                         s_.line == Line::kCondition || s_.line == Line::kZero;
  std::uint8_t step = 0;
  Scratch scratch;
  if (evaluated && t.kind == Kind::kIdentifier && t.size() >= 13) {
    const std::string_view name = logicalText(t, scratch);
    if (name == "__has_include" || name == "__has_include_next") step = 1;
  } else if (s_.hasInclude == 1 && t.kind == Kind::kPunctuator && logicalText(t, scratch) == "(") {
    step = 2;
  }
  s_.hasInclude = step;
}

void ReadingLexer::noteDirectiveLine(Token& t) {
  // What the token after a directive's name means for the rest of its line.
  using Line = LexState::Line;
  Scratch scratch;
  switch (s_.line) {
    case Line::kInclude:
    case Line::kDefine:
      s_.line = Line::kBody;
      break;
    case Line::kConditionStart:
      // "#if 0" alone: the first token, and the line ends after it.
      s_.line = t.kind == Kind::kNumber && logicalText(t, scratch) == "0" ? Line::kZero : Line::kCondition;
      break;
    case Line::kZero:
      s_.line = Line::kCondition;
      break;
    case Line::kPragma:
      s_.line = t.kind == Kind::kIdentifier && logicalText(t, scratch) == "message" ? Line::kText : Line::kBody;
      break;
    case Line::kText:
      t.facts |= kDirectiveText;
      break;
    default:
      break;
  }
}

namespace {

struct NamedDirective {
  std::string_view name;
  DirectiveName directive;
  LexState::Line line;  // how the rest of its line is read
};

constexpr NamedDirective kDirectives[] = {
    {"include", DirectiveName::kInclude, LexState::Line::kInclude},
    {"include_next", DirectiveName::kInclude, LexState::Line::kInclude},
    {"import", DirectiveName::kInclude, LexState::Line::kInclude},
    {"define", DirectiveName::kDefine, LexState::Line::kDefine},
    {"if", DirectiveName::kIf, LexState::Line::kConditionStart},
    {"elif", DirectiveName::kIf, LexState::Line::kConditionStart},
    {"ifdef", DirectiveName::kIfdef, LexState::Line::kBody},
    {"ifndef", DirectiveName::kIfdef, LexState::Line::kBody},
    {"else", DirectiveName::kElse, LexState::Line::kBody},
    {"elifdef", DirectiveName::kElse, LexState::Line::kBody},
    {"elifndef", DirectiveName::kElse, LexState::Line::kBody},
    {"endif", DirectiveName::kEndif, LexState::Line::kBody},
    {"error", DirectiveName::kText, LexState::Line::kText},
    {"warning", DirectiveName::kText, LexState::Line::kText},
    {"pragma", DirectiveName::kPragma, LexState::Line::kPragma},
};

}  // namespace

void ReadingLexer::noteDirectiveName(Token& t) {
  s_.line = LexState::Line::kBody;
  if (t.kind != Kind::kIdentifier) return;
  t.facts |= kDirectiveName;
  Scratch scratch;
  const std::string_view name = logicalText(t, scratch);
  for (const NamedDirective& d : kDirectives) {
    if (d.name != name) continue;
    t.directive = d.directive;
    s_.line = d.line;
    break;
  }
  if (s_.skipping) noteSkippedDirective(t.directive, name == "if");
}

void ReadingLexer::noteSkippedDirective(DirectiveName d, bool opensConditional) {
  // In a group that "#if 0" turns off only the conditionals count: nested
  // ones to their #endif, and at the group's own depth the directive that
  // ends it, which is read as any other from its name on.
  const bool nests = d == DirectiveName::kIfdef || (d == DirectiveName::kIf && opensConditional);
  if (nests) {
    ++s_.skipDepth;
  } else if (d == DirectiveName::kEndif && s_.skipDepth > 0) {
    --s_.skipDepth;
  } else if (s_.skipDepth == 0 && (d == DirectiveName::kEndif || d == DirectiveName::kElse || d == DirectiveName::kIf)) {
    s_.skipping = false;
    return;
  }
  // No condition to read where the group stays off.
  if (d == DirectiveName::kIf) s_.line = LexState::Line::kBody;
}

bool ReadingLexer::mayBeModuleWord(const Token& t) const {
  if (t.size() < 6) return false;
  // Without a splice, a name is one of them only with one of their sizes
  // and first letters ("return" above all is none).
  return spliced_ || mayBeModuleWord(t.begin, t.end);
}

bool ReadingLexer::mayBeModuleWord(std::size_t begin, std::size_t end) const {
  const char first = src_[begin];
  const bool size = end - begin == 6 || end - begin == 8;
  return size && (first == 'm' || first == 'i' || first == 'e' || first == '_');
}

void ReadingLexer::noteModuleWord(Token& t) {
  // C++20: "module" or "import" first on a logical line (perhaps after
  // "export") opens a directive when one of the tokens it asks for follows
  // on the line: a name, ":" or ";" for module; a file name, "<", a name, a
  // string or ":" for import.
  const bool afterExport = s_.afterExport;
  s_.afterExport = false;
  if (!mayBeModuleWord(t)) return;
  Scratch scratch;
  std::string_view name = logicalText(t, scratch);
  // gcc also reads its own "__import" so.
  if (name == "__import") name = "import";
  if (name != "module" && name != "import" && name != "export") return;
  if (name == "export" && afterExport) return;
  watchFor(kWatchCxx);
  if (!r_.cxx) return;
  if (name == "export") {
    s_.afterExport = true;
    return;
  }
  if (!moduleLineFollows(name)) return;
  t.facts |= kDirectiveStart | kInDirective;
  t.directive = DirectiveName::kModule;
  s_.line = name == "import" ? LexState::Line::kInclude : LexState::Line::kBody;
}

bool ReadingLexer::moduleLineFollows(std::string_view name) {
  // One token ahead, read as this reading would read it.
  ReadingLexer ahead(src_, r_, s_, pos_, more_, path_);
  ahead.s_.line = name == "import" ? LexState::Line::kInclude : LexState::Line::kBody;
  Token n;
  do {
    n = ahead.next();
  } while (n.kind == Kind::kBlockComment);
  parted |= ahead.parted & watch;
  if (ahead.needsMore()) short_ = true;
  bool opens = false;
  if (n.kind == Kind::kIdentifier) opens = true;
  if (n.kind == Kind::kPunctuator) {
    Scratch next;
    const std::string_view text = ahead.logicalText(n, next);
    opens = text == ":" || (name == "module" && text == ";") || (name == "import" && text == "<");
  }
  if (name == "import" && (n.kind == Kind::kHeaderName || n.kind == Kind::kStringLiteral)) opens = true;
  return opens;
}

inline void ReadingLexer::endLine(Token& t) {
  using Line = LexState::Line;
  s_.afterExport = false;
  if (s_.line != Line::kCode) {
    t.facts |= kEndsDirective;
    // "#if 0" alone on its line turns its group off.
    if (s_.line == Line::kZero && !s_.skipping) {
      s_.skipping = true;
      s_.skipDepth = 0;
    }
    s_.line = Line::kCode;
    s_.hasInclude = 0;
  }
  if (s_.skipping) t.facts |= kSkipped;
  s_.lineStart = true;
}

// All readings at once.

namespace {
constexpr std::uint8_t kWatchAll = 15;
}  // namespace

Lexer::Lexer(platform::TextInput& input, bool allReadings, ScanPath path)
    : in_(input), all_(allReadings), path_(path) {
  // Set aside once: reading under every reading takes no memory of its own.
  runners_.resize(kReadings);
}

void Lexer::Runner::take() {
  // Two readings read alike where their tokens have one kind, one place and
  // the same facts that the layout acts on.
  constexpr std::uint16_t kMeaning = kCutByLineEnd | kCutByEnd | kInDirective | kDirectiveStart | kEndsDirective |
                                     kSkipped | kDirectiveText | kKeepsLineEnd | kRawLookalike;
  const std::uint64_t mark = (static_cast<std::uint64_t>(ahead.kind) << 56) ^
                             (static_cast<std::uint64_t>(ahead.facts & kMeaning) << 40) ^
                             (ahead.begin * 0x9E3779B97F4A7C15u) ^ ahead.end;
  digest = digest * 0x100000001B3u ^ mark;
  ++taken;
  endBeforeLast = lastEnd;
  lastEnd = ahead.end;
  lastBegin = ahead.begin;
  lastKind = ahead.kind;
  lastFacts = ahead.facts;
  endsCut = ahead.kind == Kind::kLineComment || ahead.has(kCutByLineEnd);
  cutByEnd = cutByEnd || ahead.has(kCutByEnd);
  rawLookalike = rawLookalike || ahead.has(kRawLookalike);
  keepsLineEnd = keepsLineEnd || ahead.has(kKeepsLineEnd);
  beforeAhead = lexer.state();
  ahead = lexer.next();
}

void Lexer::grow() {
  // Keeps from the next token's white space, or from the offset asked for.
  std::uint64_t keep = std::min(keep_, pos_);
  if (replayEnd_ > pos_) keep = std::min(keep, stretchBegin_);
  if (!started_) {
    started_ = true;
    window_ = in_.cursor();
    limit_ = in_.limit();
    base_ = 0;
  }
  // A refill may double the input's buffer to hold what is kept.
  auto reportDoubling = [&](const unsigned char* kept) {
    if (held_ != nullptr) *held_ = 2 * static_cast<std::size_t>(in_.limit() - kept) + 2;
  };
  // An input that hands over little at a time is read on until the window
  // holds half as much again as what is kept, so that a long token is read
  // again only a few times.
  const auto held = static_cast<std::size_t>(in_.limit() - (window_ + (keep - base_)));
  const std::size_t wanted = held + held / 2 + 1;
  reportDoubling(window_ + (keep - base_));
  auto refill = in_.refillKeeping(window_ + (keep - base_));
  window_ = refill.kept;
  base_ = keep;
  while (refill.more && static_cast<std::size_t>(in_.limit() - window_) < wanted) {
    reportDoubling(window_);
    refill = in_.refillKeeping(window_);
    window_ = refill.kept;
  }
  limit_ = in_.limit();
  final_ = !refill.more;
  if (held_ != nullptr) *held_ = static_cast<std::size_t>(limit_ - window_);
}

void Lexer::fillAfterQuick(std::size_t from) {
  quick_ = false;
  pos_ = base_ + from;
  if (readAfterLexer(from, false, false)) return;
  grow();
  while (!readOne()) grow();
}

void Lexer::fillByRules() {
  if (!started_) grow();
  while (!readOne()) grow();
}

bool Lexer::readOne() {
  // One token under the canonical reading; where a rule would have read it
  // otherwise under another reading, every reading from here on.
  const std::size_t from = static_cast<std::size_t>(pos_ - base_);
  const bool replaying = pos_ < replayEnd_;
  ReadingLexer& lexer = canonical_;
  if (!canonicalReady_) {
    lexer = ReadingLexer(window(), kCanonical, state_, from, !final_, path_);
    canonicalReady_ = true;
  }
  // The token where readings met again reads alike in all of them.
  const bool met = !replaying && metAhead_;
  lexer.watch = all_ && !replaying && !met ? kWatchAll : 0;
  lexer.parted = 0;
  lexer.read(read_);
  return readAfterLexer(from, replaying, met);
}

bool Lexer::readAfterLexer(std::size_t from, bool replaying, bool met) {
  // What readOne does once the canonical reading has read the token at from.
  ReadingLexer& lexer = canonical_;
  if (lexer.needsMore()) {
    // Read again from the same place once the window has grown.
    state_ = lexer.stateBefore();
    canonicalReady_ = false;
    return false;
  }
  if (met) metAhead_ = false;
  if (lexer.parted != 0) {
    state_ = lexer.stateBefore();
    if (!readAlike(read_, lexer, from)) {
      canonicalReady_ = false;
      return readParted(from);
    }
  }
  pos_ = base_ + lexer.position();
  handOn(read_);
  Token& t = token_;
  if (replaying && stretch_) {
    t.facts |= kStretch;
    if (firstOfStretch_) t.begin = stretchBegin_;
    if (firstOfStretch_ && stretchRaw_) t.facts |= kRawLookalike;
    firstOfStretch_ = false;
    if (t.end >= stretchEnd_) {
      t.facts |= kStretchEnd;
      t.end = std::max(t.end, stretchTextEnd_);
      if (stretchCut_) t.facts |= kCutByLineEnd;
      if (stretchKeeps_) t.facts |= kKeepsLineEnd;
      // Where a reading reads a literal or comment that the end of input
      // cuts off, nothing may follow the stretch.
      if (stretchAtEnd_) t.facts |= kCutByEnd;
      stretch_ = false;
    }
  }
  // The next token may take the quick path.
  quick_ = all_ && !metAhead_ && pos_ >= replayEnd_;
  if (quick_) lexer.watch = kWatchAll;
  return true;
}

bool Lexer::readAlike(const Token& t, const ReadingLexer& canonical, std::size_t from) {
  // Where a rule looked at what another reading reads otherwise, the token
  // often comes out the same in all of them all the same: then it is taken
  // as it is, and the next one is watched again.
  const std::string_view source = window();
  for (std::size_t n = 0; n < kReadings; ++n) {
    ReadingLexer other(source, readingNumber(n), state_, from, !final_, path_);
    const Token o = other.next();
    if (other.needsMore()) return false;
    if (o.kind != t.kind || o.begin != t.begin || o.end != t.end || o.facts != t.facts ||
        !(other.state() == canonical.state()) || other.position() != canonical.position())
      return false;
  }
  return true;
}

std::size_t Lexer::withBlanksAfterBackslash(std::string_view source, std::size_t end) {
  // A backslash (or "??/") that ends a stretch keeps the blanks after it up
  // to the line end: taken out, they would make a continuation of it in the
  // readings that take none.
  if (!endsInBackslash(source.substr(0, end))) return end;
  std::size_t b = end;
  while (b < source.size() && isBlank(static_cast<unsigned char>(source[b]))) ++b;
  return b < source.size() && source[b] == '\n' ? b : end;
}

std::size_t Lexer::withBlanksAfterContinuation(std::string_view source, std::size_t end) {
  // A stretch whose text ends in a line end that some reading takes for a
  // continuation ("\", blanks, a line end) keeps the blanks after it: there
  // they stand between the tokens that the continuation joins ("=\ " and a
  // line end, then " =").
  if (end == 0 || source[end - 1] != '\n') return end;
  std::size_t before = end - 1;
  while (before > 0 && isBlank(static_cast<unsigned char>(source[before - 1]))) --before;
  if (!endsInBackslash(source.substr(0, before))) return end;
  std::size_t b = end;
  while (b < source.size() && isBlank(static_cast<unsigned char>(source[b]))) ++b;
  return b;
}

bool Lexer::meets(const Runner& a, const Runner& b) {
  // Two readings meet where the next token is the same in both, read in the
  // same state; what stands before it is white space to each, or tokens of
  // the stretch. Whether the token is first on its line only matters where
  // it may open a directive, which its facts tell.
  if (a.ahead.kind != b.ahead.kind || a.ahead.begin != b.ahead.begin || a.ahead.end != b.ahead.end) return false;
  constexpr std::uint16_t kLineFacts = kFirstOnLine | kSpaceBefore | kSpliceBefore;
  if ((a.ahead.facts | kLineFacts) != (b.ahead.facts | kLineFacts)) return false;
  LexState x = a.beforeAhead;
  LexState y = b.beforeAhead;
  const bool lineBlind = a.ahead.kind != Kind::kBlockComment && a.ahead.kind != Kind::kLineComment &&
                         a.ahead.kind != Kind::kLineEnd && !a.ahead.has(kDirectiveStart);
  if (lineBlind) x.lineStart = y.lineStart = false;
  return x == y;
}

bool Lexer::readParted(std::size_t from) {
  // Every reading reads on from the end of the last token until all begin
  // the next token at one place, alike, in one state. Then the canonical
  // reading's tokens are read again up to there, as a stretch unless all
  // readings read them alike.
  const std::string_view source = window();
  for (std::size_t n = 0; n < kReadings; ++n)
    runners_[n].start(ReadingLexer(source, readingNumber(n), state_, from, !final_, path_), from);
  if (!readToMeeting(source.size())) return false;
  markStretch(source, from);
  metAhead_ = true;
  // The replay starts where the readings parted, in the state they shared.
  return readOne();
}

void Lexer::Runner::start(const ReadingLexer& reader, std::size_t from) {
  lexer = reader;
  beforeAhead = lexer.state();
  ahead = lexer.next();
  lastEnd = from;
  taken = 0;
  digest = 0;
  endsCut = cutByEnd = rawLookalike = keepsLineEnd = false;
}

bool Lexer::readToMeeting(std::size_t size) {
  for (;;) {
    bool met = true;
    const Runner& first = runners_[0];
    for (const Runner& r : runners_) {
      if (r.lexer.needsMore()) return false;
      met = met && meets(r, first);
    }
    // The canonical reading's tokens carry the stretch: it must have one.
    if (met && runners_[kCanonicalNumber].taken > 0) return true;
    // Those whose next token begins first take it; where all begin the next
    // one at one place but apart, each takes one.
    std::size_t nearest = size + 1;
    bool even = true;
    for (const Runner& r : runners_) {
      nearest = std::min<std::size_t>(nearest, r.ahead.begin);
      even = even && r.ahead.begin == first.ahead.begin;
    }
    bool taken = false;
    for (Runner& r : runners_) {
      if ((r.lastKind == Kind::kEnd && r.taken > 0) || (!even && r.ahead.begin != nearest)) continue;
      r.take();
      taken = true;
    }
    if (!taken) return true;
  }
}

void Lexer::markStretch(std::string_view source, std::size_t from) {
  bool alike = true;
  bool cut = false;
  bool raw = false;
  bool keeps = false;
  bool atEnd = false;
  std::size_t furthest = 0;
  // How far the readings' tokens reach before the line end that the last
  // of them took, if it was one.
  std::size_t furthestBeforeLineEnd = 0;
  for (const Runner& r : runners_) {
    alike = alike && r.taken == runners_[0].taken && r.digest == runners_[0].digest;
    cut = cut || r.endsCut;
    raw = raw || r.rawLookalike;
    keeps = keeps || r.keepsLineEnd;
    atEnd = atEnd || r.cutByEnd;
    furthest = std::max(furthest, r.lastEnd);
    furthestBeforeLineEnd = std::max(furthestBeforeLineEnd, r.lastKind == Kind::kLineEnd ? r.endBeforeLast : r.lastEnd);
  }
  stretch_ = !alike;
  stretchCut_ = cut;
  stretchRaw_ = raw && !alike;
  stretchKeeps_ = keeps && !alike;
  stretchAtEnd_ = atEnd && !alike;
  firstOfStretch_ = true;
  placeStretch(source, from, furthest, furthestBeforeLineEnd);
}

void Lexer::placeStretch(std::string_view source, std::size_t from, std::size_t furthest,
                         std::size_t furthestBeforeLineEnd) {
  // The stretch takes in what stands between the token before and its first
  // one, blanks aside: a continuation there may be one in some readings only.
  std::size_t begin = from;
  while (begin < source.size() && isBlank(static_cast<unsigned char>(source[begin]))) ++begin;
  // It ends where the canonical reading's last token ends, unless that is a
  // line end: the line end then follows it, and must stay one. What another
  // reading reads as a token may reach into the canonical reading's white
  // space before the meeting place: the stretch's text runs to the furthest
  // end, and what the end of input cuts off takes all to the end.
  const Runner& canonical = runners_[kCanonicalNumber];
  stretchBegin_ = base_ + std::min(begin, canonical.lastEnd);
  replayEnd_ = base_ + canonical.lastEnd;
  stretchEnd_ = replayEnd_;
  std::size_t textEnd = furthest;
  // A line end after a backslash or "??/" is a continuation in some reading:
  // it stays in the stretch, and so do the blanks after it, which stand
  // between two tokens there.
  std::size_t beforeLineEnd = canonical.lastBegin;
  while (beforeLineEnd > from && isBlank(static_cast<unsigned char>(source[beforeLineEnd - 1]))) --beforeLineEnd;
  const bool continued = canonical.lastKind == Kind::kLineEnd && beforeLineEnd > from &&
                         endsInBackslash(source.substr(from, beforeLineEnd - from));
  if (continued) textEnd = std::max<std::size_t>(textEnd, canonical.ahead.begin);
  if (canonical.lastKind == Kind::kLineEnd && canonical.taken > 1 && furthest == canonical.lastEnd && !stretchAtEnd_ &&
      !continued) {
    stretchEnd_ = base_ + canonical.endBeforeLast;
    // A continuation before that line end stays in the stretch, and so does
    // what another reading reads as a token there (the blanks of a literal
    // that "??/" and a line end continue).
    textEnd = (canonical.lastFacts & kSpliceBefore) != 0 ? canonical.lastBegin : canonical.endBeforeLast;
    textEnd = std::max(textEnd, furthestBeforeLineEnd);
    stretchCut_ = true;
  }
  stretchTextEnd_ = base_ + withBlanksAfterContinuation(source, withBlanksAfterBackslash(source, textEnd));
}

std::vector<Token> lexAll(std::string_view source, bool allReadings, std::size_t chunk, ScanPath path) {
  platform::StringInput in(source, chunk);
  Lexer lexer(in, allReadings, path);
  std::vector<Token> out;
  for (;;) {
    out.push_back(lexer.next());
    if (out.back().kind == Kind::kEnd) return out;
  }
}

std::vector<Token> lexOne(std::string_view source, Reading reading) {
  std::vector<Token> out;
  ReadingLexer lexer(source, reading);
  for (;;) {
    out.push_back(lexer.next());
    if (out.back().kind == Kind::kEnd) return out;
  }
}

const char* kindName(Kind kind) {
  switch (kind) {
    case Kind::kIdentifier: return "identifier";
    case Kind::kNumber: return "number";
    case Kind::kCharLiteral: return "char";
    case Kind::kStringLiteral: return "string";
    case Kind::kHeaderName: return "header";
    case Kind::kPunctuator: return "punctuator";
    case Kind::kOther: return "other";
    case Kind::kBlockComment: return "block-comment";
    case Kind::kLineComment: return "line-comment";
    case Kind::kLineEnd: return "line-end";
    case Kind::kEnd: return "end";
  }
  return "?";
}

}  // namespace kivra::lex
