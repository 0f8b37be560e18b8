// A reader of preprocessing tokens for unpreprocessed C and C++ text, used to
// check that formatting keeps what a compiler reads. It shares nothing with
// the formatter's scanner on purpose: a misreading in one cannot then hide
// the same misreading in the other.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kivra::fuzz {

/// The language: C reads as gcc reads C23 (gnu23): u8 character literals and
/// "::", raw strings as an extension, but no user-defined literals, no ".*",
/// "->*" or "<=>", and "<::" always as "<:" ":". C++ reads as C++20.
enum class Dialect : std::uint8_t { kC, kCxx };

/// One way a compiler reads the same bytes: the dialect and each choice on
/// which compilers and modes part. What each choice changes stands beside it;
/// the defaults are how gcc and clang read C23 and C++20.
struct Reading {
  Dialect dialect = Dialect::kC;
  // A backslash, then blanks (space, TAB, VT, FF), then a line end: a
  // continuation, as gcc and clang read it; otherwise a stray backslash
  // before a line end, as the language has it.
  bool blankSplices = true;
  // The nine trigraphs replaced before anything else, as the ISO modes of
  // C99 to C17 and C++98 to C++14 do: "??/" and a line end is a continuation,
  // "??/" before a quote escapes it, "??'" is "^". A raw string undoes them.
  bool trigraphs = false;
  // A "'" after a digit goes on with the number, as in C23 and C++14; in C17
  // and C++11 "1'a'" is the number 1 and the literal 'a'.
  bool digitSeparators = true;
  // C++20 modules as gcc -fmodules-ts reads them: "module", "import" or
  // "export" first on a logical line opens a directive line (see
  // readPpTokens). Only in C++.
  bool moduleDirectives = false;
  bool operator==(const Reading&) const = default;
};

/// The choices of a Reading that a text gave occasion to. A choice that a text
/// gives no occasion to can be flipped without changing any of its tokens:
/// then no trigraph is there, no backslash and blanks before a line end, no
/// "'" that a number could take, no word that could open a module line.
struct ReadingChoices {
  bool blankSplices = false;
  bool trigraphs = false;
  bool digitSeparators = false;
  bool moduleDirectives = false;
};

/// How a failure message names a reading: "C" or "C++" and, in parentheses,
/// each choice that departs from the defaults.
std::string describeReading(const Reading& reading);

enum class PpKind : std::uint8_t {
  kIdentifier,
  kNumber,
  kLiteral,          // character, string or raw string, prefix and suffix included
  kUnterminated,     // a literal cut off by its line end (or a raw string by the end of input)
  kHeaderName,       // <...> or "..." read as a file name, without escapes (in C++ with a suffix)
  kPunctuator,
  kOther,            // any other single byte: a stray backslash, "@", NUL, ...
  kDirectiveStart,   // the "#" or "%:" that opens a directive line; empty before a module line
  kDirectiveEnd,     // the line end (or the end of input) that closes it
  kFunctionMacroName,  // the name after "#define" with "(" right after it
  kObjectMacroName,    // ... with white space, a comment or the line end after it
  kGluedMacroName,     // ... with another token right after it (C99 wants a blank)
};

/// A token's text is a view into the PpSource it was read from, valid while
/// that lives.
struct PpToken {
  PpKind kind = PpKind::kOther;
  std::string_view text;  // as written, with splices removed (raw strings keep theirs)
  bool operator==(const PpToken&) const = default;
};

/// A source to be read under several readings: read as a DOS text file once
/// (nothing after the first Ctrl-Z, every CR dropped), and translated once
/// for each choice of trigraphs and blank splices that some reading asks for.
/// It holds the texts of the tokens read from it.
class PpSource {
 public:
  explicit PpSource(std::string_view source);
  ~PpSource();
  PpSource(const PpSource&) = delete;
  PpSource& operator=(const PpSource&) = delete;

  /// The text after translation phases one and two, and where it moves
  /// against the DOS text (for raw strings, which undo the two phases).
  struct Translated {
    // From text[from] on, up to the next shift, each character stands
    // removed bytes further on in the DOS text.
    struct Shift {
      std::size_t from;
      std::size_t removed;
    };
    std::string text;
    std::vector<Shift> shifts;
    ReadingChoices met;  // of trigraphs and blank splices only
  };

 private:
  friend std::vector<PpToken> readPpTokens(PpSource& source, const Reading& reading, ReadingChoices* choices);
  const Translated& translated(bool trigraphs, bool blankSplices);

  std::string dos_;
  std::array<std::unique_ptr<Translated>, 4> translated_;  // by trigraphs and blank splices
  std::deque<std::string> owned_;                          // texts that stand in neither text as read
  std::size_t mostTokens_ = 0;                             // read under any reading so far
};

/// The preprocessing tokens of a source: trigraphs are replaced and
/// continuations removed as the reading says, comments count as white space,
/// and line ends count only where they close a directive line. The lines of a
/// group that is skipped (#if 0) are read like any other: a compiler reads
/// them too, for the comments, literals and directives that decide where the
/// group ends (gcc even forms header names there), so their tokens count,
/// while their spacing and line breaks are as free as elsewhere although the
/// formatter copies those lines as they are.
///
/// Under moduleDirectives, a line whose first token is "module", or "export"
/// and then "module", opens a directive when the next token on its logical
/// line is a name, ":" or ";"; with "import" (or gcc's "__import") in place of
/// "module", when it is a name, ":", "<" or a header name, which is read there
/// as after "#include". Such a line is shown opening with an empty directive
/// start. Where choices is given, it learns what the source gave occasion to.
std::vector<PpToken> readPpTokens(PpSource& source, const Reading& reading, ReadingChoices* choices = nullptr);

/// One token as a failure message or a test shows it: its text, with
/// directive lines shown as "[[#" ... "]]", the name after "#define" marked
/// ":fn", ":obj" or ":glued", header names ":header", literals cut off by
/// their line end ":cut", and bytes outside 0x20..0x7E as "\xNN".
std::string describePpToken(const PpToken& token);

/// tokens[from, to) described and joined by single spaces.
std::string describePpTokens(const std::vector<PpToken>& tokens, std::size_t from, std::size_t to);

}  // namespace kivra::fuzz
