#include "fuzz/pp_tokens.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <deque>
#include <memory>

namespace kivra::fuzz {

namespace {

constexpr char kCtrlZ = '\x1A';
constexpr std::size_t kLongestRawDelimiter = 16;

bool isLetter(unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(unsigned char c) { return c >= '0' && c <= '9'; }
bool isHexDigit(unsigned char c) { return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// White space within a line; the line feed is read on its own, because it
// ends a directive, a "//" comment and a literal.
bool isBlank(unsigned char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f'; }

// gcc takes "$" in words, and bytes >= 0x80 are the letters of UTF-8 and of
// code page 866 text; both belong to a word wherever it stands.
bool isNondigit(unsigned char c) { return isLetter(c) || c == '_' || c == '$' || c >= 0x80; }

// The characters a raw string's delimiter may hold: the basic character set
// less space, the parentheses, the backslash and the control characters.
bool isDelimiterChar(unsigned char c) {
  return isLetter(c) || isDigit(c) || std::string_view("_{}[]#<>%:;.?*+-/^&|~!=,\"'").find(static_cast<char>(c)) !=
                                          std::string_view::npos;
}

// The character a trigraph "??" + c stands for, or 0.
char trigraphValue(char c) {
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

// C++ spells these operators as words; they are punctuators, not names, so
// none of them lets a module line open a directive.
bool isAlternativeToken(std::string_view word) {
  for (std::string_view alternative :
       {"and", "and_eq", "bitand", "bitor", "compl", "not", "not_eq", "or", "or_eq", "xor", "xor_eq"})
    if (word == alternative) return true;
  return false;
}

struct Punctuator {
  std::string_view text;
  bool cxxOnly;
};

// Longest first, so that the first match is the longest one.
constexpr Punctuator kPunctuators[] = {
    {"%:%:", false}, {"<=>", true}, {"->*", true}, {"...", false}, {"<<=", false}, {">>=", false},
    {"::", false},   {".*", true},  {"->", false}, {"++", false},  {"--", false},  {"<<", false},
    {">>", false},   {"<=", false}, {">=", false}, {"==", false},  {"!=", false},  {"&&", false},
    {"||", false},   {"*=", false}, {"/=", false}, {"%=", false},  {"+=", false},  {"-=", false},
    {"&=", false},   {"^=", false}, {"|=", false}, {"##", false},  {"<:", false},  {":>", false},
    {"<%", false},   {"%>", false}, {"%:", false}, {"{", false},   {"}", false},   {"[", false},
    {"]", false},    {"#", false},  {"(", false},  {")", false},   {";", false},   {":", false},
    {"?", false},    {".", false},  {"~", false},  {"!", false},   {"+", false},   {"-", false},
    {"*", false},    {"/", false},  {"%", false},  {"^", false},   {"&", false},   {"|", false},
    {"=", false},    {"<", false},  {">", false},  {",", false},
};

// The punctuators that begin with each byte, longest first.
const std::array<std::vector<Punctuator>, 256>& punctuatorsByFirstByte() {
  static const std::array<std::vector<Punctuator>, 256> table = [] {
    std::array<std::vector<Punctuator>, 256> byFirst;
    for (const Punctuator& p : kPunctuators) byFirst[static_cast<unsigned char>(p.text[0])].push_back(p);
    return byFirst;
  }();
  return table;
}

bool isPrefixOf(std::string_view prefix, std::string_view text, std::size_t at) {
  return text.size() - at >= prefix.size() && std::memcmp(text.data() + at, prefix.data(), prefix.size()) == 0;
}

// Translation phases one and two of a DOS text under one choice of trigraphs
// and blank splices, in one pass over the physical text: trigraphs replaced
// (where the reading takes them), then continuations removed, a "??/" among
// their backslashes. Raw strings undo both, so where the logical text moves
// against the physical text is kept. The loop copies runs of plain bytes
// whole, and nothing is kept per character beyond the copy: formatted outputs
// of deep nesting run to megabytes, the tests read them in unoptimised builds
// too, and the token check reads each text under many readings.
class Translator {
 public:
  Translator(const std::string& physical, bool replaceTrigraphs, bool spliceAfterBlanks, PpSource::Translated& result)
      : dos(physical), trigraphs(replaceTrigraphs), blankSplices(spliceAfterBlanks), out(result) {}

  void run() {
    const std::size_t size = dos.size();
    const char* physical = dos.data();
    out.text.resize(size);
    char* logical = out.text.data();
    std::size_t removed = 0;
    // Only a backslash or a "?" may start anything that these phases change.
    const std::string_view all(dos);
    std::size_t nextBackslash = 0;
    std::size_t nextQuestionMark = 0;
    for (std::size_t p = 0; p < size;) {
      if (nextBackslash < p) nextBackslash = std::min(all.find('\\', p), size);
      if (nextQuestionMark < p) nextQuestionMark = std::min(all.find('?', p), size);
      if (std::size_t plain = std::min(nextBackslash, nextQuestionMark); plain > p) {
        std::memcpy(logical, physical + p, plain - p);
        logical += plain - p;
        p = plain;
        continue;
      }
      char c = physical[p];
      std::size_t length = 1;
      if (c == '?' && p + 2 < size && physical[p + 1] == '?') {
        if (char value = trigraphValue(physical[p + 2])) {
          out.met.trigraphs = true;
          if (trigraphs) {
            c = value;
            length = 3;
          } else if (value == '\\') {
            spliceEnd(p + 3);  // only to note blanks before a line end there
          }
        }
      }
      if (c == '\\') {
        if (std::size_t end = spliceEnd(p + length)) {
          removed += end - p;
          p = end;
          shiftFrom(static_cast<std::size_t>(logical - out.text.data()), removed);
          continue;
        }
      }
      *logical++ = c;
      p += length;
      if (length > 1) {
        removed += length - 1;
        shiftFrom(static_cast<std::size_t>(logical - out.text.data()), removed);
      }
    }
    out.text.resize(static_cast<std::size_t>(logical - out.text.data()));
  }

 private:
  // Where a continuation whose backslash ends before dos[from] ends: past its
  // line end, or 0 where there is none.
  std::size_t spliceEnd(std::size_t from) {
    std::size_t end = from;
    while (end < dos.size() && isBlank(static_cast<unsigned char>(dos[end]))) ++end;
    if (end >= dos.size() || dos[end] != '\n') return 0;
    if (end > from) {
      out.met.blankSplices = true;
      if (!blankSplices) return 0;
    }
    return end + 1;
  }

  // From text[from] on, each character stands `removed` bytes further on in
  // the physical text.
  void shiftFrom(std::size_t from, std::size_t removed) {
    auto& shifts = out.shifts;
    if (!shifts.empty() && shifts.back().from == from) {
      shifts.back().removed = removed;
    } else {
      shifts.push_back({from, removed});
    }
  }

  const std::string& dos;
  bool trigraphs;
  bool blankSplices;
  PpSource::Translated& out;
};

class Reader {
 public:
  Reader(const std::string& physical, const PpSource::Translated& translated, std::deque<std::string>& texts,
         const Reading& readAs, ReadingChoices& met, std::size_t expectedTokens)
      : reading(readAs), choices(met), dos(physical), text(translated.text), shifts(translated.shifts), owned(texts) {
    tokens.reserve(expectedTokens);
    choices.trigraphs |= translated.met.trigraphs;
    choices.blankSplices |= translated.met.blankSplices;
  }

  std::vector<PpToken> run() {
    while (pos < text.size()) {
      auto c = byte(pos);
      if (c == '\n') {
        endLine();
        ++pos;
        continue;
      }
      if (isBlank(c)) {
        const char* blank = text.data() + pos;
        while (isBlank(static_cast<unsigned char>(*blank))) ++blank;  // the string ends in a NUL
        pos = static_cast<std::size_t>(blank - text.data());
        continue;
      }
      // A block comment is white space even across lines: a directive goes
      // on past the line ends inside it, and a line that starts with one can
      // still start a directive after it.
      if (c == '/' && byte(pos + 1) == '*') {
        std::size_t close = text.find("*/", pos + 2);
        pos = close == std::string::npos ? text.size() : close + 2;
        continue;
      }
      if (c == '/' && byte(pos + 1) == '/') {
        pos = std::min(text.find('\n', pos), text.size());
        continue;
      }
      readToken();
    }
    if (inDirective) emit(PpKind::kDirectiveEnd, "");
    return std::move(tokens);
  }

 private:
  using Shift = PpSource::Translated::Shift;

  // text[from, from + length), which the callers keep within text.
  std::string_view logical(std::size_t from, std::size_t length) const { return {text.data() + from, length}; }
  unsigned char byte(std::size_t i) const { return i < text.size() ? static_cast<unsigned char>(text[i]) : 0; }
  bool cxx() const { return reading.dialect == Dialect::kCxx; }

  // Where text[i] stands in the physical text.
  std::size_t physicalOf(std::size_t i) const {
    auto after = std::upper_bound(shifts.begin(), shifts.end(), i,
                                  [](std::size_t at, const Shift& shift) { return at < shift.from; });
    return i + (after == shifts.begin() ? 0 : std::prev(after)->removed);
  }

  // The place in text of the character that begins at dos[p], which is no
  // part of a continuation and no later byte of a trigraph.
  std::size_t logicalOf(std::size_t p) const {
    auto after = std::upper_bound(shifts.begin(), shifts.end(), p,
                                  [](std::size_t at, const Shift& shift) { return at < shift.from + shift.removed; });
    return p - (after == shifts.begin() ? 0 : std::prev(after)->removed);
  }

  // Where the line that holds from ends. Many raw strings or header names
  // may stand on one line, so the last answer is kept.
  std::size_t lineEnd(std::size_t from) {
    if (from < lineSearchedFrom || from > lineFound) {
      lineSearchedFrom = from;
      lineFound = std::min(text.find('\n', from), text.size());
    }
    return lineFound;
  }

  // The length of a universal character name at i, or 0.
  std::size_t ucnLength(std::size_t i) const {
    if (byte(i) != '\\') return 0;
    std::size_t digits = byte(i + 1) == 'u' ? 4 : byte(i + 1) == 'U' ? 8 : 0;
    if (digits == 0 || text.size() - i < digits + 2) return 0;
    for (std::size_t k = 0; k < digits; ++k)
      if (!isHexDigit(byte(i + 2 + k))) return 0;
    return digits + 2;
  }

  std::size_t nondigitLength(std::size_t i) const {
    if (i >= text.size()) return 0;
    return isNondigit(byte(i)) ? 1 : ucnLength(i);
  }

  std::size_t identifierPartLength(std::size_t i) const {
    if (i >= text.size()) return 0;
    return isDigit(byte(i)) ? 1 : nondigitLength(i);
  }

  std::size_t identifierEnd(std::size_t i) const {
    while (std::size_t length = identifierPartLength(i)) i += length;
    return i;
  }

  void readToken() {
    std::size_t start = pos;
    auto c = byte(pos);
    if (headerNameMayFollow() && (c == '<' || c == '"')) {
      readHeaderName();
      return;
    }
    if (isDigit(c) || (c == '.' && isDigit(byte(pos + 1)))) {
      readNumber();
      return;
    }
    if (nondigitLength(pos) > 0) {
      pos = identifierEnd(pos);
      std::string_view word = std::string_view(text).substr(start, pos - start);
      if (byte(pos) == '"' && isRawPrefix(word)) {
        readRawString(start);
      } else if ((byte(pos) == '"' && isStringPrefix(word)) || (byte(pos) == '\'' && isCharPrefix(word))) {
        readLiteral(start);
      } else {
        emitIdentifier(start);
      }
      return;
    }
    if (c == '"' || c == '\'') {
      readLiteral(start);
      return;
    }
    readPunctuator();
  }

  static bool isStringPrefix(std::string_view word) {
    return word == "L" || word == "u" || word == "U" || word == "u8";
  }
  static bool isCharPrefix(std::string_view word) { return isStringPrefix(word); }
  static bool isRawPrefix(std::string_view word) {
    return word == "R" || word == "LR" || word == "uR" || word == "UR" || word == "u8R";
  }

  // A pp-number: a digit (or "." and a digit), then digits, word characters,
  // ".", a sign after e, E, p or P, and a "'" before a digit, a Latin letter
  // or "_" (the grammar's digit and nondigit: no "$", UCN or byte above 0x7F).
  static bool isSeparatedDigitOrLetter(unsigned char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
  }
  void readNumber() {
    std::size_t start = pos;
    pos += byte(pos) == '.' ? 2 : 1;
    bool afterExponentLetter = false;
    for (;;) {
      auto c = byte(pos);
      if (std::size_t length = identifierPartLength(pos)) {
        afterExponentLetter = length == 1 && (c == 'e' || c == 'E' || c == 'p' || c == 'P');
        pos += length;
      } else if (pos < text.size() && (c == '.' || ((c == '+' || c == '-') && afterExponentLetter))) {
        afterExponentLetter = false;
        ++pos;
      } else if (c == '\'' && pos + 1 < text.size() && isSeparatedDigitOrLetter(byte(pos + 1))) {
        choices.digitSeparators = true;
        if (!reading.digitSeparators) break;
        afterExponentLetter = false;
        ++pos;
      } else {
        break;
      }
    }
    emit(PpKind::kNumber, logical(start, pos - start));
  }

  // From the quote at pos: to the closing quote, or cut off by the line end
  // (or the end of input) as compilers read an unclosed literal. escapes says
  // whether a backslash takes the next character with it.
  bool skipQuoted(bool escapes) {
    char quote = text[pos];
    for (++pos; pos < text.size(); ++pos) {
      char c = text[pos];
      if (c == '\n') return false;
      if (c == quote) {
        ++pos;
        return true;
      }
      if (escapes && c == '\\' && byte(pos + 1) != '\n' && pos + 1 < text.size()) ++pos;
    }
    return false;
  }

  void readLiteral(std::size_t start) {
    // Where gcc looks for a header name after "import", it reads any literal
    // without escapes, and keeps that reading when no directive follows.
    if (!skipQuoted(moduleStep != ModuleStep::kAfterImport)) {
      emit(PpKind::kUnterminated, logical(start, pos - start));
      return;
    }
    readSuffix();
    emit(PpKind::kLiteral, logical(start, pos - start));
  }

  // C++ reads a word that touches a literal as part of it (a user-defined
  // literal's suffix); C reads two tokens.
  void readSuffix() {
    if (cxx() && nondigitLength(pos) > 0) pos = identifierEnd(pos);
  }

  // A raw string undoes translation phases one and two between its quotes,
  // so it is read from the physical text. In a directive it cannot
  // run past the directive's line end.
  void readRawString(std::size_t start) {
    std::size_t quote = pos;
    std::size_t logicalLimit = inDirective ? lineEnd(pos) : text.size();
    std::size_t limit = physicalOf(logicalLimit);
    std::size_t physicalQuote = physicalOf(quote);
    std::size_t d = physicalQuote + 1;
    std::string delimiter;
    while (d < limit && dos[d] != '(') {
      if (!isDelimiterChar(static_cast<unsigned char>(dos[d])) || delimiter.size() == kLongestRawDelimiter) break;
      delimiter += dos[d++];
    }
    if (d >= limit || dos[d] != '(') {
      // No raw string after all: the prefix is a word and a plain literal
      // starts at the quote, which is how gcc recovers.
      emitIdentifier(start);
      return;
    }
    std::string closing = ")" + delimiter + "\"";
    std::size_t found = std::string_view(dos).substr(0, limit).find(closing, d + 1);
    const std::string_view prefix = logical(start, quote - start);
    if (found == std::string_view::npos) {
      emitOwned(PpKind::kUnterminated, std::string(prefix) + dos.substr(physicalQuote, limit - physicalQuote));
      pos = logicalLimit;
      return;
    }
    std::size_t end = found + closing.size();
    std::string literal = std::string(prefix) + dos.substr(physicalQuote, end - physicalQuote);
    pos = logicalOf(end - 1) + 1;
    std::size_t suffixStart = pos;
    readSuffix();
    emitOwned(PpKind::kLiteral, literal + std::string(logical(suffixStart, pos - suffixStart)));
  }

  // After "#include" and its kin, as the operand of __has_include and after
  // the "import" that may open a module line, "<...>" on one line is a file
  // name in which "//" and "/*" are no comments, and "\" in "..." escapes
  // nothing.
  bool headerNameMayFollow() const {
    return expectHeaderName || hasIncludeStep > 0 || moduleStep == ModuleStep::kAfterImport;
  }

  // gcc reads a suffix after a header name as after a literal (in C++), and
  // "<" without ">" on its line as the start of any punctuator ("<<", "<=").
  void readHeaderName() {
    std::size_t start = pos;
    if (text[pos] == '<') {
      std::size_t close = std::string_view(text).substr(0, lineEnd(pos)).find('>', pos + 1);
      if (close == std::string_view::npos) {
        readPunctuator();
        return;
      }
      pos = close + 1;
      readSuffix();
      emit(PpKind::kHeaderName, logical(start, pos - start));
      return;
    }
    if (!skipQuoted(false)) {
      emit(PpKind::kUnterminated, logical(start, pos - start));
      return;
    }
    std::size_t close = pos;
    readSuffix();
    emit(pos == close ? PpKind::kHeaderName : PpKind::kLiteral, logical(start, pos - start));
  }

  void readPunctuator() {
    std::size_t start = pos;
    // C++ reads "<::" as "<" and "::" unless ":" or ">" follows, so that
    // "a<::b>" names a template argument; C always sees the digraph "<:".
    if (cxx() && isPrefixOf("<::", text, pos) && byte(pos + 3) != ':' && byte(pos + 3) != '>') {
      ++pos;
      emit(PpKind::kPunctuator, "<");
      return;
    }
    // Brackets, braces and the like start no longer punctuator.
    if (std::strchr("{}[]();?~,", text[pos]) != nullptr && text[pos] != '\0') {
      ++pos;
      emit(PpKind::kPunctuator, logical(start, 1));
      return;
    }
    for (const Punctuator& p : punctuatorsByFirstByte()[byte(pos)]) {
      if ((!p.cxxOnly || cxx()) && isPrefixOf(p.text, text, pos)) {
        pos += p.text.size();
        emit(PpKind::kPunctuator, p.text);
        return;
      }
    }
    ++pos;
    emit(PpKind::kOther, logical(start, 1));
  }

  void emitIdentifier(std::size_t start) {
    const std::string_view word = logical(start, pos - start);
    if (expectMacroName) {
      // Whether the name is followed directly by "(" decides the kind of
      // macro; C99 wants white space between an object-like name and its body.
      auto next = byte(pos);
      PpKind kind = PpKind::kGluedMacroName;
      if (next == '(' && pos < text.size()) {
        kind = PpKind::kFunctionMacroName;
      } else if (pos >= text.size() || next == '\n' || isBlank(next) || isPrefixOf("/*", text, pos) ||
                 isPrefixOf("//", text, pos)) {
        kind = PpKind::kObjectMacroName;
      }
      emit(kind, word);
      return;
    }
    emit(PpKind::kIdentifier, word);
  }

  // Every token passes here: this is where directive lines are recognised
  // and what the directive's name asks of the next token is noted.
  // A token whose text stands nowhere as it is read (a raw string, which
  // joins the logical text of its prefix to the physical text after it).
  void emitOwned(PpKind kind, std::string tokenText) { emit(kind, owned.emplace_back(std::move(tokenText))); }

  void emit(PpKind kind, std::string_view tokenText) {
    if (moduleStep != ModuleStep::kNone) {
      followModuleWord(kind, tokenText);
    } else if (atLineStart && kind == PpKind::kIdentifier && cxx()) {
      startModuleLine(tokenText);
    }
    bool wasHasIncludeName = false;
    if (kind == PpKind::kPunctuator && atLineStart && (tokenText == "#" || tokenText == "%:")) {
      kind = PpKind::kDirectiveStart;
      inDirective = true;
      directiveTokens = 0;
    } else if (inDirective && !moduleLine && kind != PpKind::kDirectiveEnd) {
      ++directiveTokens;
      bool named = directiveTokens == 1 && kind == PpKind::kIdentifier;
      expectHeaderName = named && (tokenText == "include" || tokenText == "include_next" || tokenText == "import");
      expectMacroName = named && tokenText == "define";
      if (named && (tokenText == "if" || tokenText == "elif")) conditionLine = true;
    }
    // gcc reads the operand of __has_include as a file name where it
    // evaluates it: in #if and #elif, and in text (a module line is text to
    // the preprocessor), where it is an error but still read so; a macro body
    // is not evaluated where it stands.
    if ((conditionLine || !inDirective || moduleLine) && kind == PpKind::kIdentifier &&
        (tokenText == "__has_include" || tokenText == "__has_include_next")) {
      wasHasIncludeName = true;
    }
    // The operand may stand in parentheses or follow the name directly.
    if (wasHasIncludeName) {
      hasIncludeStep = 1;
    } else if (hasIncludeStep == 1 && kind == PpKind::kPunctuator && tokenText == "(") {
      hasIncludeStep = 2;
    } else {
      hasIncludeStep = 0;
    }
    atLineStart = false;
    tokens.push_back({kind, tokenText});
  }

  // The first token of a logical line in C++: a word that may open a module
  // line. gcc -fmodules-ts takes its own "__import" as "import".
  void startModuleLine(std::string_view word) {
    bool isImport = word == "import" || word == "__import";
    if (!isImport && word != "module" && word != "export") return;
    choices.moduleDirectives = true;
    if (!reading.moduleDirectives) return;
    moduleLineStart = tokens.size();
    moduleStep = isImport           ? ModuleStep::kAfterImport
                 : word == "module" ? ModuleStep::kAfterModule
                                    : ModuleStep::kAfterExport;
  }

  // The token after such a word on its logical line decides: the line is a
  // directive (of which the word is the first token) or text.
  void followModuleWord(PpKind kind, std::string_view tokenText) {
    const ModuleStep step = moduleStep;
    moduleStep = ModuleStep::kNone;
    const bool name = kind == PpKind::kIdentifier && !isAlternativeToken(tokenText);
    bool opens = false;
    switch (step) {
      case ModuleStep::kAfterExport:
        if (kind == PpKind::kIdentifier && (tokenText == "import" || tokenText == "__import")) {
          moduleStep = ModuleStep::kAfterImport;
        } else if (kind == PpKind::kIdentifier && tokenText == "module") {
          moduleStep = ModuleStep::kAfterModule;
        }
        return;
      case ModuleStep::kAfterImport:
        opens = name || kind == PpKind::kHeaderName ||
                (kind == PpKind::kPunctuator && (tokenText == "<" || tokenText == ":"));
        break;
      case ModuleStep::kAfterModule:
        opens = name || (kind == PpKind::kPunctuator && (tokenText == ":" || tokenText == ";"));
        break;
      case ModuleStep::kNone: break;
    }
    if (!opens) return;
    tokens.insert(tokens.begin() + static_cast<std::ptrdiff_t>(moduleLineStart), {PpKind::kDirectiveStart, ""});
    inDirective = true;
    moduleLine = true;
  }

  void endLine() {
    // The directive's end token ends a wait for __has_include's operand; in
    // text, the operand may stand on a later line.
    if (inDirective) emit(PpKind::kDirectiveEnd, "");
    inDirective = false;
    moduleLine = false;
    moduleStep = ModuleStep::kNone;
    expectHeaderName = false;
    expectMacroName = false;
    conditionLine = false;
    atLineStart = true;
  }

  // Where a module line is between its first word and the token that decides.
  enum class ModuleStep : std::uint8_t { kNone, kAfterExport, kAfterImport, kAfterModule };

  const Reading& reading;
  ReadingChoices& choices;
  const std::string& dos;            // the bytes as a DOS text file delivers them
  const std::string& text;           // the same after translation phases one and two
  const std::vector<Shift>& shifts;  // where text moves against dos, in order
  std::deque<std::string>& owned;    // the texts of tokens that stand in neither as they are read
  std::size_t pos = 0;
  std::vector<PpToken> tokens;
  std::size_t lineSearchedFrom = 1;  // no line end in [lineSearchedFrom, lineFound)
  std::size_t lineFound = 0;

  bool atLineStart = true;  // no token yet on this line: a "#" here opens a directive
  bool inDirective = false;
  std::size_t directiveTokens = 0;  // tokens after the directive's "#"
  bool expectHeaderName = false;    // the directive's name was include, include_next or import
  bool expectMacroName = false;     // ... was define
  bool conditionLine = false;       // ... was if or elif
  int hasIncludeStep = 0;           // 1 after __has_include, 2 after its "("
  ModuleStep moduleStep = ModuleStep::kNone;
  std::size_t moduleLineStart = 0;  // the index in tokens of a module line's first word
  bool moduleLine = false;          // the directive line is a module line: it has no name
};

std::string visibleBytes(std::string_view text) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string shown;
  for (char ch : text) {
    auto c = static_cast<unsigned char>(ch);
    if (c >= 0x20 && c < 0x7F) {
      shown += ch;
    } else {
      shown += "\\x";
      shown += kHex[c >> 4];
      shown += kHex[c & 15];
    }
  }
  return shown;
}

}  // namespace

PpSource::PpSource(std::string_view source) {
  // A DOS text file as the formatter reads it.
  source = source.substr(0, source.find(kCtrlZ));
  dos_.resize(source.size());
  char* out = dos_.data();
  for (std::size_t in = 0; in < source.size();) {
    std::size_t cr = std::min(source.find('\r', in), source.size());
    std::memcpy(out, source.data() + in, cr - in);
    out += cr - in;
    in = cr + 1;
  }
  dos_.resize(static_cast<std::size_t>(out - dos_.data()));
}

PpSource::~PpSource() = default;

const PpSource::Translated& PpSource::translated(bool trigraphs, bool blankSplices) {
  std::unique_ptr<Translated>& slot = translated_[(trigraphs ? 2 : 0) + (blankSplices ? 1 : 0)];
  if (slot == nullptr) {
    slot = std::make_unique<Translated>();
    Translator(dos_, trigraphs, blankSplices, *slot).run();
  }
  return *slot;
}

std::vector<PpToken> readPpTokens(PpSource& source, const Reading& reading, ReadingChoices* choices) {
  ReadingChoices met;
  const PpSource::Translated& translated = source.translated(reading.trigraphs, reading.blankSplices);
  // Every reading of a source gives about as many tokens as the one before.
  std::vector<PpToken> tokens =
      Reader(source.dos_, translated, source.owned_, reading, choices != nullptr ? *choices : met, source.mostTokens_)
          .run();
  source.mostTokens_ = std::max(source.mostTokens_, tokens.size());
  return tokens;
}

std::string describeReading(const Reading& reading) {
  std::string shown = reading.dialect == Dialect::kC ? "C" : "C++";
  std::string choices;
  auto add = [&](bool departs, const char* name) {
    if (!departs) return;
    choices += choices.empty() ? " (" : ", ";
    choices += name;
  };
  add(!reading.blankSplices, "no blank splices");
  add(reading.trigraphs, "trigraphs");
  add(!reading.digitSeparators, "no digit separators");
  add(reading.moduleDirectives, "module directives");
  return choices.empty() ? shown : shown + choices + ")";
}

std::string describePpToken(const PpToken& token) {
  std::string shown = visibleBytes(token.text);
  switch (token.kind) {
    case PpKind::kDirectiveStart:
      return "[[" + shown;
    case PpKind::kDirectiveEnd:
      return "]]";
    case PpKind::kFunctionMacroName:
      return shown + ":fn";
    case PpKind::kObjectMacroName:
      return shown + ":obj";
    case PpKind::kGluedMacroName:
      return shown + ":glued";
    case PpKind::kHeaderName:
      return shown + ":header";
    case PpKind::kUnterminated:
      return shown + ":cut";
    default:
      return shown;
  }
}

std::string describePpTokens(const std::vector<PpToken>& tokens, std::size_t from, std::size_t to) {
  std::string shown;
  for (std::size_t i = from; i < std::min(to, tokens.size()); ++i) {
    if (!shown.empty()) shown += ' ';
    shown += describePpToken(tokens[i]);
  }
  return shown;
}

}  // namespace kivra::fuzz
