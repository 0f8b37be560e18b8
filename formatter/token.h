// What the scanner and the layout engine share: token kinds, the comments
// waiting for the next line break, the facts about a token and the options.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>


namespace kivra {

/// Kinds that stand for one delimiter carry that character's code.
enum TokenKind : std::int16_t {
  TK_NONE = 0,  // no token: nothing handed back
  TK_WORD = 1,
  TK_KEYWORD = 2,
  TK_GROUP = 3,
  TK_OTHER = 4,
  TK_NEWLINE = '\n',
  TK_COMMA = ',',
  TK_END = ';',
  TK_OPEN = '{',
  TK_CLOSE = '}',
  TK_EOF = -1,
};

const char* tokenKindName(TokenKind kind);

inline std::ostream& operator<<(std::ostream& os, TokenKind kind) { return os << tokenKindName(kind); }

enum CommentKind : std::int16_t {
  COMMENT_NONE = 0,
  COMMENT_OWN_LINE = 1,
  COMMENT_TRAILING = 2,
  COMMENT_BLOCK = 3,
};

/// One comment with its delimiters, waiting to be written at the next break.
struct PendingComment {
  CommentKind commentKind = COMMENT_NONE;
  std::string commentText;
  bool operator==(const PendingComment&) const = default;
};

/// The comments scanned since the last line break, in source order. Every one
/// of them is written at that break: a comment is the user's text, so a later
/// comment never replaces an earlier one.
class PendingComments {
 public:
  bool empty() const { return count_ == 0; }
  std::size_t size() const { return count_; }
  const PendingComment& operator[](std::size_t i) const { return items_[i]; }
  /// Starts a new comment of the given kind and returns its text to fill.
  std::string& add(CommentKind kind) {
    if (count_ == items_.size()) items_.emplace_back();
    PendingComment& item = items_[count_++];
    item.commentKind = kind;
    item.commentText.clear();
    return item.commentText;
  }
  /// Empties the list. The first text keeps its storage for the next comment;
  /// the rarer further ones give theirs back, so what stays allocated is
  /// bounded by the longest comment, not by how many came together once.
  void clear() {
    std::size_t bytes = 0;
    for (std::size_t i = 0; i < count_; ++i) {
      bytes += items_[i].commentText.size();
      longest_ = std::max(longest_, items_[i].commentText.size());
    }
    mostBytes_ = std::max(mostBytes_, bytes);
    most_ = std::max(most_, count_);
    if (items_.size() > 1) items_.resize(1);
    count_ = 0;
  }
  /// The most that waited at once before a clear, for the fuzz check's bound
  /// on memory: the longest comment, the most bytes and the most comments.
  std::size_t longestSoFar() const { return longest_; }
  std::size_t mostBytesSoFar() const { return mostBytes_; }
  std::size_t mostSoFar() const { return most_; }

 private:
  std::vector<PendingComment> items_;
  std::size_t count_ = 0;
  std::size_t longest_ = 0;
  std::size_t mostBytes_ = 0;
  std::size_t most_ = 0;
};

/// Where a token stood in the source: the engine needs these to keep apart
/// what C would read as one token and to keep directives whole. The scanner
/// gathers them while it reads the token and hands them over with it.
struct TokenFacts {
  bool spaceBefore = false;      // white space or a comment came right before it
  bool firstOnLine = false;      // only white space and comments before it on its logical line
  bool fromLineComment = false;  // a TK_NEWLINE that ends a "//" comment
  bool directiveStart = false;   // a "#" (or "%:") that opens a directive line
  bool openLiteral = false;      // a literal that its line end cut short: nothing may follow on its line
  // The end of input came inside the token's literal, raw string, header
  // name or comment: whatever followed it would become part of that.
  bool openAtEnd = false;
  bool directiveGoesOn = false;  // a group that closed on a directive line: the rest of the line is the directive's
  bool number = false;           // a word whose last C token is a number (1, 0x1p, 12_m, a.5)
  bool headerName = false;       // a <...> file name
  // The lines of a group that "#if 0" turns off, from the line end of that
  // directive to the name of the one that ends the group, to be written as
  // they stand; the directive line goes on after it.
  bool verbatim = false;
  // It did not begin its line and must not begin one: a "#" or "%:" that
  // opens no directive (or "??=", read as one), or in C++ "import",
  // "module" or "export" where they would open one; or a backslash at a
  // line end after which such a "#" may follow.
  bool noLineStart = false;
  // A stretch kept as it stands that begins with a backslash, after blanks:
  // one blank stays before it, which some reading may need apart from it.
  bool keepSpace = false;
  bool defineName = false;  // the name of a #define directive, read without its continuations
};

/// What the scanner leaves for the engine. A token that the engine hands back
/// (LayoutTokens::handBack) keeps all of it: nothing changes then.
struct TokenState {
  // The token's text: most tokens are read whole from the input's buffer and
  // point into it (valid until the scanner reads on); the others are built
  // in tokenStore.
  std::string_view tokenText;
  std::string tokenStore;
  PendingComments pendingComments;
  TokenFacts facts;
  // The bytes of input the lexer holds at once: the token it is reading, the
  // white space before it and a few bytes after it.
  std::size_t lexerWindow = 0;
  // The longest token text so far, for the fuzz check's bound on memory,
  // which samples the state only when input is read.
  std::size_t longestText = 0;
};

/// Set once from the command line before any file is opened.
struct FormatterOptions {
  std::int16_t braceStyle = 1;
  std::int16_t indentSpaces = 0;
  std::int16_t commentColumn = 45;
  std::int16_t commentMargin = 80;
  std::int16_t tabWidth = 8;
  std::int16_t joinStatements = 0;
  std::int16_t spaceAssign = 0;

  bool operator==(const FormatterOptions&) const = default;
};

}  // namespace kivra
