#include "formatter/layout_tokens.h"

#include <algorithm>
#include <array>

#include "formatter/char_class.h"

namespace kivra {

namespace {

using lex::Kind;

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f'; }

bool isWordToken(const lex::Token& t) { return t.kind == Kind::kIdentifier || t.kind == Kind::kNumber; }

// Whether a spelling, without its continuations, begins with what makes a
// line a directive where it stands first: "#" (but not "##"), "%:" (but not
// "%:%:") or "??=".
bool beginsDirective(std::string_view spelled) {
  // Most spellings begin with none of "#", "%", "?" or a continuation's "\".
  if (spelled.empty() || (spelled[0] != '#' && spelled[0] != '%' && spelled[0] != '?' && spelled[0] != '\\'))
    return false;
  std::string plain;
  for (std::size_t i = 0; i < spelled.size() && plain.size() < 4; ++i) {
    if (spelled[i] == '\\' && i + 1 < spelled.size() && spelled[i + 1] == '\n') {
      ++i;
      continue;
    }
    plain += spelled[i];
  }
  if (plain.starts_with("?\?=")) return true;
  if (plain.starts_with("#")) return !plain.starts_with("##");
  if (plain.starts_with("%:")) return !plain.starts_with("%:%:");
  return false;
}

// Whether a group's last byte leaves an "=" that follows unspaced.
bool endsInOperator(char last) {
  const int c = static_cast<unsigned char>(last);
  return c == '=' || hasClass(c, kGroupOperator);
}

// After a continuation: whether what the line it continues holds next,
// past further continuations and blanks, would open a directive where a line
// break before the continuation made it begin a line. A "#" or "%:" (or the
// "/" of a comment before one), or a word that may open a C++ module line.
bool directiveMayFollow(std::string_view rest) {
  for (std::size_t i = 0; i < rest.size(); ++i) {
    const char c = rest[i];
    if (isBlank(c) || c == '\n') continue;
    if (c == '\\' && i + 1 < rest.size() && (rest[i + 1] == '\n' || isBlank(rest[i + 1]))) {
      ++i;
      continue;
    }
    if (c == '#' || c == '%' || c == '/' || c == '?') return true;
    const std::string_view word = rest.substr(i, rest.find_first_not_of("abcdefghijklmnopqrstuvwxyz_", i) - i);
    return word == "import" || word == "module" || word == "export" || word == "__import";
  }
  return false;
}

// Whether a stretch kept as it stands would open a directive or a C++
// module line where it began a line: it begins with what opens a directive,
// a word that may open a module line, or a continuation before either.
bool mayOpenALine(std::string_view kept) {
  if (kept.empty()) return false;
  const bool moduleWord = kept.starts_with("import") || kept.starts_with("module") || kept.starts_with("export") ||
                          kept.starts_with("__import");
  const bool continuation = kept[0] == '\\' || kept.starts_with("?\?/");
  return beginsDirective(kept) || moduleWord || (continuation && directiveMayFollow(kept.substr(1)));
}

// The words the layout looks for besides its keywords: C++'s module words.
constexpr std::string_view kModuleWords[] = {"import", "module", "export", "__import"};
constexpr std::size_t kLongestLayoutWord = 8;
// For each length, a bit for the first byte of each keyword and module word
// ("_" and the small letters are the 32 bytes from "_" on): most words are
// told apart by it at once.
constexpr std::array<std::uint32_t, kLongestLayoutWord + 1> makeLayoutWordStarts() {
  std::array<std::uint32_t, kLongestLayoutWord + 1> starts{};
  auto add = [&](std::string_view w) { starts[w.size()] |= std::uint32_t{1} << (w[0] - '_'); };
  for (std::string_view w : keywordTable) add(w);
  for (std::string_view w : kModuleWords) add(w);
  return starts;
}
constexpr auto kLayoutWordStarts = makeLayoutWordStarts();

// Whether a word may be one the layout looks for.
bool maySpeakToLayout(std::string_view word) {
  if (word.size() > kLongestLayoutWord) return false;
  const unsigned bit = static_cast<unsigned char>(word[0]) - unsigned{'_'};
  return bit < 32 && ((kLayoutWordStarts[word.size()] >> bit) & 1) != 0;
}

// How an operator of one byte moves a group's depth: both kinds of bracket
// count alike, and a table tells them at once.
constexpr std::array<signed char, 256> makeBracketSteps() {
  std::array<signed char, 256> steps{};
  steps['('] = steps['['] = 1;
  steps[')'] = steps[']'] = -1;
  return steps;
}
constexpr auto kBracketSteps = makeBracketSteps();

// What an operator of one character is to the layout where its kind and
// whether it counts as an operator for the "=" rule are all: TK_NONE for
// those that ask more ("(", "[", "=", and "#", which takePunctuator keeps).
// Any other opens no directive (only a "#" does) and is a token as it
// stands. ":" ends a statement for the layout just as ";" does.
struct OneChar {
  TokenKind kind = TK_OTHER;
  bool afterOperator = true;
};
constexpr std::array<OneChar, 128> makeOneChars() {
  std::array<OneChar, 128> table{};
  for (char c : {'(', '[', '=', '#'}) table[static_cast<std::size_t>(c)] = {TK_NONE, false};
  for (char c : {';', ':'}) table[static_cast<std::size_t>(c)] = {TK_END, false};
  for (char c : {',', '{', '}'}) table[static_cast<std::size_t>(c)] = {static_cast<TokenKind>(c), false};
  return table;
}
constexpr auto kOneChars = makeOneChars();

}  // namespace

TokenKind LayoutTokens::take() {
  facts_ = {};
  macroName_ = defineTaken_;
  defineTaken_ = false;
  facts_.firstOnLine = lineClean_;
  if (!restChars_.empty() || haveRest_) return takeTokenPart();
  for (;;) {
    const lex::Token& t = peek();
    // Most tokens have neither a message's text nor a continuation before
    // them: one test lets them pass.
    if (continuationLineEnd_ || (t.facts & (lex::kDirectiveText | lex::kSpliceBefore)) != 0) {
      TokenKind kind = TK_NONE;
      // The text of #error and its kin is copied whole, continuations included.
      if (!continuationLineEnd_ && t.has(lex::kDirectiveText)) {
        kind = takeDirectiveText();
        if (kind == TK_NONE) continue;
        return finished(kind);
      }
      if (takeGap(kind)) return kind;
    }
    if (t.has(lex::kSpaceBefore)) {
      gap_ = true;
      atLineStart = false;
    }
    // A line end is white space too: where the layout joins the lines, the
    // tokens on either side must not run together.
    facts_.spaceBefore = gap_ || afterLineEnd_;
    if (t.has(lex::kStretch)) return finished(takeStretch(takePeeked()));
    // Names, numbers and operators first: most tokens are one of them.
    if (t.kind == Kind::kIdentifier || t.kind == Kind::kNumber) {
      atLineStart = false;
      return finished(takeWord(takePeeked()));
    }
    if (t.kind == Kind::kPunctuator) {
      atLineStart = false;
      return finished(takePeekedPunctuator(t));
    }
    switch (t.kind) {
      case Kind::kEnd:
        state_.tokenStore.clear();
        return TK_EOF;
      case Kind::kLineEnd:
        return takeLineEnd(takePeeked(), false);
      case Kind::kLineComment:
        return takeLineComment(takePeeked());
      case Kind::kBlockComment:
        addBlockComment(takePeeked());
        gapAt_ = prevEnd_;
        gap_ = true;
        continue;
      default:
        atLineStart = false;
        return finished(takeCode(takePeeked()));
    }
  }
}

TokenKind LayoutTokens::takeTokenPart() {
  if (!restChars_.empty()) {
    // The next character of an operator, which touches the one before.
    const std::string_view chars = restChars_.substr(0, 1);
    restChars_.remove_prefix(1);
    lineClean_ = false;
    return takeOperatorChars(chars);
  }
  // The word after the "." that began a number.
  haveRest_ = false;
  return finished(takeWord(rest_));
}

TokenKind LayoutTokens::finished(TokenKind kind) {
  gapAt_ = prevEnd_;
  gap_ = false;
  afterLineEnd_ = false;
  lineClean_ = false;
  return kind;
}

TokenKind LayoutTokens::takeLineEnd(const lex::Token& lineEnd, bool afterComment) {
  gapAt_ = lineEnd.end;
  gap_ = false;
  // The line end of "#if 0" begins the lines that it turns off.
  if (lineEnd.has(lex::kSkipped)) return takeSkippedGroup(lineEnd);
  state_.tokenStore.clear();
  setView({});
  if (!afterComment) atLineStart = true;
  facts_.fromLineComment = afterComment;
  lineClean_ = true;
  afterLineEnd_ = true;
  return TK_NEWLINE;
}

TokenKind LayoutTokens::takeLineComment(const lex::Token& comment) {
  // A "//" comment is a line end of its own, with the comment waiting.
  state_.pendingComments.add(atLineStart ? COMMENT_OWN_LINE : COMMENT_TRAILING).assign(text(comment));
  gapAt_ = comment.end;
  if (peek().kind == Kind::kLineEnd) return takeLineEnd(takeLexed(), true);
  facts_.fromLineComment = true;
  gap_ = false;
  state_.tokenStore.clear();
  setView({});
  lineClean_ = true;
  afterLineEnd_ = true;
  return TK_NEWLINE;
}

TokenKind LayoutTokens::takeCode(const lex::Token& first) {
  switch (first.kind) {
    case Kind::kIdentifier:
    case Kind::kNumber:
      return takeWord(first);
    case Kind::kCharLiteral:
    case Kind::kStringLiteral:
    case Kind::kHeaderName: {
      // A literal is a word to the layout, and so is #include "name";
      // <name> is some other token.
      afterOperator = false;
      const std::string_view spelled = text(first);
      setView(spelled);
      facts_.openLiteral = first.has(lex::kCutByLineEnd) || first.has(lex::kCutByEnd);
      facts_.openAtEnd = first.has(lex::kCutByEnd);
      facts_.headerName = first.kind == Kind::kHeaderName && spelled[0] == '<';
      return facts_.headerName ? TK_OTHER : TK_WORD;
    }
    case Kind::kPunctuator:
      return takePunctuator(first);
    default:
      // Any other byte is a token of its own.
      afterOperator = true;
      setView(text(first));
      return TK_OTHER;
  }
}

bool LayoutTokens::takeGap(TokenKind& kind) {
  // A continuation between two tokens is a "\" and a line end to the
  // layout, which keeps it as it stands; the blanks around it stay white
  // space before the one or the other.
  if (continuationLineEnd_) {
    continuationLineEnd_ = false;
    atLineStart = true;
    state_.tokenStore.clear();
    setView({});
    kind = TK_NEWLINE;
    return true;
  }
  const lex::Token& t = peek();
  if (!t.has(lex::kSpliceBefore)) return false;
  const std::string_view rest = lexer_.text(gapAt_, t.begin);
  std::size_t i = 0;
  while (i < rest.size() && isBlank(rest[i])) ++i;
  if (i > 0) gap_ = true;
  if (i + 1 >= rest.size() || rest[i] != '\\' || rest[i + 1] != '\n') {
    gapAt_ = t.begin;
    return false;
  }
  facts_.spaceBefore = gap_;
  gap_ = false;
  afterLineEnd_ = false;
  atLineStart = false;
  afterOperator = true;
  setView("\\");
  facts_.noLineStart = !lineClean_ && hashMayFollow(gapAt_ + i + 1);
  gapAt_ += i + 2;
  continuationLineEnd_ = true;
  kind = TK_OTHER;
  return true;
}

bool LayoutTokens::hashMayFollow(std::uint64_t afterBackslash) {
  const lex::Token& t = peek();
  return directiveMayFollow(lexer_.text(afterBackslash + 1, t.end));
}

void LayoutTokens::addBlockComment(const lex::Token& t) {
  std::string& comment = state_.pendingComments.add(COMMENT_BLOCK);
  comment.assign(text(t));
  // The end of input closes a comment that it cuts short, after a plain
  // "/*"; one whose opening a continuation splits stays as it stands.
  if (t.has(lex::kCutByEnd) && comment.starts_with("/*")) comment += "*/";
}

TokenKind LayoutTokens::takeWord(const lex::Token& first) {
  // A word: names and numbers with the dots between them, touching, as one
  // token ("ab.cd_1", "a.5"); a continuation may stand inside.
  afterOperator = false;
  std::string_view spelled = text(first);
  if (first.kind == Kind::kNumber && spelled[0] == '.' && first.size() > 1) {
    // "." never begins a word: ".5" is "." and then the word "5".
    afterOperator = true;
    setView(spelled.substr(0, 1));
    rest_ = first;
    rest_.begin += 1;
    rest_.facts = static_cast<std::uint16_t>(rest_.facts & ~(lex::kSpaceBefore | lex::kSpliceBefore));
    haveRest_ = true;
    return TK_OTHER;
  }
  // R"" (x): no raw string, but one if a blank went.
  if (first.has(lex::kRawLookalike)) return takeRestOfLine(first, TK_WORD);
  // What is needed of the first token once the lexer has read on.
  const std::uint64_t begin = first.begin;
  const bool define = first.directive == lex::DirectiveName::kDefine;
  const bool directiveStart = first.has(lex::kDirectiveStart);
  const bool lineStart = directiveStart || first.has(lex::kFirstOnLine);
  std::uint64_t end = first.end;
  Kind lastKind = first.kind;
  lexer_.keepFrom(begin);
  for (;;) {
    const lex::Token& n = peek();
    if (n.has(lex::kSpaceBefore) || n.has(lex::kStretch)) break;
    const bool dot = n.kind == Kind::kPunctuator && (text(n) == "." || text(n) == "...");
    if (!isWordToken(n) && !dot) break;
    lastKind = n.kind;
    end = takePeeked().end;
  }
  const std::string_view word = lexer_.text(begin, end);
  lexer_.keepFrom(lex::Lexer::kNoKeep);
  facts_.number = lastKind == Kind::kNumber;
  facts_.defineName = define;
  // C++ reads "module" or "import" first on a line as a directive: the line
  // stays one.
  facts_.directiveStart = directiveStart;
  defineTaken_ = define;
  // A macro's name is a name, even where it spells a keyword: a keyword's
  // space after "#define for" would make "for(x)" an object-like macro.
  if (maySpeakToLayout(word) && !macroName_) return takeLayoutWord(word, lineStart);
  setView(word);
  return TK_WORD;
}

TokenKind LayoutTokens::takeLayoutWord(std::string_view word, bool lineStart) {
  if (!lineStart &&
      (word == "import" || word == "module" || word == "export" || word == "__import"))
    facts_.noLineStart = opensModuleLine(word == "__import" ? "import" : word);
  if (lineStart && !facts_.directiveStart && (word == "import" || word == "__import")) return takeImportWord(word);
  if (std::string_view keyword = keywordText(word); !keyword.empty()) {
    setView(keyword);
    return TK_KEYWORD;
  }
  setView(word);
  return TK_WORD;
}

TokenKind LayoutTokens::takeImportWord(std::string_view word) {
  // First on a line, C++ reads a file name after "import" from a "<" to its
  // ">" on the line. Where none stands there ("import <:" and a line end)
  // no directive opens, but a ">" brought onto the line would make one: the
  // rest of the line stays as it stands. The word is kept, since the window
  // may move on at the look ahead.
  state_.tokenStore.assign(word);
  setStored();
  const lex::Token& n = peek();
  keepLineAfterImport_ = n.kind == Kind::kPunctuator && text(n)[0] == '<';
  return TK_WORD;
}

bool LayoutTokens::opensModuleLine(std::string_view word) {
  // C++ reads "import" or "module" first on a line as a directive when the
  // token after it is one that a directive of theirs begins with; "export"
  // when "import" or "module" follows it.
  const lex::Token& n = peek();
  if (n.has(lex::kSpaceBefore) && n.kind == Kind::kLineEnd) return false;
  const std::string_view next = text(n);
  switch (n.kind) {
    case Kind::kIdentifier:
      return word != "export" || next == "import" || next == "module" || next == "__import";
    case Kind::kPunctuator:
      if (word == "export") return false;
      // First on a line, "import" reads a file name from a "<" to its ">":
      // "<:>" is one there, whatever the operator that begins it.
      return next == ":" || (word == "module" && next == ";") || (word == "import" && next[0] == '<');
    case Kind::kStringLiteral:
    case Kind::kHeaderName:
      return word == "import";
    case Kind::kBlockComment:
      // What comes after the comment decides, and it is not at hand: the
      // word stays where it is.
      return true;
    default:
      return false;
  }
}

TokenKind LayoutTokens::takeOneChar(const lex::Token& t) {
  // Most operators are one character, which tells what they are to the
  // layout: one look-up in a table, no test of each.
  const std::string_view spelled = text(t);
  const OneChar one = kOneChars[static_cast<unsigned char>(spelled[0]) & 127];
  if (one.kind != TK_NONE) {
    afterOperator = one.afterOperator;
    setView(spelled);
    return one.kind;
  }
  if (spelled[0] == '=') {
    // An assignment: "==" and the like are tokens of their own.
    setView(options_.spaceAssign && !afterOperator ? " = " : "=");
    afterOperator = true;
    return TK_OTHER;
  }
  return takeGroup(t);  // "(" or "["
}

TokenKind LayoutTokens::takePeekedPunctuator(const lex::Token& t) {
  // Most operators are one character, which a table tells all about: taken
  // here, in take, with no call.
  if (keepLineAfterImport_) {
    keepLineAfterImport_ = false;
    return takeRestOfLine(takePeeked(), TK_OTHER);
  }
  const std::string_view spelled = text(t);
  if (spelled.size() == 1 && !t.has(lex::kKeepsLineEnd)) {
    const OneChar one = kOneChars[static_cast<unsigned char>(spelled[0]) & 127];
    if (one.kind != TK_NONE) {
      takePeeked();
      afterOperator = one.afterOperator;
      setView(spelled);
      return one.kind;
    }
  }
  return takePunctuator(takePeeked());
}

TokenKind LayoutTokens::takePunctuator(const lex::Token& t) {
  const std::string_view spelled = text(t);
  if (t.has(lex::kKeepsLineEnd)) return takeRestOfLine(t, TK_OTHER);
  if (spelled.size() == 1 && spelled[0] != '#') return takeOneChar(t);
  if (spelled == "<:") return takeGroup(t);
  // The digraphs of the braces.
  if (spelled == "<%" || spelled == "%>") {
    afterOperator = false;
    setView(spelled);
    return spelled == "<%" ? TK_OPEN : TK_CLOSE;
  }
  facts_.directiveStart = t.has(lex::kDirectiveStart);
  facts_.noLineStart = !facts_.directiveStart && !t.has(lex::kFirstOnLine) && beginsDirective(spelled);
  afterOperator = true;
  // An operator is one character a token to the layout ("a+=b" is "a", "+",
  // "=", "b"); a few stay whole, as no rule may split them: "::", ":>", "<<",
  // "##", "%:", "%:%:". One with a continuation inside stays whole too.
  std::string_view first = spelled;
  if (!t.has(lex::kHoldsSplice) && spelled != "::" && spelled != ":>" && spelled != "##" && spelled != "%:" &&
      spelled != "%:%:") {
    first = spelled.substr(0, spelled.starts_with("<<") ? 2 : 1);
    restChars_ = spelled.substr(first.size());
  }
  return takeOperatorChars(first);
}

lex::Token LayoutTokens::takeToLineEnd(lex::Token last) {
  // The tokens up to the line end, a stretch taken whole wherever its line
  // end stands; returns the last one taken.
  for (;;) {
    const bool inStretch = last.has(lex::kStretch) && !last.has(lex::kStretchEnd);
    if (last.kind == Kind::kEnd) return last;
    if (!inStretch && atLineEnd()) {
      // Where readings part at the very end ("\" and a tab, then the last
      // line end: a continuation to some, a stray backslash to others), the
      // end of input is a stretch of its own: it goes with the line, or a
      // line end would come between the line and its backslash.
      if (endIsAStretch()) return takePeeked();
      // So is a line end that such a stretch ends in, where another line
      // follows ("\" and a tab, a line end, then an empty line).
      if (peek().has(lex::kStretch) && peek().has(lex::kSpliceBefore)) return takePeeked();
      return last;
    }
    last = takeLexed();
  }
}

TokenKind LayoutTokens::takeRestOfLine(lex::Token first, TokenKind kind) {
  // Where a blank taken out would make a raw string, or a ">" that a moved
  // comment or a joined line brought onto the line of a "<" would make a
  // file name, the rest of the line stays as it stands, and nothing follows
  // it there.
  lex::Token last = first;
  lexer_.keepFrom(first.begin);
  last = takeToLineEnd(last);
  state_.tokenStore.assign(lexer_.text(first.begin, last.end));
  lexer_.keepFrom(lex::Lexer::kNoKeep);
  setStored();
  facts_.openLiteral = true;
  facts_.openAtEnd = last.has(lex::kCutByEnd) || backslashEndsInput();
  afterOperator = false;
  return kind;
}

bool LayoutTokens::backslashEndsInput() {
  // A line end must follow text kept to its line end; where that text ends
  // the input in a stray backslash, a line end after it would make it a
  // continuation and take the backslash away. Nothing may follow it then,
  // as nothing follows what the end of input cut off.
  const std::string_view kept = state_.tokenStore;
  return (kept.ends_with('\\') || kept.ends_with("?\?/")) && peek().kind == Kind::kEnd;
}

TokenKind LayoutTokens::takeOperatorChars(std::string_view chars) {
  // "=" spaced under -e where no operator comes before it and no "=" after.
  if (chars == "=") {
    const bool spaced = options_.spaceAssign && !afterOperator && !restChars_.starts_with("=");
    setView(spaced ? " = " : "=");
  } else {
    setView(chars);
  }
  afterOperator = true;
  return TK_OTHER;
}

// A group's text as it is built. Most groups are their source as it stands
// but for a few runs of white space: the bytes that match the source are
// only counted, and copied into the store where the text first departs from
// it, a run at a time; a group that never departs is a view of the source.
class GroupText {
 public:
  GroupText(lex::Lexer& lexer, std::string& store, const lex::Token& opener)
      : lexer_(lexer), store_(store), from_(opener.begin), to_(opener.end), seen_(opener.end) {
    store_.clear();
  }

  /// The source from begin to end, as it stands.
  void source(std::uint64_t begin, std::uint64_t end) {
    if (begin != to_) {
      spill();
      from_ = begin;
    }
    to_ = end;
  }
  /// Where the source run that the text ends in ends (kAstray where the
  /// text has just departed from the source).
  std::uint64_t sourceEnd() const { return to_; }
  /// Bytes of the text's own, where the source stands no further than end
  /// (a token peeked): they may still be the source's next bytes.
  void seen(std::uint64_t end) { seen_ = end; }
  void bytes(std::string_view b) {
    if (to_ <= seen_ && b.size() <= seen_ - to_ && lexer_.text(to_, to_ + b.size()) == b) {
      to_ += b.size();
      return;
    }
    spill();
    store_ += b;
    from_ = to_ = kAstray;
  }
  void byte(char c) {
    // Most runs of white space are one blank that the source has there.
    if (to_ < seen_ && lexer_.text(to_, to_ + 1)[0] == c) {
      ++to_;
      return;
    }
    bytes(std::string_view(&c, 1));
  }
  std::size_t size() const { return store_.size() + static_cast<std::size_t>(to_ - from_); }
  bool endsWith(std::string_view tail) const {
    const std::string_view run = from_ == to_ ? std::string_view() : lexer_.text(from_, to_);
    if (run.size() >= tail.size()) return run.ends_with(tail);
    return tail.ends_with(run) && std::string_view(store_).ends_with(tail.substr(0, tail.size() - run.size()));
  }
  /// Makes the byte at index (one of the text's own) a line end.
  void lineEndAt(std::size_t index) {
    if (index >= store_.size() && lexer_.text(from_ + (index - store_.size()), to_)[0] == '\n') return;
    spill();
    store_[index] = '\n';
  }
  std::string_view finish() {
    if (store_.empty()) return lexer_.text(from_, to_);
    spill();
    return store_;
  }

 private:
  // No source offset: the text has departed from the source, and the next
  // bytes of it begin a run anew.
  static constexpr std::uint64_t kAstray = ~std::uint64_t{0};
  void spill() {
    if (from_ != to_) store_ += lexer_.text(from_, to_);
    from_ = to_;
    // What the store holds the window need not: a long group whose text
    // departs from its source line by line is then held once, not twice.
    if (to_ != kAstray) lexer_.keepFrom(to_);
  }

  lex::Lexer& lexer_;
  std::string& store_;
  std::uint64_t from_;  // the source bytes [from_, to_) follow the store's
  std::uint64_t to_;
  std::uint64_t seen_;  // the source is in the window up to here
};

// A bracketed group is one token: its white space becomes one space each
// run, except that a line end stays one where a directive line begins or
// ends there, or where it ends a "//" comment or a literal that it cut short,
// or a line where a "<" may begin a file name. Comments stay as they are.
class LayoutTokens::Group {
 public:
  Group(LayoutTokens& tokens, const lex::Token& opener)
      : t_(tokens), out_(tokens.lexer_, tokens.state_.tokenStore, opener), digraphs_(tokens.text(opener) == "<:"),
        directiveLine_(opener.has(lex::kInDirective)), at_(opener.end) {
    t_.afterOperator = false;
  }

  /// The group's text, once read: valid until the lexer reads on.
  std::string_view text() { return out_.finish(); }

  /// Reads to the bracket that closes the group, or to the end of input;
  /// true when the group ends on a directive line that began in it.
  bool read() {
    addPlainRun();
    while (depth_ > 0 && !ended_) {
      const lex::Token& t = t_.peek();
      out_.seen(t.end);
      // Most tokens of a group are names, numbers and operators, with
      // nothing before them but blanks and nothing that a rule below looks
      // for: they go straight to addPlain (the token stays valid when
      // taken, until the next peek).
      if ((t.facts & kNotPlain) == 0 && isPlainCode(t.kind)) {
        if (t.has(lex::kSpaceBefore)) run_ = true;
        t_.takePeeked();
        at_ = t.end;
        flushRun();
        lineRun_ = std::string::npos;
        addPlain(t);
        addPlainRun();
        continue;
      }
      if (t.kind == Kind::kEnd) {
        // The end of input in an open group: its last line keeps its end.
        // Blanks after a backslash do not stay: a line end that the layout
        // writes after them would make a continuation of it for gcc.
        const bool afterBackslash = out_.endsWith("\\") || out_.endsWith("?\?/");
        if (t.has(lex::kSpaceBefore) && !afterBackslash) run_ = true;
        if (runHoldsLineEnd_) keepLineEnd_ = true;
        flushRun();
        break;
      }
      gapBefore(t);
      const lex::Token& k = t_.takePeeked();
      at_ = k.end;
      if (k.has(lex::kSkipped)) {
        flushRun();
        addSkipped(k);
        continue;
      }
      if (k.kind == Kind::kLineEnd && !k.has(lex::kStretch)) {
        run_ = runHoldsLineEnd_ = true;
        continue;
      }
      flushRun();
      if (k.has(lex::kStretch)) {
        addStretch(k);
      } else if (k.has(lex::kRawLookalike) || k.has(lex::kKeepsLineEnd)) {
        addRestOfLine(k);
      } else if (!addKept(k)) {
        addCode(k);
      }
    }
    return directiveLine_;
  }
  /// Whether the group closed, or the end of input came, where a line end
  /// must follow: after a stretch whose last reading left a literal or
  /// comment open to the line end, or after the rest of a line that stays
  /// as it stands (a lone "<": a comment brought onto it could hold a ">").
  bool endsBeforeLineEnd() const { return keepLineEnd_; }

 private:
  // Blanks and continuations before the next token: each run of white space
  // is written at the next token, each continuation as it stands.
  void gapBefore(const lex::Token& t) {
    if (!t.has(lex::kSpliceBefore)) {
      if (t.has(lex::kSpaceBefore)) run_ = true;
      return;
    }
    const std::string_view gap = t_.lexer_.text(at_, t.begin);
    for (std::size_t i = 0; i < gap.size(); ++i) {
      if (gap[i] == '\\' && i + 1 < gap.size() && gap[i + 1] == '\n') {
        flushRun();
        out_.source(at_ + i, at_ + i + 2);
        ++i;
      } else {
        run_ = true;
      }
    }
  }

  // Inlined, like addCode: both are on the short path of every token.
  [[gnu::always_inline]] void flushRun() {
    if (!run_) return;
    out_.byte(keepLineEnd_ || (runHoldsLineEnd_ && (directiveLine_ || lineEndStays_)) ? '\n' : ' ');
    if (runHoldsLineEnd_) {
      lineRun_ = out_.size() - 1;
      directiveLine_ = false;
      lineEndStays_ = false;
    }
    keepLineEnd_ = false;
    t_.afterOperator = false;
    run_ = runHoldsLineEnd_ = false;
  }

  void countBracket(std::string_view p) {
    if (p.size() == 1) {
      depth_ += kBracketSteps[static_cast<unsigned char>(p[0])];
    } else if (digraphs_) {
      if (p == "<:") ++depth_;
      if (p == ":>") --depth_;
    }
  }

  // Where readings part: kept as it stands to the end of the stretch (and
  // of the line, where a blank taken out would make a raw string).
  void addStretch(const lex::Token first) {
    lex::Token last = first;
    bool directive = first.has(lex::kDirectiveStart);
    // Where a blank taken out would make a raw string, or a ">" brought onto
    // the line of a lone "<" a file name, the rest of the line stays too.
    bool toLineEnd = first.has(lex::kRawLookalike) || first.has(lex::kKeepsLineEnd);
    bool ended = first.has(lex::kStretchEnd);
    // Whether a directive line that opens in it goes on after it.
    bool open = directive;
    while ((!ended || (toLineEnd && !t_.atLineEnd())) && last.kind != Kind::kEnd) {
      last = t_.takeLexed();
      // Up to the line end, another stretch that begins there is taken whole.
      ended = last.has(lex::kStretchEnd) || !last.has(lex::kStretch);
      toLineEnd = toLineEnd || last.has(lex::kKeepsLineEnd);
      if (last.kind == Kind::kPunctuator) countBracket(t_.text(last));
      directive = directive || last.has(lex::kDirectiveStart);
      open = (open || last.has(lex::kDirectiveStart)) && !last.has(lex::kEndsDirective);
    }
    // Where it does, the group may close on that line ("(" and a literal
    // that only some readings read, then ")", a line end and "#e"): what
    // follows it there is the directive's.
    if (open) directiveLine_ = true;
    const std::string_view kept = t_.lexer_.text(first.begin, last.end);
    // A directive line that some reading reads in it ("export import x"
    // first on a line, in C++; "??=" where trigraphs are replaced) keeps the
    // line end before it.
    directive = directive || beginsDirective(kept);
    if (directive && lineRun_ != std::string::npos && first.has(lex::kFirstOnLine)) {
      out_.lineEndAt(lineRun_);
      directiveLine_ = true;
    }
    out_.source(first.begin, last.end);
    at_ = last.end;
    // A directive line that begins right after it, where some reading
    // takes the stretch for a continuation ("??/" and a line end, with
    // trigraphs replaced): in that reading the directive's line begins
    // where the stretch does, so the line end before the stretch stays too.
    if (!directive && lineRun_ != std::string::npos && first.has(lex::kFirstOnLine) && last.kind != Kind::kEnd &&
        t_.peek().has(lex::kDirectiveStart))
      out_.lineEndAt(lineRun_);
    if (last.has(lex::kCutByLineEnd) || toLineEnd) keepLineEnd_ = true;
    // Some reading may begin a line inside it where another continues one
    // ("\ " and a line end, then "module"): joined to the next line, what
    // stands first on that line could open a C++ module line.
    if (kept.find('\n') != std::string_view::npos) lineEndStays_ = true;
    if (last.has(lex::kCutByEnd)) {
      t_.facts_.openAtEnd = true;
      ended_ = true;
    }
    t_.afterOperator = endsInOperator(kept.back());
    lineRun_ = std::string::npos;
  }

  // The lines that "#if 0" turns off, from its line end to the name of the
  // directive that ends them, go out as they stand, as outside brackets:
  // nothing in them counts, a bracket no more than an "=" to be spaced.
  void addSkipped(const lex::Token first) {
    lex::Token last = first;
    while (t_.peek().has(lex::kSkipped) && t_.peek().kind != Kind::kEnd) last = t_.takePeeked();
    // A stretch that runs to the end of input ends at the end itself, with
    // what stands before it ("\" and a tab, then the last line end).
    if (t_.endIsAStretch()) last = t_.takePeeked();
    out_.source(first.begin, last.end);
    at_ = last.end;
    lineRun_ = std::string::npos;
    // Even there a literal or comment that the end of input cuts off would
    // take in a comment written after it.
    if (last.has(lex::kCutByEnd)) {
      t_.facts_.openAtEnd = true;
      ended_ = true;
    }
    // The name that ends them follows, on the directive line they end.
    directiveLine_ = true;
  }

  // R"" (x): no raw string, but one if a blank went; or a "<" where a file
  // name may stand but its ">" does not, which a comment or line end moved
  // away could bring: the rest of the line stays as it stands.
  void addRestOfLine(const lex::Token first) {
    const lex::Token last = t_.takeToLineEnd(first);
    out_.source(first.begin, last.end);
    at_ = last.end;
    keepLineEnd_ = true;
    lineRun_ = std::string::npos;
    // A stretch in it that the end of input cuts off: nothing may follow.
    if (last.has(lex::kCutByEnd)) {
      t_.facts_.openAtEnd = true;
      ended_ = true;
    }
  }

  // Comments, literals and file names, copied as they are; nothing inside
  // is looked at, and the "=" rule keeps its state. False for any other.
  bool addKept(const lex::Token& k) {
    const std::string_view spelled = t_.text(k);
    if (k.has(lex::kKeepsLineEnd)) lineEndStays_ = true;
    const bool comment = k.kind == Kind::kBlockComment || k.kind == Kind::kLineComment;
    const bool literal = k.kind == Kind::kCharLiteral || k.kind == Kind::kStringLiteral || k.kind == Kind::kHeaderName;
    if (!comment && !literal) return false;
    out_.source(k.begin, k.end);
    if (k.kind == Kind::kLineComment || k.has(lex::kCutByLineEnd)) keepLineEnd_ = true;
    // A block comment that the end of input cuts off is closed, as outside
    // brackets: a comment written after it could close it otherwise, and
    // what follows that would be code ("//*/>"). Not where a splice stands
    // in its "/*", as outside brackets: some readings may read no comment.
    if (k.kind == Kind::kBlockComment && k.has(lex::kCutByEnd) && spelled.starts_with("/*")) {
      out_.bytes("*/");
    } else if (k.has(lex::kCutByEnd)) {
      t_.facts_.openAtEnd = true;
    }
    if (literal) lineRun_ = std::string::npos;
    if (k.kind == Kind::kHeaderName && spelled[0] == '<') t_.afterOperator = false;
    return true;
  }

  [[gnu::always_inline]] void addCode(const lex::Token& k) {
    const std::string_view spelled = t_.text(k);
    // A "#" first on its line opens a directive line: the line end before
    // it stays one.
    if (k.has(lex::kDirectiveStart) && lineRun_ != std::string::npos) {
      out_.lineEndAt(lineRun_);
      directiveLine_ = true;
    }
    // C++ reads "export import" or "export module" first on a line as a
    // directive too: the line end before the "export" may have to stay.
    if (!(k.has(lex::kFirstOnLine) && spelled == "export")) lineRun_ = std::string::npos;
    addPlain(k);
    // A C++ module word first on its line opens a directive when what it
    // asks for follows on that line: its line is not joined to the next.
    if (k.kind == Kind::kIdentifier && k.has(lex::kFirstOnLine) &&
        (spelled == "import" || spelled == "module" || spelled == "export" || spelled == "__import"))
      lineEndStays_ = true;
  }

  // What is left of addCode for a token that opens no directive and stands
  // first on no line: the brackets, the "=" rule and the source run.
  [[gnu::always_inline]] void addPlain(const lex::Token& k) {
    const std::string_view spelled = t_.text(k);
    if (k.kind == Kind::kPunctuator) {
      countBracket(spelled);
      if (spelled == "=" && t_.options_.spaceAssign && !t_.afterOperator) {
        out_.bytes(" = ");
        t_.afterOperator = true;
        return;
      }
    }
    out_.source(k.begin, k.end);
    // Only the "=" rule asks, and only under spaceAssign.
    if (t_.options_.spaceAssign) t_.afterOperator = endsInOperator(spelled.back());
  }

  // After the opener or a plain token, the plain tokens that follow it,
  // touching it or after the one blank that the source has there: the text
  // goes on as the source stands, and only their brackets count. Where no
  // line end is owed and no digraph counts, nothing else needs keeping
  // meanwhile but what the last of them leaves for the "=" rule, so the run
  // grows in locals, token after token; an "=" that the rule may space ends
  // it (the loop is made once with the rule on, once with it off).
  void addPlainRun() {
    if (keepLineEnd_ || digraphs_) return;
    if (t_.options_.spaceAssign) {
      addPlainRun<true>();
    } else {
      addPlainRun<false>();
    }
  }
  template <bool spaceAssign>
  void addPlainRun() {
    const std::uint64_t from = out_.sourceEnd();
    std::uint64_t to = from;
    long long depth = depth_;
    while (depth > 0) {
      const lex::Token& t = t_.peek();
      if ((t.facts & kNotPlain) != 0 || !isPlainCode(t.kind)) break;
      if (t.begin != to && (t.begin != to + 1 || t_.lexer_.text(to, t.begin)[0] != ' ')) break;
      const std::string_view spelled = t_.text(t);
      if (spelled.size() == 1) {
        const auto c = static_cast<unsigned char>(spelled[0]);
        if constexpr (spaceAssign) {
          if (c == '=') break;
        }
        depth += kBracketSteps[c];
      }
      to = t_.takePeeked().end;
    }
    depth_ = depth;
    if (to == from) return;
    out_.source(from, to);
    at_ = to;
    if constexpr (spaceAssign) t_.afterOperator = endsInOperator(t_.lexer_.text(to - 1, to)[0]);
  }

  // The facts that ask more of a token than addCode does.
  static constexpr std::uint16_t kNotPlain = lex::kSpliceBefore | lex::kStretch | lex::kRawLookalike |
                                             lex::kKeepsLineEnd | lex::kDirectiveStart | lex::kFirstOnLine |
                                             lex::kSkipped;
  static bool isPlainCode(Kind kind) {
    // One test of a bit for the three kinds.
    constexpr unsigned kPlainKinds = 1u << static_cast<unsigned>(Kind::kIdentifier) |
                                     1u << static_cast<unsigned>(Kind::kNumber) |
                                     1u << static_cast<unsigned>(Kind::kPunctuator);
    return ((kPlainKinds >> static_cast<unsigned>(kind)) & 1u) != 0;
  }

  LayoutTokens& t_;
  GroupText out_;
  const bool digraphs_;  // opened by "<:": its ":>" closes it, and the digraphs count
  long long depth_ = 1;  // both kinds of bracket count alike, so "(a[1)" is a whole group
  bool directiveLine_;   // the current line is a directive line
  bool keepLineEnd_ = false;   // the next run of white space is a line end
  bool lineEndStays_ = false;  // the next run that holds a line end is one
  bool run_ = false;           // white space waiting to be written
  bool runHoldsLineEnd_ = false;
  bool ended_ = false;         // the end of input came in a stretch
  std::size_t lineRun_ = std::string::npos;  // the run that held the last line end, while only comments follow
  std::uint64_t at_;           // where the last token taken ends
};

TokenKind LayoutTokens::takeGroup(const lex::Token& opener) {
  const bool inDirective = opener.has(lex::kInDirective);
  // The window keeps the group's bytes until its text is taken.
  lexer_.keepFrom(opener.begin);
  Group group(*this, opener);
  // A group that closes on a directive line that began inside it leaves the
  // rest of that line to the directive.
  facts_.directiveGoesOn = group.read() && !inDirective;
  facts_.openLiteral = facts_.openLiteral || group.endsBeforeLineEnd();
  setView(group.text());
  lexer_.keepFrom(lex::Lexer::kNoKeep);
  return TK_GROUP;
}

TokenKind LayoutTokens::takeStretch(lex::Token first) {
  // Where readings part, the tokens up to where they meet again are written
  // as they stand.
  lex::Token last = first;
  lexer_.keepFrom(first.begin);
  // A directive line that opens in it goes on after it ("#??(" then "}").
  bool opensDirective = first.has(lex::kDirectiveStart);
  while (!last.has(lex::kStretchEnd) && last.kind != Kind::kEnd) {
    last = takeLexed();
    if (last.has(lex::kDirectiveStart)) opensDirective = true;
    if (last.has(lex::kEndsDirective)) opensDirective = false;
  }
  // Where a reading read no raw string only because of a blank, or a "<"
  // without its ">" where a file name may stand, the rest of the line stays
  // too (a ">" brought onto it would make a file name).
  const bool restOfLine = first.has(lex::kRawLookalike) || last.has(lex::kKeepsLineEnd);
  if (restOfLine) last = takeToLineEnd(last);
  const std::string_view kept = lexer_.text(first.begin, last.end);
  lexer_.keepFrom(lex::Lexer::kNoKeep);
  state_.tokenStore.assign(kept);
  setStored();
  atLineStart = false;
  facts_.openLiteral = last.has(lex::kCutByLineEnd) || last.has(lex::kCutByEnd) || restOfLine;
  facts_.openAtEnd = last.has(lex::kCutByEnd) || (facts_.openLiteral && backslashEndsInput());
  facts_.number = last.kind == Kind::kNumber;
  facts_.directiveStart = opensDirective;
  const bool wordLike = isWordToken(first) || first.kind == Kind::kCharLiteral || first.kind == Kind::kStringLiteral;
  facts_.noLineStart = !first.has(lex::kDirectiveStart) && !first.has(lex::kFirstOnLine) && mayOpenALine(kept);
  // After blanks, a comment (which moves away) or a line end, one blank stays
  // before a stretch that begins with a backslash: in some reading what
  // follows the continuation would join what stands before it ("/ /**/??/").
  facts_.keepSpace = facts_.spaceBefore && (kept.starts_with('\\') || kept.starts_with("?\?/"));
  afterOperator = !wordLike;
  return wordLike ? TK_WORD : TK_OTHER;
}

TokenKind LayoutTokens::takeSkippedGroup(const lex::Token& lineEnd) {
  // The lines of a group that "#if 0" turns off go out as they stand, from
  // the line end of that directive to the name of the one that ends the
  // group; the directive line goes on after it.
  const std::uint64_t begin = lineEnd.begin;
  std::uint64_t end = lineEnd.end;
  lexer_.keepFrom(begin);
  while (peek().has(lex::kSkipped) && peek().kind != Kind::kEnd) end = takeLexed().end;
  // Where a stretch runs to the end of input (C reads a raw string there,
  // which the end cuts off), what stands before the end is the stretch's.
  // It is taken here: taken again as a stretch of its own, it would go out
  // twice.
  if (endIsAStretch()) end = std::max(end, takePeeked().end);
  state_.tokenStore.assign(lexer_.text(begin, end));
  lexer_.keepFrom(lex::Lexer::kNoKeep);
  setStored();
  facts_.verbatim = true;
  gapAt_ = end;
  lineClean_ = false;
  atLineStart = false;
  afterOperator = false;
  return TK_OTHER;
}

TokenKind LayoutTokens::takeDirectiveText() {
  // The text of #error, #warning or #pragma message is a message, no code:
  // copied as it stands up to the line end, from right after the name.
  const std::uint64_t begin = gapAt_;
  std::uint64_t end = begin;
  lex::Token last;
  lexer_.keepFrom(begin);
  // A stretch that begins in it goes with it to its end, which may lie on a
  // later line ("//??/" and a line end, where trigraphs are replaced).
  auto inStretch = [&] { return last.has(lex::kStretch) && !last.has(lex::kStretchEnd) && last.kind != Kind::kEnd; };
  while (peek().has(lex::kDirectiveText) || inStretch()) {
    last = takeLexed();
    end = last.end;
  }
  // The blanks before the line end belong to it too; not where a
  // continuation stands among them, which goes out with the line end.
  const lex::Token& after = peek();
  if ((after.kind == Kind::kLineEnd || after.kind == Kind::kEnd) && !after.has(lex::kSpliceBefore))
    end = std::max(end, after.begin);
  const std::string_view message = lexer_.text(begin, end);
  lexer_.keepFrom(lex::Lexer::kNoKeep);
  gapAt_ = prevEnd_;
  if (message.find_first_not_of(" \t\v\f") == std::string_view::npos) {
    if (!message.empty()) gap_ = true;
    return TK_NONE;
  }
  state_.tokenStore.assign(message);
  setStored();
  facts_.spaceBefore = false;
  facts_.openAtEnd = last.has(lex::kCutByEnd);
  // A "//" comment that ends it runs to the line end: a comment written
  // after it there would be part of it.
  facts_.openLiteral = last.has(lex::kCutByLineEnd) || facts_.openAtEnd || last.kind == Kind::kLineComment;
  atLineStart = false;
  afterOperator = false;
  return TK_OTHER;
}

}  // namespace kivra

namespace kivra {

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
