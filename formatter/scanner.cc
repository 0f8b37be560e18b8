#include "formatter/scanner.h"

#include "formatter/byte_runs.h"
#include "formatter/char_class.h"

#include <array>

namespace kivra {

namespace {

bool isSpace(int c) { return hasClass(c, kSpace); }
// What may follow the apostrophe of a digit separator, as in 1'000: a digit,
// a Latin letter or "_", as C and C++ have it (1'\u00e9 is a 1 and a literal).
bool continuesNumber(int c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

void appendSplices(std::string& text, int n) {
  for (; n > 0; --n) text += "\\\n";
}

// The word at the end of text: word characters, with the digit separators and
// line continuations between them.
std::string_view trailingWord(std::string_view text) {
  std::size_t start = text.size();
  for (;;) {
    if (start > 0 && hasClass(static_cast<unsigned char>(text[start - 1]), kWordPart)) {
      --start;
    } else if (start > 1 && start < text.size() && text[start - 1] == '\'' &&
               hasClass(static_cast<unsigned char>(text[start - 2]), kWordPart)) {
      --start;
    } else if (start > 1 && text[start - 1] == '\n' && text[start - 2] == '\\') {
      start -= 2;
    } else {
      return text.substr(start);
    }
  }
}

// Whether the word at the end of text is a number: then an apostrophe there
// separates digits (0xFF'FF) instead of opening a literal.
bool endsInNumber(std::string_view text) { return wordEndsInNumber(trailingWord(text)); }

std::string_view bytesBetween(const unsigned char* from, const unsigned char* to) {
  return {reinterpret_cast<const char*>(from), static_cast<std::size_t>(to - from)};
}

// The text of a token of one byte, for any byte value.
constexpr std::array<char, 256> makeByteTexts() {
  std::array<char, 256> table{};
  for (std::size_t c = 0; c < 256; ++c) table[c] = static_cast<char>(c);
  return table;
}
constexpr std::array<char, 256> kByteTexts = makeByteTexts();
std::string_view byteText(int c) { return {&kByteTexts[static_cast<std::size_t>(c & 0xFF)], 1}; }

// Whether text, which ends in "/", ends in the closing "*/" of a block comment
// whose body began at bodyStart. A compiler joins continued lines first, so
// the "*" and the "/" may stand on either side of backslash-newlines; the "*"
// of the opening does not count, so "/*/" is no whole comment.
bool closesComment(const std::string& text, std::size_t bodyStart) {
  std::size_t slash = text.size() - 1;
  while (slash >= bodyStart + 2 && text[slash - 1] == '\n' && text[slash - 2] == '\\') slash -= 2;
  return slash > bodyStart && text[slash - 1] == '*';
}

// Appends a block comment's text after its opening up to and including the
// closing "*/"; false when the input ends first.
bool appendCommentBody(platform::TextInput& in, std::string& text) {
  const std::size_t bodyStart = text.size();
  for (;;) {
    std::string_view buffered = in.buffered();
    std::size_t from = 0;
    for (std::size_t slash; (slash = buffered.find('/', from)) != std::string_view::npos;) {
      text.append(buffered.data() + from, slash + 1 - from);
      from = slash + 1;
      if (closesComment(text, bodyStart)) {
        in.skip(from);
        return true;
      }
    }
    text.append(buffered.data() + from, buffered.size() - from);
    in.skip(buffered.size());
    int c = in.get();
    if (in.atEnd()) return false;
    text += static_cast<char>(c);
    if (c == '/' && closesComment(text, bodyStart)) return true;
  }
}

// Appends a "//" comment's text after its opening up to the first line end
// that no backslash continues; that line end is taken and not appended.
// False when the input ends first.
bool appendLineCommentBody(platform::TextInput& in, std::string& text) {
  for (;;) {
    std::string_view buffered = in.buffered();
    std::size_t n = buffered.find('\n');
    if (n != std::string_view::npos) {
      text.append(buffered.data(), n);
      in.skip(n + 1);
      if (text.back() != '\\') return true;
      text += '\n';  // continued: the next line is comment too
      continue;
    }
    text.append(buffered);
    in.skip(buffered.size());
    int c = in.get();
    if (in.atEnd()) return false;
    if (c == '\n' && text.back() != '\\') return true;
    text += static_cast<char>(c);
  }
}

// The prefixes of a C++ raw string literal, R"d(...)d".
bool isRawPrefix(std::string_view word) {
  return word == "R" || word == "LR" || word == "uR" || word == "UR" || word == "u8R";
}

// The characters a raw string's delimiter may hold: those of the basic
// character set but space, the parentheses, the backslash and the controls.
bool isRawDelimiterChar(int c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || isDigit(c) ||
         (c < 0x80 && std::string_view("_{}[]#<>%:;.?*+-/^&|~!=,\"'").find(static_cast<char>(c)) != std::string_view::npos);
}

// The prefixes of the other literals: L"x", u8"x", u'x', U'x'.
bool isStringPrefix(std::string_view word) { return word == "L" || word == "u" || word == "U" || word == "u8"; }

// The name that a word (names, numbers and the dots between them) ends in,
// which may be a literal's prefix: the part after its last ".", unless a
// number takes that in (1.R is one number), and without the continuations
// that may stand before it (after the "." or before the word: ( \ and R"(
// on the next line is a raw string).
std::string_view lastName(std::string_view word) {
  const std::size_t dot = word.rfind('.');
  if (dot != std::string_view::npos && wordEndsInNumber(word)) return {};
  std::string_view name = dot == std::string_view::npos ? word : word.substr(dot + 1);
  while (name.size() >= 2 && name[0] == '\\' && name[1] == '\n') name.remove_prefix(2);
  return name;
}

// Whether the word characters at the end of text end in a raw-string prefix.
bool endsInRawPrefix(std::string_view text) { return isRawPrefix(lastName(trailingWord(text))); }

// The rest of a quoted literal after its opening quote; false when its line
// end (not taken) or the end of input cut it short.
bool copyLiteralRest(std::string& text, platform::TextInput& in, int quote, ScanPath path) {
  for (;;) {
    const unsigned char* from = in.cursor();
    const unsigned char* to = from + literalRun(path, from, in.limit(), static_cast<unsigned char>(quote));
    text.append(bytesBetween(from, to));
    in.takeTo(to);
    int c = in.get();
    if (in.atEnd()) return false;
    if (c == '\n') {
      in.unget(c);
      return false;
    }
    text += static_cast<char>(c);
    if (c == quote) return true;
    if (c == '\\') {
      // The escaped byte: a quote, a backslash, or a line end that the
      // backslash continues. A compiler removes backslash-newlines first, so
      // one that stands between the backslash and its byte escapes nothing
      // ('\\' before a line end, then n': the escape is \n). A line end
      // right after such a continuation is a line end, which ends the
      // literal ('\\' before two line ends is a '\ that its line end cuts
      // short); right after the backslash, the two are a continuation.
      for (bool spliced = false;; spliced = true) {
        c = in.get();
        if (in.atEnd()) return false;
        if (c == '\n' && spliced) {
          in.unget(c);
          return false;
        }
        text += static_cast<char>(c);
        if (c != '\\' || in.peek() != '\n') break;
        text += static_cast<char>(in.get());
      }
    }
  }
}

bool copyRawBody(std::string& text, platform::TextInput& in, const std::string& closing, bool inDirectiveLine);

// A raw string literal, read from its opening quote: nothing inside it is an
// escape, and it runs to ")delimiter" and a quote. Taken for an ordinary
// literal, a quote or apostrophe inside it would unbalance the rest of the file.
// In a directive line it cannot run past the line's end (which is not
// taken), as compilers read it.
bool copyRawLiteral(std::string& text, platform::TextInput& in, bool inDirectiveLine, ScanPath path,
                    bool* notRaw = nullptr) {
  constexpr std::size_t kMaxDelimiter = 16;
  static_assert(kMaxDelimiter < platform::kPushBack);
  text += static_cast<char>(in.get());
  std::string delimiter;
  for (;;) {
    int c = in.get();
    if (c == '(' && !in.atEnd()) break;
    if (in.atEnd() || delimiter.size() == kMaxDelimiter || !isRawDelimiterChar(c)) {
      // No raw string after all: as a compiler does, the quote begins an
      // ordinary literal, which may end inside what looked like a delimiter
      // (a quote may stand in one: R""(...)"").
      if (!in.atEnd()) in.unget(c);
      for (auto back = delimiter.rbegin(); back != delimiter.rend(); ++back) in.unget(static_cast<unsigned char>(*back));
      if (notRaw) *notRaw = true;
      return copyLiteralRest(text, in, '"', path);
    }
    delimiter += static_cast<char>(c);
  }
  text += delimiter;
  text += '(';
  return copyRawBody(text, in, ")" + delimiter + "\"", inDirectiveLine);
}

// A raw string's body after its "(", up to and including closing; false when
// the end of input, or in a directive line the line's end, cuts it short.
bool copyRawBody(std::string& text, platform::TextInput& in, const std::string& closing, bool inDirectiveLine) {
  const std::size_t bodyStart = text.size();
  for (;;) {
    int c = in.get();
    if (in.atEnd()) return false;
    if (c == '\n' && inDirectiveLine && text.back() != '\\') {
      in.unget(c);
      return false;
    }
    text += static_cast<char>(c);
    if (c == '"' && text.size() - bodyStart >= closing.size() &&
        text.compare(text.size() - closing.size(), closing.size(), closing) == 0)
      return true;
  }
}

// What text, read as C from its start, leaves open at its end: a block
// comment, or a raw string whose closing is then stored in *rawClosing. Its
// literals end at their closing quotes (or at the end of text), "//" makes the
// rest a comment. Backslash-newlines are passed over, as a compiler removes
// them first, but not inside a raw string, which keeps them as they stand.
enum class LeftOpen : std::uint8_t { kNothing, kBlockComment, kRawString };
LeftOpen whatTextLeavesOpen(std::string_view text, std::string* rawClosing, bool headerNameFirst = false,
                            long long* depthChange = nullptr) {
  std::size_t i = 0;
  std::size_t literalEnd = 0;
  long long depth = 0;
  if (headerNameFirst && (text.starts_with('<') || text.starts_with('"'))) {
    const std::size_t close = text.find(text[0] == '<' ? '>' : '"', 1);
    if (close != std::string_view::npos) i = literalEnd = close + 1;
  }
  auto next = [&]() -> int {
    while (i + 1 < text.size() && text[i] == '\\' && text[i + 1] == '\n') i += 2;
    return i < text.size() ? static_cast<unsigned char>(text[i++]) : -1;
  };
  // A number takes in the "'" of a digit separator (0'f is one number, and
  // the "'" after it opens a literal): numbers are passed over whole.
  bool inWord = false;
  auto afterNumber = [&]() -> int {
    int last = 0;
    for (;;) {
      const std::size_t at = i;
      const int d = next();
      if (d >= 0 && (hasClass(d, kWordPart) || ((d == '+' || d == '-') && (last == 'e' || last == 'E' || last == 'p' || last == 'P')))) {
        last = d;
        continue;
      }
      std::size_t after = i;  // the byte after the "'", past continuations
      while (after + 1 < text.size() && text[after] == '\\' && text[after + 1] == '\n') after += 2;
      if (d == '\'' && continuesNumber(after < text.size() ? static_cast<unsigned char>(text[after]) : -1)) {
        last = d;
        continue;
      }
      i = at;
      return next();
    }
  };
  int c = next();
  while (c >= 0) {
    if (isDigit(c) && !inWord) {
      c = afterNumber();
      continue;
    }
    inWord = hasClass(c, kWordPart);
    if (c == '"' && endsInRawPrefix(text.substr(literalEnd, i - 1 - literalEnd))) {
      // Read as a raw string wherever one language reads it so (C after a
      // literal, ''R"(...)"): copied whole, the text keeps either reading.
      std::size_t open = i;
      while (open < text.size() && open - i < 16 && isRawDelimiterChar(static_cast<unsigned char>(text[open])) &&
             text[open] != '(')
        ++open;
      if (open < text.size() && text[open] == '(') {
        const std::string closing = ")" + std::string(text.substr(i, open - i)) + "\"";
        const std::size_t close = text.find(closing, open + 1);
        if (close == std::string_view::npos) {
          *rawClosing = closing;
          if (depthChange) *depthChange = depth;
          return LeftOpen::kRawString;
        }
        i = close + closing.size();
        literalEnd = i;
        c = next();
        continue;
      }
    }
    if (c == '"' || c == '\'') {
      const int quote = c;
      for (c = next(); c >= 0 && c != quote; c = next())
        if (c == '\\') next();
      literalEnd = i;
      c = next();
      continue;
    }
    int d = next();
    if (c == '(' || c == '[') ++depth;
    if (c == ')' || c == ']') --depth;
    if (c == '/' && d == '/') break;
    if (c == '/' && d == '*') {
      // To the first "*/" whose "*" comes after the opening.
      int last = next();
      for (;;) {
        int now = last < 0 ? -1 : next();
        if (now < 0) {
          if (depthChange) *depthChange = depth;
          return LeftOpen::kBlockComment;
        }
        if (last == '*' && now == '/') break;
        last = now;
      }
      c = next();
      continue;
    }
    c = d;
  }
  if (depthChange) *depthChange = depth;
  return LeftOpen::kNothing;
}

// How a copy of a line's bytes as they stand ended.
enum class CopyEnd : std::uint8_t { kStop, kLineEnd, kInputEnd };

// Appends the bytes as they stand up to and including stop (-1: none), or up
// to the line end, which is not taken; a backslash-newline goes on.
CopyEnd copyLineUpTo(platform::TextInput& in, std::string& text, int stop) {
  for (;;) {
    int c = in.get();
    if (in.atEnd()) return CopyEnd::kInputEnd;
    if (c == '\n') {
      in.unget(c);
      return CopyEnd::kLineEnd;
    }
    text += static_cast<char>(c);
    if (c == stop) return CopyEnd::kStop;
    if (c == '\\' && in.peek() == '\n') text += static_cast<char>(in.get());
  }
}

// Appends the bytes up to the line end (not taken) as they stand; false when
// the end of input comes first.
bool copyToLineEnd(platform::TextInput& in, std::string& text) {
  return copyLineUpTo(in, text, -1) == CopyEnd::kLineEnd;
}

// Takes what text leaves open at a line end, a block comment or a raw string
// (whose closing is rawClosing), whole; false when nothing is open or the end
// of input (in a directive line, the line end) cuts it off.
bool takeWhatIsOpen(platform::TextInput& in, std::string& text, LeftOpen open, const std::string& rawClosing,
                    bool inDirectiveLine) {
  switch (open) {
    case LeftOpen::kNothing: return false;
    case LeftOpen::kBlockComment: return appendCommentBody(in, text);
    case LeftOpen::kRawString: return copyRawBody(text, in, rawClosing, inDirectiveLine);
  }
  return false;
}

// Appends a header name after its "<" up to and including the ">": between
// them stands a file name, in which "//" and "/*" begin no comment. False
// when the line ends first; its line end is not taken. Without a ">", a
// compiler reads the "<" alone and the rest of the line as tokens; when those
// open a block comment or a raw string, it goes on past the line end and is
// taken as well (false when the end of input cuts it off, or, in a directive
// line, the line end the raw string).
bool copyHeaderName(platform::TextInput& in, std::string& text, bool inDirectiveLine) {
  const std::size_t start = text.size();
  switch (copyLineUpTo(in, text, '>')) {
    case CopyEnd::kStop: return true;
    case CopyEnd::kInputEnd: return false;
    case CopyEnd::kLineEnd: break;
  }
  std::string rawClosing;
  const LeftOpen open = whatTextLeavesOpen(std::string_view(text).substr(start), &rawClosing);
  return takeWhatIsOpen(in, text, open, rawClosing, inDirectiveLine);
}

// Copies the rest of the line from text[start] on as it stands, up to its
// line end (not taken); what C leaves open at its end, a block comment or a
// raw string, goes on past the line end and is taken as well. depth gets the
// brackets that C reads in it. False when the line end or the end of input
// ends it.
bool copyLineAsItStands(platform::TextInput& in, std::string& text, std::size_t start, bool headerNameFirst,
                        bool inDirectiveLine, long long& depth) {
  if (!copyToLineEnd(in, text)) return false;
  std::string rawClosing;
  long long change = 0;
  LeftOpen open = whatTextLeavesOpen(std::string_view(text).substr(start), &rawClosing, headerNameFirst, &change);
  depth += change;
  if (!headerNameFirst) return takeWhatIsOpen(in, text, open, rawClosing, inDirectiveLine);
  // Where only C reads a header name, the two readings go apart (</*> opens
  // a comment for C++, and to C its lines are lines of code): what either
  // leaves open is taken whole, then the rest of the line where it ends, as
  // it stands, until neither leaves anything open at a line end.
  for (int round = 0; round < 64; ++round) {
    const std::string_view copied = std::string_view(text).substr(start);
    open = whatTextLeavesOpen(copied, &rawClosing, true);
    if (open == LeftOpen::kNothing) open = whatTextLeavesOpen(copied, &rawClosing);
    if (open == LeftOpen::kNothing) return false;
    if (!takeWhatIsOpen(in, text, open, rawClosing, inDirectiveLine) || !copyToLineEnd(in, text)) return false;
  }
  return false;
}

// Where C and C++ read a header name apart (C reads __has_include after a
// literal as a name of its own, C++ as the literal's suffix), the rest of the
// line, from the opening "<" or quote (taken), is copied as it stands, so that
// either reading keeps its tokens.
bool copyLineOfAHeaderNameOnlyInC(platform::TextInput& in, std::string& text, int opener, bool inDirectiveLine,
                                  long long& depth) {
  const std::size_t start = text.size();
  text += static_cast<char>(opener);
  return copyLineAsItStands(in, text, start, true, inDirectiveLine, depth);
}

// Appends a quoted header name after its opening quote up to and including
// the closing one; a backslash escapes nothing in it. False when the line
// end (not taken) or the end of input cuts it short.
bool copyQuotedHeaderName(platform::TextInput& in, std::string& text) {
  return copyLineUpTo(in, text, '"') == CopyEnd::kStop;
}

// Whether a "<" that follows text in a group begins a header name: it stands
// right inside the parenthesis of __has_include or __has_include_next (the
// group's own one when the group follows such a word).
HeaderName headerNameHere(std::string_view text, HeaderName groupFollowsHasInclude) {
  std::size_t i = text.size();
  while (i > 0 && text[i - 1] == ' ') --i;
  // The operand may also follow the name without a parenthesis.
  const bool parenthesis = i > 0 && text[i - 1] == '(';
  if (parenthesis && --i == 0) return groupFollowsHasInclude;
  while (parenthesis && i > 0 && text[i - 1] == ' ') --i;
  std::size_t end = i;
  while (i > 0 && hasClass(static_cast<unsigned char>(text[i - 1]), kWordPart)) --i;
  std::string_view word = lastName(text.substr(i, end - i));
  if (word != "__has_include" && word != "__has_include_next") return HeaderName::kNone;
  return i > 0 && (text[i - 1] == '\'' || text[i - 1] == '"') && word.size() == end - i ? HeaderName::kOnlyInC
                                                                                      : HeaderName::kBoth;
}

// Whether a "<" or quote that follows text on a directive line of a group,
// whose name begins at text[at], begins a header name: the name is include,
// include_next or import, and only blanks follow it.
bool includeNameAt(std::string_view text, std::size_t at) {
  while (at < text.size() && text[at] == ' ') ++at;
  std::size_t end = at;
  while (end < text.size() && hasClass(static_cast<unsigned char>(text[end]), kWordPart)) ++end;
  std::string_view name = text.substr(at, end - at);
  if (name != "include" && name != "include_next" && name != "import") return false;
  while (end < text.size() && text[end] == ' ') ++end;
  return end == text.size();
}

// Whether the directive name that begins at text[at] (after blanks) is if or elif.
bool conditionNameAt(std::string_view text, std::size_t at) {
  while (at < text.size() && text[at] == ' ') ++at;
  std::size_t end = at;
  while (end < text.size() && hasClass(static_cast<unsigned char>(text[end]), kWordPart)) ++end;
  std::string_view name = text.substr(at, end - at);
  return name == "if" || name == "elif";
}

}  // namespace

bool Scanner::endsInOperator(int last) { return last == '=' || hasClass(last, kGroupOperator); }

std::string_view Scanner::takeWordRun() {
  const unsigned char* from = in.cursor();
  const unsigned char* to = from + wordRun(options.scanPath, from, in.limit());
  in.takeTo(to);
  return bytesBetween(from, to);
}

inline void Scanner::takeBlankRun() {
  // Most white space between tokens is one blank: no run to look for then.
  // (The byte at limit() is readable, and no input.)
  if (!hasClass(*in.cursor(), kLineSpace)) return;
  in.takeTo(in.cursor() + blankRun(options.scanPath, in.cursor(), in.limit()));
}

bool copyLiteral(std::string& text, platform::TextInput& in, ScanPath path) {
  const int quote = in.get();
  text += static_cast<char>(quote);
  return copyLiteralRest(text, in, quote, path);
}

int Scanner::peekPastSplicesSlow(int& n) {
  n = 0;
  for (;;) {
    int c = in.get();
    if (in.atEnd()) return c;
    if (c == '\\' && in.peek() == '\n') {
      in.get();
      ++n;
      continue;
    }
    in.unget(c);
    return c;
  }
}

bool Scanner::opensDirective(int c) {
  // "#" or "%:", but not "##" or "%:%:", which open none.
  if (c == '#') return in.peek() != '#';
  if (c != '%' || in.peek() != ':') return false;
  in.get();
  bool opens = true;
  if (in.peek() == '%') {
    in.get();
    opens = in.peek() != ':';
    in.unget('%');
  }
  in.unget(':');
  return opens;
}

bool Scanner::takeDigraphColon() {
  // "<:" is "[", but C++ reads "<::" before anything but ":" and ">" as "<"
  // and "::".
  in.get();
  bool digraph = true;
  if (in.peek() == ':') {
    in.get();
    int after = in.peek();
    in.unget(':');
    digraph = after == ':' || after == '>';
  }
  if (!digraph) in.unget(':');
  return digraph;
}

bool Scanner::takeBlanksBeforeLineEnd(std::string& text) {
  // gcc and clang read a backslash, blanks and a line end as a continuation
  // (with a warning); the language and other compilers end the line at the
  // stray backslash. Kept as written, the text means the same to both.
  const std::size_t start = text.size();
  text += '\\';
  while (hasClass(in.peek(), kLineSpace)) text += static_cast<char>(in.get());
  if (in.peek() == '\n') return true;
  in.unget(static_cast<unsigned char>(text.back()));  // white space before the next token, as before
  text.resize(start);
  return false;
}

bool Scanner::hashMayFollow(bool lineEndFirst, std::size_t counted) {
  // Looks past the line end, the further continuations and the blanks for a
  // "#" or "%:", or a "/" that may begin a comment before one. The look is
  // bounded: it counts the bytes from the backslash's line end on, those of
  // continuations an earlier look took as well (counted), and a look that
  // reaches the bound says yes too.
  constexpr std::size_t kLook = platform::kPushBack;
  std::array<int, kLook> taken{};
  std::size_t n = 0;
  std::size_t looked = counted;
  auto take = [&] {
    ++looked;
    return taken[n++] = in.get();
  };
  if (lineEndFirst) take();
  bool found = true;
  while (looked + 2 <= kLook) {
    int c = take();
    if (in.atEnd()) {
      --n;
      found = false;
      break;
    }
    if (hasClass(c, kLineSpace)) continue;
    if (c == '\\' && in.peek() == '\n') {
      take();
      continue;
    }
    found = c == '#' || c == '%' || c == '/';
    break;
  }
  while (n > 0) in.unget(taken[--n]);
  return found;
}

bool Scanner::ucnFollows() {
  int c = in.get();
  if (in.atEnd()) return false;
  int d = in.peek();
  in.unget(c);
  return c == '\\' && (d == 'u' || d == 'U');
}

TokenKind Scanner::scanToken() {
  facts = {};
  const bool firstOnLine = lineClean;
  facts.firstOnLine = firstOnLine;
  // Most tokens stand in no directive and follow no continuation.
  if (directive != Directive::None || continuing || owedSplices > 0 || afterHasInclude)
    return scanWatched(firstOnLine);
  TokenKind kind = scan();
  settleText();
  facts.spaceBefore = gap;
  gap = false;
  if (kind == TK_NEWLINE) {
    lineClean = true;
    return kind;
  }
  if (continuing) return kind;  // a "\" that a line end follows changes nothing yet
  lineClean = false;
  if ((firstOnLine && kind == TK_OTHER) || (kind == TK_WORD && mayBeHasInclude(state.tokenText)))
    noteToken(kind, firstOnLine);
  return kind;
}

TokenKind Scanner::scanWatched(bool firstOnLine) {
  TokenKind kind;
  if (owedSplices > 0) {
    kind = scanOwedContinuation();
  } else if (directive == Directive::Text && !continuing) {
    kind = scanDirectiveText();
  } else {
    kind = scan();
  }
  settleText();
  facts.spaceBefore = gap;
  gap = false;
  if (continuing) {
    // A backslash-newline joins two source lines into one logical line: it
    // changes nothing of the line's state or of the directive on it.
    if (kind == TK_NEWLINE) continuing = false;
    return kind;
  }
  // In code, __has_include's operand may follow on a later line; a
  // directive's line end ends the wait.
  if (kind != TK_NEWLINE || directive != Directive::None) afterHasInclude = false;
  if (kind == TK_NEWLINE) {
    lineClean = true;
    if (directive == Directive::ZeroCondition) {
      kind = scanSkippedGroup();
      settleText();
      return kind;
    }
    directive = Directive::None;
    conditionLine = false;
    return kind;
  }
  if (kind == TK_EOF) return kind;
  lineClean = false;
  noteToken(kind, firstOnLine);
  return kind;
}

void Scanner::noteToken(TokenKind kind, bool firstOnLine) {
  trackDirective(kind, firstOnLine);
  // Compilers read __has_include's operand as a header name where they
  // evaluate it: outside directives and in #if and #elif lines.
  if (kind == TK_WORD) {
    const HeaderName operand = hasIncludeIn(state.tokenText);
    afterHasInclude = operand != HeaderName::kNone && (directive == Directive::None || conditionLine);
    hasIncludeOnlyInC = operand == HeaderName::kOnlyInC;
  }
}

HeaderName Scanner::hasIncludeIn(std::string_view word) {
  // After a member's dot the name is one of its own (a.__has_include).
  word = lastName(word);
  for (std::string_view name : {std::string_view("__has_include"), std::string_view("__has_include_next")}) {
    if (word == name) return HeaderName::kBoth;
    if (word.size() > name.size() && word.ends_with(name)) {
      const char before = word[word.size() - name.size() - 1];
      if (before == '"' || before == '\'') return HeaderName::kOnlyInC;
    }
  }
  return HeaderName::kNone;
}

void Scanner::trackDirective(TokenKind kind, bool firstOnLine) {
  const std::string_view text = state.tokenText;
  switch (directive) {
    case Directive::None:
      // Only white space and comments may stand before the "#" on its line.
      if (firstOnLine && kind == TK_OTHER && (text == "#" || text == "%:")) {
        directive = Directive::Name;
        facts.directiveStart = true;
      }
      return;
    case Directive::Name: {
      directive = Directive::Body;
      if (kind != TK_WORD && kind != TK_KEYWORD) return;
      std::string_view word = text;
      if (kind == TK_KEYWORD) word.remove_suffix(1);  // the keyword's space
      std::string scratch;
      const std::string_view name = withoutSplices(word, scratch);
      if (name == "include" || name == "include_next" || name == "import") {
        directive = Directive::Include;
      } else if (name == "error" || name == "warning") {
        directive = Directive::Text;
      } else if (name == "pragma") {
        directive = Directive::Pragma;
      } else if (name == "if" || name == "elif") {
        directive = Directive::Condition;
        conditionLine = true;
      }
      return;
    }
    case Directive::Pragma:
      directive = kind == TK_WORD && text == "message" ? Directive::Text : Directive::Body;
      return;
    case Directive::Condition:
      directive = kind == TK_WORD && text == "0" ? Directive::ZeroCondition : Directive::Body;
      return;
    case Directive::Include:
    case Directive::Text:
    case Directive::ZeroCondition:
      directive = Directive::Body;
      return;
    case Directive::Body:
      return;
  }
}

TokenKind Scanner::scanOwedContinuation() {
  if (!owedLineEnd) {
    owedLineEnd = true;
    continuing = true;
    atLineStart = false;
    afterOperator = true;
    state.tokenStore.assign(1, '\\');
    // The continuations still owed, this one's line end included, count
    // toward the look as they would if this one had not been taken.
    facts.hashMayFollow = !lineClean && hashMayFollow(false, 1 + 2 * static_cast<std::size_t>(owedSplices - 1));
    return TK_OTHER;
  }
  owedLineEnd = false;
  --owedSplices;
  state.tokenStore.clear();
  atLineStart = true;
  return TK_NEWLINE;
}

TokenKind Scanner::scan() {
  for (;;) {
    int c = in.get();

    // Words first: they are most of the tokens, and no rule below them but
    // the line state looks at a word byte.
    if (hasClass(c, kWordStart)) {
      atLineStart = false;
      afterOperator = false;
      if (TokenKind kind = takeWholeWord(c); kind != TK_NONE) return kind;
      return scanWord(c);
    }

    // White space: skipped up to a line end, which is a token of its own.
    if (isSpace(c)) {
      atLineStart = false;
      if (c != '\n') gap = true;
      while (isSpace(c) && c != '\n') {
        takeBlankRun();
        c = in.get();
        if (in.atEnd()) break;
      }
      if (c == '\n') {
        state.tokenStore.clear();
        atLineStart = true;
        return TK_NEWLINE;
      }
    }

    if (in.atEnd()) return TK_EOF;

    // Comments: "//" is a line end of its own, "/*" is stored and skipped. A
    // compiler joins continued lines before it looks for comments, so the
    // two bytes of an opening may stand on two lines.
    if (c == '/') {
      int splices = 0;
      int d = peekPastSplices(splices);
      if (d == '/' || d == '*') {
        in.get();
        std::string opener(1, '/');
        appendSplices(opener, splices);
        opener += static_cast<char>(d);
        if (d == '/') return scanLineComment(opener);
        scanBlockComment(opener);
        gap = true;
        continue;
      }
      owedSplices = splices;
    }

    atLineStart = false;

    if (hasClass(c, kWordStart)) {
      afterOperator = false;
      if (TokenKind kind = takeWholeWord(c); kind != TK_NONE) return kind;
      return scanWord(c);
    }

    // A quoted literal is a word for the layout.
    if (hasClass(c, kQuote)) {
      afterOperator = false;
      state.tokenStore.clear();
      if (c == '"' && afterHasInclude && hasIncludeOnlyInC && directive != Directive::Include) {
        long long depth = 0;
        facts.openLiteral = !copyLineOfAHeaderNameOnlyInC(in, state.tokenStore, c, directive != Directive::None, depth);
        facts.openAtEnd = facts.openLiteral && in.atEnd();
        return TK_WORD;
      }
      if (c == '"' && (directive == Directive::Include || afterHasInclude)) {
        // #include "name": a file name, in which a backslash escapes nothing.
        state.tokenStore += '"';
        facts.openLiteral = !copyQuotedHeaderName(in, state.tokenStore);
        facts.openAtEnd = facts.openLiteral && in.atEnd();
        return TK_WORD;
      }
      if (takeWholeLiteral(c)) return TK_WORD;
      in.unget(c);
      facts.openLiteral = !copyLiteral(state.tokenStore, in, options.scanPath);
      if (!facts.openLiteral) appendSuffix(state.tokenStore);
      facts.openAtEnd = facts.openLiteral && in.atEnd();
      return TK_WORD;
    }

    if (c == '(' || c == '[') {
      const char opener = static_cast<char>(c);
      scanGroup(std::string_view(&opener, 1),
                !afterHasInclude ? HeaderName::kNone : hasIncludeOnlyInC ? HeaderName::kOnlyInC : HeaderName::kBoth);
      return TK_GROUP;
    }

    std::string& text = state.tokenStore;
    int splices = 0;
    switch (c) {
      case '\\': {
        int d = in.peek();
        if (d == 'u' || d == 'U') return scanWord(c);  // a universal character name begins a name
        if (d == '\n') {
          continuing = true;
          facts.hashMayFollow = !lineClean && hashMayFollow(true);
        } else if (hasClass(d, kLineSpace) && (text.clear(), takeBlanksBeforeLineEnd(text))) {
          facts.hashMayFollow = !lineClean && hashMayFollow(true);
          afterOperator = true;
          return TK_OTHER;
        }
        break;
      }
      case ':': {
        // "::" is a scope and ":>" the digraph of "]": neither is a statement
        // end, and splitting them would change the program.
        int d = peekPastSplices(splices);
        if (d == ':' || d == '>') {
          in.get();
          text.assign(1, ':');
          appendSplices(text, splices);
          text += static_cast<char>(d);
          afterOperator = true;
          return TK_OTHER;
        }
        owedSplices = splices;
        afterOperator = false;
        text.assign(1, ':');
        return TK_END;  // ":" ends a statement for the layout just as ";" does
      }
      case '<': {
        if (directive == Directive::Include || afterHasInclude) return scanHeaderName();
        // "<%" is "{" and "<:" is "[", except that C++ reads "<::" before
        // anything but ":" and ">" as "<" and "::".
        int d = peekPastSplices(splices);
        // "<<" is one token, so the "<" after it begins no digraph ("<<%" is
        // "<<" and "%").
        if (d == '<' || d == '%') {
          in.get();
          text.assign(1, '<');
          appendSplices(text, splices);
          text += static_cast<char>(d);
          afterOperator = d == '<';
          return d == '<' ? TK_OTHER : TK_OPEN;
        }
        if (d == ':' && takeDigraphColon()) {
          std::string opener(1, '<');
          appendSplices(opener, splices);
          opener += ':';
          scanGroup(opener, HeaderName::kNone);
          return TK_GROUP;
        }
        owedSplices = splices;
        break;
      }
      case '%': {
        int d = peekPastSplices(splices);
        if (d == '>' || d == ':') {
          in.get();
          text.assign(1, '%');
          appendSplices(text, splices);
          text += static_cast<char>(d);
          if (d == '>') {  // the digraph of "}"
            afterOperator = false;
            return TK_CLOSE;
          }
          // "%:" is "#"; "%:%:" is "##", which opens no directive.
          if (in.peek() == '%') {
            in.get();
            if (in.peek() == ':') {
              in.get();
              text += "%:";
            } else {
              in.unget('%');
            }
          }
          afterOperator = true;
          return TK_OTHER;
        }
        owedSplices = splices;
        break;
      }
      case '#':
        if (in.peek() == '#') {  // "##" opens no directive
          in.get();
          text = "##";
          afterOperator = true;
          return TK_OTHER;
        }
        break;
      case ';':
        afterOperator = false;
        setView(";");
        return TK_END;
      case ',':
      case '{':
      case '}':
        afterOperator = false;
        setView(byteText(c));
        return static_cast<TokenKind>(c);
      default:
        break;
    }

    // Any other character is a token of its own.
    if (c == '=' && options.spaceAssign && !afterOperator) {
      text.clear();
      owedSplices = appendAssign(text);
    } else {
      setView(byteText(c));
    }
    afterOperator = true;
    return TK_OTHER;
  }
}

void Scanner::appendSuffix(std::string& text) {
  // C++ reads a name right after a literal as its suffix ("abc"_s, 'x'if):
  // one token, which no line break may split.
  if (!hasClass(in.peek(), kWordStart) || isDigit(in.peek())) return;
  const std::size_t start = text.size();
  for (;;) {
    text.append(takeWordRun());
    if (!hasClass(in.peek(), kWordStart)) break;
    text += static_cast<char>(in.get());
  }
  // Where the suffix spells a raw string's prefix and a quote follows, C
  // reads a raw string (''R"(...)"), C++ a suffix and an ordinary literal.
  // Copied whole as a raw string, the text keeps both readings.
  if (in.peek() == '"' && isRawPrefix(std::string_view(text).substr(start))) {
    bool notRaw = false;
    const std::size_t quote = text.size();
    if (copyRawLiteral(text, in, directive != Directive::None, options.scanPath, &notRaw)) {
      appendSuffix(text);
      if (notRaw) copyLineAfterRawLookalike(text, quote);
    } else {
      facts.openLiteral = true;
    }
  }
}

bool Scanner::copyLineAfterRawLookalike(std::string& text, std::size_t quote) {
  // R"" ( is no raw string: its delimiter may not hold a blank. Where every
  // byte after the quote may stand in a delimiter, a blank that the layout
  // took out after it would make one (R""( and R""=( open raw strings), so
  // the rest of the line stays as it stands.
  if (text.size() - quote > 17) return false;
  for (std::size_t i = quote + 1; i < text.size(); ++i)
    if (!isRawDelimiterChar(static_cast<unsigned char>(text[i]))) return false;
  long long depth = 0;
  if (!copyLineAsItStands(in, text, text.size(), false, directive != Directive::None, depth)) {
    facts.openLiteral = true;
    facts.openAtEnd = in.atEnd();
  }
  return true;
}

int Scanner::appendAssign(std::string& text) {
  // "==" is no assignment: its first "=" stays bare and the second, coming
  // after an operator, is never spaced. The two may stand on two lines.
  int splices = 0;
  text += peekPastSplices(splices) == '=' ? "=" : " = ";
  return splices;
}

TokenKind Scanner::scanLineComment(std::string_view opener) {
  std::string& text = state.pendingComments.add(atLineStart ? COMMENT_OWN_LINE : COMMENT_TRAILING);
  text.assign(opener);
  // A backslash at the end of a line continues the comment onto the next.
  appendLineCommentBody(in, text);
  facts.fromLineComment = true;
  return TK_NEWLINE;
}

void Scanner::scanBlockComment(std::string_view opener) {
  std::string& text = state.pendingComments.add(COMMENT_BLOCK);
  text.assign(opener);
  // The end of input closes a comment that it cuts short, after a plain
  // "/*"; one whose opening a continuation splits stays as it stands.
  if (!appendCommentBody(in, text) && opener.size() == 2) text += "*/";
}

bool Scanner::wordGoesOn(int next, const std::string& word, bool number) {
  switch (next) {
    case '\\':  // a universal character name is part of a name
      return ucnFollows();
    case '\'': {  // a digit separator (1'000) belongs to its number
      if (!number) return false;
      int quote = in.get();
      int after = in.peek();
      in.unget(quote);
      return continuesNumber(after);
    }
    case '+':
    case '-': {  // so does the sign of an exponent (1e+5, 0x1p-3)
      char last = word.back();
      return number && (last == 'e' || last == 'E' || last == 'p' || last == 'P');
    }
    default:
      return false;
  }
}

inline TokenKind Scanner::takeWholeWord(int c) {
  // Most words lie in the buffer whole and end at a byte that cannot go on
  // with them: they are returned as they stand there, c being the byte
  // before the cursor. The rest take the byte-by-byte rules below.
  const unsigned char* start = in.cursor() - 1;
  const unsigned char* end = in.limit();
  const unsigned char* q = in.cursor() + wordRun(options.scanPath, in.cursor(), end);
  if (q == end) return TK_NONE;
  const std::string_view word = bytesBetween(start, q);
  const bool number = isDigit(c);
  switch (*q) {
    case '.':
    case '\\':
      return TK_NONE;
    case '+':
    case '-':
      if (number) return TK_NONE;
      break;
    case '"':
    case '\'':
      // A literal's prefix is at most 3 bytes; a number may hold a digit separator.
      if (number || word.size() <= 3) return TK_NONE;
      break;
    default:
      break;
  }
  in.takeTo(q);
  if (std::string_view keyword = keywordText(word); !keyword.empty()) {
    setView(keyword);
    return TK_KEYWORD;
  }
  setView(word);
  facts.number = number;
  return TK_WORD;
}

TokenKind Scanner::scanWord(int c) {
  afterOperator = false;
  std::string& text = state.tokenStore;
  text.assign(1, static_cast<char>(c));
  // Whether the C token being read is a number: a word that begins with a
  // digit is one, and in "a.5" one begins at the "." before the digit; a
  // number takes every word character that follows.
  bool number = isDigit(c);
  for (;;) {
    text.append(takeWordRun());
    // A name or number goes on across the lines that backslashes join.
    int splices = 0;
    int next = peekPastSplices(splices);
    if (next == '"' && isRawPrefix(lastName(text))) {
      // R"(...)" is one literal with its prefix.
      appendSplices(text, splices);
      bool notRaw = false;
      const std::size_t quote = text.size();
      facts.openLiteral = !copyRawLiteral(text, in, directive != Directive::None, options.scanPath, &notRaw);
      if (!facts.openLiteral) appendSuffix(text);
      facts.openAtEnd = facts.openLiteral && in.atEnd();
      if (notRaw && !facts.openLiteral) copyLineAfterRawLookalike(text, quote);
      break;
    }
    if ((next == '"' || next == '\'') && isStringPrefix(lastName(text))) {
      // So is L"x" or u8'a': nothing may come between a prefix and its literal.
      appendSplices(text, splices);
      facts.openLiteral = !copyLiteral(text, in, options.scanPath);
      if (!facts.openLiteral) appendSuffix(text);
      facts.openAtEnd = facts.openLiteral && in.atEnd();
      break;
    }
    if (!hasClass(next, kWordPart) && !(mayGoOnWord(next) && wordGoesOn(next, text, number))) {
      owedSplices = splices;
      break;
    }
    appendSplices(text, splices);
    text += static_cast<char>(in.get());
    if (next == '.' && !number) number = isDigit(in.peek());
  }
  if (isKeyword(text)) {
    text += ' ';
    return TK_KEYWORD;
  }
  facts.number = number;
  return TK_WORD;
}

void Scanner::scanGroup(std::string_view opener, HeaderName headerNameFirst) {
  afterOperator = false;
  std::string& text = state.tokenStore;
  GroupState g;
  g.headerNameFirst = headerNameFirst;
  if (opener.size() == 1) {
    // Most groups need no rule at all and lie in the buffer whole: they are
    // returned as they stand there. Otherwise what needed none is kept.
    const unsigned char* start = in.cursor() - 1;
    const unsigned char* q = groupRunEnd(in.cursor(), g.depth);
    in.takeTo(q);
    if (g.depth == 0) {
      setView(bytesBetween(start, q));
      return;
    }
    text.assign(bytesBetween(start, q));
    afterOperator = endsInOperator(q[-1]);
  } else {
    text.assign(opener);
  }
  g.directiveLine = directive != Directive::None;
  g.digraphs = opener.back() == ':';
  // The rules, in the order in which they claim a byte; the bytes that none
  // of them needs are taken in runs.
  while (g.depth > 0) {
    if (g.lineStart == std::string::npos && !g.digraphs && takeGroupRun(text, g.depth)) break;
    int c = in.get();
    if (in.atEnd()) return;
    if (groupWhiteSpace(g, c) || groupContinuation(g, c)) continue;
    if (c == '/') {
      if (!groupComment(g)) return;  // the end of input came in it
      continue;
    }
    groupLineStart(g, c);
    if (groupQuote(g, c) || groupAngle(g, c) || groupColon(g, c)) continue;
    groupBracketOrByte(g, c);
  }
  // A group that closes on a directive line leaves the rest of that line to
  // the directive; one that a directive line opened and that closes on a
  // later line of code has ended that directive.
  if (g.directiveLine && directive == Directive::None) {
    directive = Directive::Body;
    facts.directiveGoesOn = true;
  } else if (!g.directiveLine && directive != Directive::None) {
    directive = Directive::None;
    conditionLine = false;
  }
  // A directive line that began in the group goes on after it as the line it
  // is: after #if or #elif, __has_include takes a header name.
  if (g.directiveLine && g.directiveName != std::string::npos) conditionLine = conditionNameAt(text, g.directiveName);
}

bool Scanner::groupWhiteSpace(GroupState& g, int c) {
  if (!isSpace(c)) return false;
  // A run of white space becomes one space, but a line end that leads to or
  // ends a directive line stays a line end: a directive must stand on a
  // line of its own.
  std::string& text = state.tokenStore;
  bool holdsLineEnd = c == '\n';
  for (;;) {
    c = in.get();
    if (in.atEnd()) break;
    if (!isSpace(c)) {
      in.unget(c);
      break;
    }
    holdsLineEnd = holdsLineEnd || c == '\n';
  }
  text += g.keepLineEnd || (holdsLineEnd && g.directiveLine) ? '\n' : ' ';
  if (holdsLineEnd) {
    g.lineStart = text.size() - 1;
    g.directiveLine = false;
  }
  g.keepLineEnd = false;
  afterOperator = false;
  return true;
}

bool Scanner::groupContinuation(GroupState& g, int c) {
  if (c != '\\') return false;
  // A "\" line continuation is kept as it is: turned into a space, it would
  // no longer continue anything. It is invisible otherwise.
  if (in.peek() == '\n') {
    in.get();
    state.tokenStore += "\\\n";
    return true;
  }
  // So are the blanks between a backslash and its line end, and that line
  // end, which then ends a directive line as any other does.
  if (hasClass(in.peek(), kLineSpace) && takeBlanksBeforeLineEnd(state.tokenStore)) {
    g.keepLineEnd = true;
    afterOperator = false;
    return true;
  }
  return false;
}

bool Scanner::groupComment(GroupState& g) {
  // Comments in a group stay comments: copying a "//" comment onto one line
  // with the rest of the group would comment the rest out. Nothing inside
  // them is looked at, and afterOperator keeps its value.
  int comment = appendSlash(state.tokenStore);
  if (comment == kCutShort) {
    facts.openAtEnd = true;
    return false;
  }
  if (comment == '/') g.keepLineEnd = true;  // its line end starts the white-space run
  if (comment == 0) {
    g.lineStart = std::string::npos;
    afterOperator = true;
  }
  return true;
}

void Scanner::groupLineStart(GroupState& g, int c) {
  if (g.lineStart == std::string::npos) return;
  // The first byte after a line end and white space: a "#" there opens a
  // directive line.
  if (opensDirective(c)) {
    std::string& text = state.tokenStore;
    text[g.lineStart] = '\n';
    g.directiveLine = true;
    g.directiveName = text.size() + (c == '#' ? 1 : 2);
  }
  g.lineStart = std::string::npos;
}

HeaderName Scanner::headerNameInGroup(const GroupState& g) const {
  const std::string& text = state.tokenStore;
  // After __has_include( where compilers evaluate it: outside directives and
  // in #if and #elif lines; or right after the name of an #include line.
  const HeaderName here = headerNameHere(text, g.headerNameFirst);
  if (here != HeaderName::kNone) {
    if (!g.directiveLine) return here;
    if (g.directiveName == std::string::npos ? conditionLine : conditionNameAt(text, g.directiveName)) return here;
  }
  return g.directiveLine && g.directiveName != std::string::npos && includeNameAt(text, g.directiveName)
             ? HeaderName::kBoth
             : HeaderName::kNone;
}

void Scanner::groupLineOfHeaderNameOnlyInC(GroupState& g, int quoteOrAngle) {
  // Nothing may follow it on its line.
  if (!copyLineOfAHeaderNameOnlyInC(in, state.tokenStore, quoteOrAngle, g.directiveLine, g.depth)) {
    g.keepLineEnd = true;
    facts.openAtEnd = in.atEnd();
  }
  if (g.depth <= 0) facts.openLiteral = g.keepLineEnd;
  g.literalEnd = state.tokenStore.size();
  afterOperator = false;
}

bool Scanner::groupQuote(GroupState& g, int c) {
  if (!hasClass(c, kQuote)) return false;
  std::string& text = state.tokenStore;
  const HeaderName headerName = c == '"' ? headerNameInGroup(g) : HeaderName::kNone;
  if (headerName == HeaderName::kOnlyInC) {
    groupLineOfHeaderNameOnlyInC(g, c);
    return true;
  }
  if (headerName == HeaderName::kBoth) {
    // __has_include("name"): a file name, in which a backslash escapes nothing.
    text += '"';
    if (!copyQuotedHeaderName(in, text)) {
      g.keepLineEnd = true;
      facts.openAtEnd = in.atEnd();
    }
    g.literalEnd = text.size();
    return true;
  }
  // A literal right after a literal is copied as a literal too.
  if (!appendQuote(text, c, g.literalEnd, g.directiveLine)) {
    g.keepLineEnd = true;
    facts.openAtEnd = in.atEnd();
  }
  return true;
}

bool Scanner::groupAngle(GroupState& g, int c) {
  if (c != '<') return false;
  std::string& text = state.tokenStore;
  const HeaderName headerName = headerNameInGroup(g);
  if (headerName == HeaderName::kOnlyInC) {
    groupLineOfHeaderNameOnlyInC(g, c);
    return true;
  }
  if (headerName == HeaderName::kBoth) {
    text += '<';
    if (!copyHeaderName(in, text, g.directiveLine)) {
      g.keepLineEnd = true;
      facts.openAtEnd = in.atEnd();
    }
    afterOperator = false;
    return true;
  }
  // "<:" is "[" (C++ reads "<::" before anything but ":" and ">" as "<" and "::"),
  // but not after the "<" of "<<".
  if (g.digraphs && in.peek() == '<') {
    text += static_cast<char>(in.get());
  } else if (g.digraphs && in.peek() == ':' && takeDigraphColon()) {
    text += "<:";
    ++g.depth;
    afterOperator = false;
    return true;
  }
  text += '<';
  afterOperator = true;
  return true;
}

bool Scanner::groupColon(GroupState& g, int c) {
  if (c != ':' || !g.digraphs) return false;
  // "::" is taken whole, so that its second ":" never starts a ":>" ("]").
  std::string& text = state.tokenStore;
  int d = in.peek();
  text += ':';
  if (d == ':' || d == '>') text += static_cast<char>(in.get());
  if (d == '>') --g.depth;
  afterOperator = false;
  return true;
}

void Scanner::groupBracketOrByte(GroupState& g, int c) {
  std::string& text = state.tokenStore;
  if (c == '(' || c == '[') ++g.depth;
  if (c == ')' || c == ']') --g.depth;
  if (c == '=' && options.spaceAssign && !afterOperator) {
    int splices = appendAssign(text);
    appendSplices(text, splices);
    afterOperator = true;
  } else {
    text += static_cast<char>(c);
    afterOperator = c == '=' || hasClass(c, kGroupOperator);
  }
}

const unsigned char* Scanner::groupRunEnd(const unsigned char* p, long long& depth) const {
  // The bulk of a group needs no decision: bytes stored as they are, single
  // spaces between them and brackets, which only move the depth. Everything
  // else is left to the byte-by-byte rules.
  return groupSpan(options.scanPath, p, in.limit(), GroupRunRules{options.spaceAssign == 0}, depth);
}

bool Scanner::takeGroupRun(std::string& text, long long& depth) {
  const unsigned char* from = in.cursor();
  const unsigned char* to = groupRunEnd(from, depth);
  if (to == from) return false;
  text.append(bytesBetween(from, to));
  in.takeTo(to);
  afterOperator = endsInOperator(to[-1]);
  return depth == 0;
}

bool Scanner::takeWholeLiteral(int quote) {
  // A literal that lies in the buffer whole, with no continuation in it and
  // no suffix after it, is returned as it stands there, quote being the byte
  // before the cursor. The others take copyLiteral's rules.
  const unsigned char* start = in.cursor() - 1;
  const unsigned char* end = in.limit();
  const unsigned char* q = in.cursor();
  for (;;) {
    q += literalRun(options.scanPath, q, end, static_cast<unsigned char>(quote));
    if (q == end || *q == '\n') return false;
    if (*q == quote) break;
    // A backslash and the byte it escapes. Where that is a backslash that a
    // line end follows, the line end stops the next run.
    if (end - q < 2) return false;
    q += 2;
  }
  ++q;
  if (q == end || (hasClass(*q, kWordStart) && !isDigit(*q))) return false;
  in.takeTo(q);
  setView(bytesBetween(start, q));
  return true;
}

TokenKind Scanner::scanHeaderName() {
  // After #include the "<" begins a file name that runs to its ">" on the
  // same line. Without one, the rest of the line is copied as it stands.
  afterOperator = false;
  state.tokenStore.clear();
  if (afterHasInclude && hasIncludeOnlyInC && directive != Directive::Include) {
    long long depth = 0;
    facts.openLiteral = !copyLineOfAHeaderNameOnlyInC(in, state.tokenStore, '<', directive != Directive::None, depth);
    facts.openAtEnd = facts.openLiteral && in.atEnd();
    return TK_OTHER;
  }
  state.tokenStore.assign(1, '<');
  if (!copyHeaderName(in, state.tokenStore, directive != Directive::None)) {
    // Cut short by its line end, it holds the rest of its line as it stands:
    // nothing may be written after it there.
    facts.openLiteral = true;
    facts.openAtEnd = in.atEnd();
  }
  return TK_OTHER;
}

TokenKind Scanner::scanDirectiveText() {
  // The text of #error, #warning or #pragma message is a message, no code: an
  // apostrophe in it (don't) opens nothing, and it is copied as it stands.
  directive = Directive::Body;
  std::string& text = state.tokenStore;
  text.clear();
  bool cutByLineEnd = false;
  facts.openAtEnd = copyLineRest(text, &cutByLineEnd);
  // A literal that the line end cut short ends the text: nothing may follow
  // it on that line.
  facts.openLiteral = cutByLineEnd || facts.openAtEnd;
  if (text.find_first_not_of(" \t\v\f") == std::string::npos) {
    if (!text.empty()) gap = true;
    return scan();
  }
  atLineStart = false;
  afterOperator = false;
  return TK_OTHER;
}

bool Scanner::copyLineRest(std::string& text, bool* cutByLineEnd) {
  // Up to the line end that ends the logical line, which is not taken: a
  // block comment holds the lines that it spans, a literal that is not
  // closed ends at its line end, and backslash-newlines join lines.
  std::size_t literalEnd = text.size();
  for (;;) {
    int c = in.get();
    if (in.atEnd()) return false;
    if (c == '\n') {
      in.unget(c);
      return false;
    }
    if (c == '\\' && in.peek() == '\n') {
      in.get();
      text += "\\\n";
      continue;
    }
    if (c == '/') {
      int comment = appendSlash(text);
      if (comment == kCutShort || comment == '/') return comment == kCutShort;
      continue;
    }
    if (hasClass(c, kQuote)) {
      if (!appendQuote(text, c, literalEnd, directive != Directive::None)) {
        if (in.atEnd()) return true;
        if (cutByLineEnd != nullptr) *cutByLineEnd = true;
      }
      continue;
    }
    text += static_cast<char>(c);
  }
}

bool Scanner::copyLinePrefix(std::string& text) {
  // White space, continuations and block comments before the first token of
  // a line. False when a "/" that begins no comment was taken (and appended).
  for (;;) {
    int c = in.get();
    if (in.atEnd()) return true;
    if (c != '\n' && isSpace(c)) {
      text += static_cast<char>(c);
      continue;
    }
    if (c == '\\' && in.peek() == '\n') {
      in.get();
      text += "\\\n";
      continue;
    }
    if (c == '/') {
      // A "//" comment takes the rest of the line; its line end comes next.
      int comment = appendSlash(text);
      if (comment == 0) return false;
      if (comment != '*') return true;
      continue;
    }
    in.unget(c);
    return true;
  }
}

int Scanner::appendSlash(std::string& text) {
  int splices = 0;
  int d = peekPastSplices(splices);
  text += '/';
  appendSplices(text, splices);
  if (d == '*') {
    text += static_cast<char>(in.get());
    return appendCommentBody(in, text) ? '*' : kCutShort;
  }
  if (d == '/') {
    text += static_cast<char>(in.get());
    if (!appendLineCommentBody(in, text)) return kCutShort;
    in.unget('\n');
    return '/';
  }
  return 0;
}

bool Scanner::appendQuote(std::string& text, int quote, std::size_t& literalEnd, bool inDirectiveLine) {
  std::string_view sinceLiteral = std::string_view(text).substr(literalEnd);
  if (quote == '\'' && endsInNumber(sinceLiteral)) {
    // A digit separator, also before a continuation (0'\ and f on the next
    // line is one number); otherwise the quote opens a literal, whose bytes
    // begin with those continuations.
    int splices = 0;
    const int after = peekPastSplices(splices);
    text += '\'';
    appendSplices(text, splices);
    if (continuesNumber(after)) return true;
    const bool closed = copyLiteralRest(text, in, '\'', options.scanPath);
    literalEnd = text.size();
    return closed;
  }
  in.unget(quote);
  bool closed = quote == '"' && endsInRawPrefix(sinceLiteral) ? copyRawLiteral(text, in, inDirectiveLine, options.scanPath)
                                                                  : copyLiteral(text, in, options.scanPath);
  literalEnd = text.size();
  return closed;
}

TokenKind Scanner::scanSkippedGroup() {
  // A group that "#if 0" turns off is often prose or old code that does not
  // compile ("This isn't code"); a compiler reads only its directive lines.
  // It is copied as it stands, from the line end of the "#if 0" line to the
  // name of the #else, #elif or #endif that ends it, nested conditionals
  // counted.
  std::string& text = state.tokenStore;
  text.assign(1, '\n');
  facts.verbatim = true;
  lineClean = false;
  directive = Directive::None;
  conditionLine = false;
  atLineStart = false;
  afterOperator = false;
  int depth = 0;
  for (;;) {
    if (copyLinePrefix(text)) {
      int c = in.get();
      if (in.atEnd()) return TK_OTHER;
      const bool hash = c == '#' || (c == '%' && in.peek() == ':');
      if (!hash && c != '\n') {
        // The line's first token is read with the rest of the line: a quote
        // there opens a literal ('' and then /* opens a comment).
        in.unget(c);
      } else {
        text += static_cast<char>(c);
        if (c == '%') text += static_cast<char>(in.get());
      }
      if (c == '\n') continue;
      if (hash && copyLinePrefix(text)) {
        const std::size_t nameStart = text.size();
        while (hasClass(in.peek(), kWordStart)) text += static_cast<char>(in.get());
        std::string_view name = std::string_view(text).substr(nameStart);
        if (name == "if" || name == "ifdef" || name == "ifndef") {
          ++depth;
        } else if (depth > 0 && name == "endif") {
          --depth;
        } else if (depth == 0 &&
                   (name == "endif" || name == "else" || name == "elif" || name == "elifdef" || name == "elifndef")) {
          directive = name == "elif" ? Directive::Condition : Directive::Body;
          conditionLine = name == "elif";
          return TK_OTHER;
        }
      }
    }
    copyLineRest(text);
    in.get();
    if (in.atEnd()) return TK_OTHER;
    text += '\n';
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
