#include "formatter/scanner.h"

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
bool copyLiteralRest(std::string& text, platform::TextInput& in, int quote) {
  for (;;) {
    std::string_view buffered = in.buffered();
    std::size_t n = 0;
    while (n < buffered.size() && buffered[n] != static_cast<char>(quote) && buffered[n] != '\\' &&
           buffered[n] != '\n')
      ++n;
    text.append(buffered.data(), n);
    in.skip(n);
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
bool copyRawLiteral(std::string& text, platform::TextInput& in, bool inDirectiveLine, bool* notRaw = nullptr) {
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
      return copyLiteralRest(text, in, '"');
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

// Appends a header name after its "<" up to and including the ">": between
// them stands a file name, in which "//" and "/*" begin no comment. False
// when the line ends first; its line end is not taken. Without a ">", a
// compiler reads the "<" alone and the rest of the line as tokens; when those
// open a block comment or a raw string, it goes on past the line end and is
// taken as well (false when the end of input cuts it off, or, in a directive
// line, the line end the raw string).
bool copyHeaderName(platform::TextInput& in, std::string& text, bool inDirectiveLine) {
  const std::size_t start = text.size();
  for (;;) {
    int c = in.get();
    if (in.atEnd()) return false;
    if (c == '\n') {
      in.unget(c);
      std::string rawClosing;
      switch (whatTextLeavesOpen(std::string_view(text).substr(start), &rawClosing)) {
        case LeftOpen::kNothing: return false;
        case LeftOpen::kBlockComment: return appendCommentBody(in, text);
        case LeftOpen::kRawString: return copyRawBody(text, in, rawClosing, inDirectiveLine);
      }
    }
    text += static_cast<char>(c);
    if (c == '>') return true;
    if (c == '\\' && in.peek() == '\n') text += static_cast<char>(in.get());
  }
}

// Copies the rest of the line from text[start] on as it stands, up to its
// line end (not taken); what C leaves open at its end, a block comment or a
// raw string, goes on past the line end and is taken as well. depth gets the
// brackets that C reads in it. False when the line end or the end of input
// ends it.
// Appends the bytes up to the line end (not taken) as they stand; false when
// the end of input comes first.
bool copyToLineEnd(platform::TextInput& in, std::string& text) {
  for (;;) {
    int c = in.get();
    if (in.atEnd()) return false;
    if (c == '\n') {
      in.unget(c);
      return true;
    }
    text += static_cast<char>(c);
    if (c == '\\' && in.peek() == '\n') text += static_cast<char>(in.get());
  }
}

bool copyLineAsItStands(platform::TextInput& in, std::string& text, std::size_t start, bool headerNameFirst,
                        bool inDirectiveLine, long long& depth) {
  if (!copyToLineEnd(in, text)) return false;
  std::string rawClosing;
  long long change = 0;
  LeftOpen open = whatTextLeavesOpen(std::string_view(text).substr(start), &rawClosing, headerNameFirst, &change);
  depth += change;
  if (!headerNameFirst) {
    switch (open) {
      case LeftOpen::kNothing: return false;
      case LeftOpen::kBlockComment: return appendCommentBody(in, text);
      case LeftOpen::kRawString: return copyRawBody(text, in, rawClosing, inDirectiveLine);
    }
    return false;
  }
  // Where only C reads a header name, the two readings go apart (</*> opens
  // a comment for C++, and to C its lines are lines of code): what either
  // leaves open is taken whole, then the rest of the line where it ends, as
  // it stands, until neither leaves anything open at a line end.
  for (int round = 0; round < 64; ++round) {
    const std::string_view copied = std::string_view(text).substr(start);
    open = whatTextLeavesOpen(copied, &rawClosing, true);
    if (open == LeftOpen::kNothing) open = whatTextLeavesOpen(copied, &rawClosing);
    if (open == LeftOpen::kNothing) return false;
    const bool closed = open == LeftOpen::kBlockComment ? appendCommentBody(in, text)
                                                        : copyRawBody(text, in, rawClosing, inDirectiveLine);
    if (!closed || !copyToLineEnd(in, text)) return false;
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
  for (;;) {
    int c = in.get();
    if (in.atEnd()) return false;
    if (c == '\n') {
      in.unget(c);
      return false;
    }
    text += static_cast<char>(c);
    if (c == '"') return true;
    if (c == '\\' && in.peek() == '\n') text += static_cast<char>(in.get());
  }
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

bool copyLiteral(std::string& text, platform::TextInput& in) {
  const int quote = in.get();
  text += static_cast<char>(quote);
  return copyLiteralRest(text, in, quote);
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
  state.fromLineComment = false;
  state.directiveStart = false;
  state.openLiteral = false;
  state.verbatim = false;
  state.number = false;
  state.openAtEnd = false;
  state.directiveGoesOn = false;
  state.hashMayFollow = false;
  const bool firstOnLine = lineClean;
  // Most tokens stand in no directive and follow no continuation.
  if (directive != Directive::None || continuing || owedSplices > 0 || afterHasInclude)
    return scanWatched(firstOnLine);
  TokenKind kind = scan();
  state.spaceBefore = gap;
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
  state.spaceBefore = gap;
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
    if (directive == Directive::ZeroCondition) return scanSkippedGroup();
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
  const std::string& text = state.tokenText;
  switch (directive) {
    case Directive::None:
      // Only white space and comments may stand before the "#" on its line.
      if (firstOnLine && kind == TK_OTHER && (text == "#" || text == "%:")) {
        directive = Directive::Name;
        state.directiveStart = true;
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
    state.tokenText.assign(1, '\\');
    // The continuations still owed, this one's line end included, count
    // toward the look as they would if this one had not been taken.
    state.hashMayFollow = !lineClean && hashMayFollow(false, 1 + 2 * static_cast<std::size_t>(owedSplices - 1));
    return TK_OTHER;
  }
  owedLineEnd = false;
  --owedSplices;
  state.tokenText.clear();
  atLineStart = true;
  return TK_NEWLINE;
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

    if (hasClass(c, kWordStart)) return scanWord(c);

    // A quoted literal is a word for the layout.
    if (hasClass(c, kQuote)) {
      afterOperator = false;
      state.tokenText.clear();
      if (c == '"' && afterHasInclude && hasIncludeOnlyInC && directive != Directive::Include) {
        long long depth = 0;
        state.openLiteral = !copyLineOfAHeaderNameOnlyInC(in, state.tokenText, c, directive != Directive::None, depth);
        state.openAtEnd = state.openLiteral && in.atEnd();
        return TK_WORD;
      }
      if (c == '"' && (directive == Directive::Include || afterHasInclude)) {
        // #include "name": a file name, in which a backslash escapes nothing.
        state.tokenText += '"';
        state.openLiteral = !copyQuotedHeaderName(in, state.tokenText);
        state.openAtEnd = state.openLiteral && in.atEnd();
        return TK_WORD;
      }
      in.unget(c);
      state.openLiteral = !copyLiteral(state.tokenText, in);
      if (!state.openLiteral) appendSuffix(state.tokenText);
      state.openAtEnd = state.openLiteral && in.atEnd();
      return TK_WORD;
    }

    if (c == '(' || c == '[') {
      const char opener = static_cast<char>(c);
      scanGroup(std::string_view(&opener, 1),
                !afterHasInclude ? HeaderName::kNone : hasIncludeOnlyInC ? HeaderName::kOnlyInC : HeaderName::kBoth);
      return TK_GROUP;
    }

    std::string& text = state.tokenText;
    int splices = 0;
    switch (c) {
      case '\\': {
        int d = in.peek();
        if (d == 'u' || d == 'U') return scanWord(c);  // a universal character name begins a name
        if (d == '\n') {
          continuing = true;
          state.hashMayFollow = !lineClean && hashMayFollow(true);
        } else if (hasClass(d, kLineSpace) && (text.clear(), takeBlanksBeforeLineEnd(text))) {
          state.hashMayFollow = !lineClean && hashMayFollow(true);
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
        if (d == '<') {
          // "<<" is one token, so the "<" after it begins no digraph ("<<%" is
          // "<<" and "%").
          in.get();
          text.assign(1, '<');
          appendSplices(text, splices);
          text += '<';
          afterOperator = true;
          return TK_OTHER;
        }
        if (d == '%') {
          in.get();
          text.assign(1, '<');
          appendSplices(text, splices);
          text += '%';
          afterOperator = false;
          return TK_OPEN;
        }
        if (d == ':') {
          in.get();
          bool digraph = true;
          if (in.peek() == ':') {
            in.get();
            int after = in.peek();
            in.unget(':');
            digraph = after == ':' || after == '>';
          }
          if (digraph) {
            std::string opener(1, '<');
            appendSplices(opener, splices);
            opener += ':';
            scanGroup(opener, HeaderName::kNone);
            return TK_GROUP;
          }
          in.unget(':');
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
        text.assign(1, ';');
        return TK_END;
      case ',':
      case '{':
      case '}':
        afterOperator = false;
        text.assign(1, static_cast<char>(c));
        return static_cast<TokenKind>(c);
      default:
        break;
    }

    // Any other character is a token of its own.
    text.clear();
    if (c == '=' && options.spaceAssign && !afterOperator) {
      owedSplices = appendAssign(text);
    } else {
      text += static_cast<char>(c);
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
    text.append(takeRun(in, kWordStart));
    if (!hasClass(in.peek(), kWordStart)) break;
    text += static_cast<char>(in.get());
  }
  // Where the suffix spells a raw string's prefix and a quote follows, C
  // reads a raw string (''R"(...)"), C++ a suffix and an ordinary literal.
  // Copied whole as a raw string, the text keeps both readings.
  if (in.peek() == '"' && isRawPrefix(std::string_view(text).substr(start))) {
    bool notRaw = false;
    const std::size_t quote = text.size();
    if (copyRawLiteral(text, in, directive != Directive::None, &notRaw)) {
      appendSuffix(text);
      if (notRaw) copyLineAfterRawLookalike(text, quote);
    } else {
      state.openLiteral = true;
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
    state.openLiteral = true;
    state.openAtEnd = in.atEnd();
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
  state.fromLineComment = true;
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

TokenKind Scanner::scanWord(int c) {
  afterOperator = false;
  std::string& text = state.tokenText;
  text.assign(1, static_cast<char>(c));
  // Whether the C token being read is a number: a word that begins with a
  // digit is one, and in "a.5" one begins at the "." before the digit; a
  // number takes every word character that follows.
  bool number = isDigit(c);
  for (;;) {
    text.append(takeRun(in, kWordStart));
    // A name or number goes on across the lines that backslashes join.
    int splices = 0;
    int next = peekPastSplices(splices);
    if (next == '"' && isRawPrefix(lastName(text))) {
      // R"(...)" is one literal with its prefix.
      appendSplices(text, splices);
      bool notRaw = false;
      const std::size_t quote = text.size();
      state.openLiteral = !copyRawLiteral(text, in, directive != Directive::None, &notRaw);
      if (!state.openLiteral) appendSuffix(text);
      state.openAtEnd = state.openLiteral && in.atEnd();
      if (notRaw && !state.openLiteral) copyLineAfterRawLookalike(text, quote);
      break;
    }
    if ((next == '"' || next == '\'') && isStringPrefix(lastName(text))) {
      // So is L"x" or u8'a': nothing may come between a prefix and its literal.
      appendSplices(text, splices);
      state.openLiteral = !copyLiteral(text, in);
      if (!state.openLiteral) appendSuffix(text);
      state.openAtEnd = state.openLiteral && in.atEnd();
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
  state.number = number;
  return TK_WORD;
}

void Scanner::scanGroup(std::string_view opener, HeaderName headerNameFirst) {
  afterOperator = false;
  std::string& text = state.tokenText;
  text.assign(opener);
  // Both kinds of bracket count alike, so "(a[1)" is a whole group.
  long long depth = 1;
  // Inside a directive line of the group (a line that begins with "#"), as
  // from the start when the group opens in a directive line.
  bool directiveLine = directive != Directive::None;
  // The next line end must stay one: it ends a "//" comment, or a literal or
  // header name that it cut short.
  bool keepLineEnd = false;
  // Where the space for the last line end stands, while only white space and
  // comments follow it: a "#" there opens a directive line.
  std::size_t lineStart = std::string::npos;
  // Where the last literal ended: its closing quote is no digit separator.
  std::size_t literalEnd = 0;
  // A group that "<:" opens must end at its ":>", so there the digraphs of
  // the brackets count. In other groups they are left as they stand, which
  // changes nothing where they pair up, and the bulk of a group needs no
  // look at them.
  const bool digraphs = opener.back() == ':';
  // Where the name of a directive that a line of the group opens begins:
  // compilers read a header name after __has_include only in #if and #elif
  // lines and outside directives.
  std::size_t directiveName = std::string::npos;
  auto hasIncludeNameHere = [&] {
    const HeaderName here = headerNameHere(text, headerNameFirst);
    if (here == HeaderName::kNone || !directiveLine) return here;
    const bool evaluated = directiveName == std::string::npos ? conditionLine : conditionNameAt(text, directiveName);
    return evaluated ? here : HeaderName::kNone;
  };
  // The rest of a line on which only C reads a header name is copied as it
  // stands; nothing may follow it on its line.
  auto copyLineOfHeaderNameOnlyInC = [&](int quoteOrAngle) {
    if (!copyLineOfAHeaderNameOnlyInC(in, text, quoteOrAngle, directiveLine, depth)) {
      keepLineEnd = true;
      state.openAtEnd = in.atEnd();
    }
    if (depth <= 0) state.openLiteral = keepLineEnd;
    afterOperator = false;
  };
  while (depth > 0) {
    if (lineStart == std::string::npos && !digraphs && takeGroupRun(text, depth)) break;
    int c = in.get();
    if (in.atEnd()) return;

    if (isSpace(c)) {
      // A run of white space becomes one space, but a line end that leads to
      // or ends a directive line stays a line end: a directive must stand on
      // a line of its own.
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
      text += keepLineEnd || (holdsLineEnd && directiveLine) ? '\n' : ' ';
      if (holdsLineEnd) {
        lineStart = text.size() - 1;
        directiveLine = false;
      }
      keepLineEnd = false;
      afterOperator = false;
      continue;
    }

    // A "\" line continuation is kept as it is: turned into a space, it
    // would no longer continue anything. It is invisible otherwise.
    if (c == '\\' && in.peek() == '\n') {
      in.get();
      text += "\\\n";
      continue;
    }
    // So are the blanks between a backslash and its line end, and that line
    // end, which then ends a directive line as any other does.
    if (c == '\\' && hasClass(in.peek(), kLineSpace) && takeBlanksBeforeLineEnd(text)) {
      keepLineEnd = true;
      afterOperator = false;
      continue;
    }

    // Comments in a group stay comments: copying a "//" comment onto one line
    // with the rest of the group would comment the rest out. Nothing inside
    // them is looked at, and afterOperator keeps its value.
    if (c == '/') {
      int comment = appendSlash(text);
      if (comment == kCutShort) {
        state.openAtEnd = true;
        return;
      }
      if (comment == '/') keepLineEnd = true;  // its line end starts the white-space run
      if (comment == 0) {
        lineStart = std::string::npos;
        afterOperator = true;
      }
      continue;
    }

    if (lineStart != std::string::npos) {
      if (opensDirective(c)) {
        text[lineStart] = '\n';
        directiveLine = true;
        directiveName = text.size() + (c == '#' ? 1 : 2);
      }
      lineStart = std::string::npos;
    }

    if ((c == '"' || c == '<') && hasIncludeNameHere() == HeaderName::kOnlyInC) {
      copyLineOfHeaderNameOnlyInC(c);
      literalEnd = text.size();
      continue;
    }
    if (c == '"' && (hasIncludeNameHere() != HeaderName::kNone || (directiveLine && directiveName != std::string::npos && includeNameAt(text, directiveName)))) {
      // __has_include("name"): a file name, in which a backslash escapes nothing.
      text += '"';
      if (!copyQuotedHeaderName(in, text)) {
        keepLineEnd = true;
        state.openAtEnd = in.atEnd();
      }
      literalEnd = text.size();
      continue;
    }

    if (hasClass(c, kQuote)) {
      // A literal right after a literal is copied as a literal too.
      if (!appendQuote(text, c, literalEnd, directiveLine)) {
        keepLineEnd = true;
        state.openAtEnd = in.atEnd();
      }
      continue;
    }

    if (c == '<') {
      if (hasIncludeNameHere() != HeaderName::kNone || (directiveLine && directiveName != std::string::npos && includeNameAt(text, directiveName))) {
        text += '<';
        if (!copyHeaderName(in, text, directiveLine)) {
          keepLineEnd = true;
          state.openAtEnd = in.atEnd();
        }
        afterOperator = false;
        continue;
      }
      // "<:" is "[" (C++ reads "<::" before anything but ":" and ">" as "<" and "::"),
      // but not after the "<" of "<<".
      if (digraphs && in.peek() == '<') {
        text += static_cast<char>(in.get());
      } else if (digraphs && in.peek() == ':') {
        in.get();
        bool digraph = true;
        if (in.peek() == ':') {
          in.get();
          int after = in.peek();
          in.unget(':');
          digraph = after == ':' || after == '>';
        }
        if (digraph) {
          text += "<:";
          ++depth;
          afterOperator = false;
          continue;
        }
        in.unget(':');
      }
      text += '<';
      afterOperator = true;
      continue;
    }

    if (c == ':' && digraphs) {
      // "::" is taken whole, so that its second ":" never starts a ":>" ("]").
      int d = in.peek();
      text += ':';
      if (d == ':' || d == '>') text += static_cast<char>(in.get());
      if (d == '>') --depth;
      afterOperator = false;
      continue;
    }

    if (c == '(' || c == '[') ++depth;
    if (c == ')' || c == ']') --depth;

    if (c == '=' && options.spaceAssign && !afterOperator) {
      int splices = appendAssign(text);
      appendSplices(text, splices);
      afterOperator = true;
    } else {
      text += static_cast<char>(c);
      afterOperator = c == '=' || hasClass(c, kGroupOperator);
    }
  }
  // A group that closes on a directive line leaves the rest of that line to
  // the directive; one that a directive line opened and that closes on a
  // later line of code has ended that directive.
  if (directiveLine && directive == Directive::None) {
    directive = Directive::Body;
    state.directiveGoesOn = true;
  } else if (!directiveLine && directive != Directive::None) {
    directive = Directive::None;
    conditionLine = false;
  }
  // A directive line that began in the group goes on after it as the line it
  // is: after #if or #elif, __has_include takes a header name.
  if (directiveLine && directiveName != std::string::npos) conditionLine = conditionNameAt(text, directiveName);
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

TokenKind Scanner::scanHeaderName() {
  // After #include the "<" begins a file name that runs to its ">" on the
  // same line. Without one, the rest of the line is copied as it stands.
  afterOperator = false;
  state.tokenText.clear();
  if (afterHasInclude && hasIncludeOnlyInC && directive != Directive::Include) {
    long long depth = 0;
    state.openLiteral = !copyLineOfAHeaderNameOnlyInC(in, state.tokenText, '<', directive != Directive::None, depth);
    state.openAtEnd = state.openLiteral && in.atEnd();
    return TK_OTHER;
  }
  state.tokenText.assign(1, '<');
  if (!copyHeaderName(in, state.tokenText, directive != Directive::None)) {
    // Cut short by its line end, it holds the rest of its line as it stands:
    // nothing may be written after it there.
    state.openLiteral = true;
    state.openAtEnd = in.atEnd();
  }
  return TK_OTHER;
}

TokenKind Scanner::scanDirectiveText() {
  // The text of #error, #warning or #pragma message is a message, no code: an
  // apostrophe in it (don't) opens nothing, and it is copied as it stands.
  directive = Directive::Body;
  std::string& text = state.tokenText;
  text.clear();
  bool cutByLineEnd = false;
  state.openAtEnd = copyLineRest(text, &cutByLineEnd);
  // A literal that the line end cut short ends the text: nothing may follow
  // it on that line.
  state.openLiteral = cutByLineEnd || state.openAtEnd;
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
    const bool closed = copyLiteralRest(text, in, '\'');
    literalEnd = text.size();
    return closed;
  }
  in.unget(quote);
  bool closed = quote == '"' && endsInRawPrefix(sinceLiteral) ? copyRawLiteral(text, in, inDirectiveLine) : copyLiteral(text, in);
  literalEnd = text.size();
  return closed;
}

TokenKind Scanner::scanSkippedGroup() {
  // A group that "#if 0" turns off is often prose or old code that does not
  // compile ("This isn't code"); a compiler reads only its directive lines.
  // It is copied as it stands, from the line end of the "#if 0" line to the
  // name of the #else, #elif or #endif that ends it, nested conditionals
  // counted.
  std::string& text = state.tokenText;
  text.assign(1, '\n');
  state.verbatim = true;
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
