// A reader of preprocessing tokens for unpreprocessed C and C++ text, used to
// check that formatting keeps what a compiler reads. It shares nothing with
// the formatter's scanner on purpose: a misreading in one cannot then hide
// the same misreading in the other.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kivra::fuzz {

/// The two readings a formatted file must keep. kC reads as gcc reads C23
/// (gnu23): digit separators, u8 character literals and "::", raw strings as
/// an extension, but no user-defined literals, no ".*", "->*" or "<=>", and
/// "<::" always as "<:" ":". kCxx reads as C++20. C17 would read a "'" after
/// a digit as the start of a character literal, which only makes sense in
/// code that no C17 compiler accepts, so that reading is left out. Neither
/// reading replaces trigraphs: the gnu modes, C23 and C++17 do not.
enum class Dialect : std::uint8_t { kC, kCxx };

enum class PpKind : std::uint8_t {
  kIdentifier,
  kNumber,
  kLiteral,          // character, string or raw string, prefix and suffix included
  kUnterminated,     // a literal cut off by its line end (or a raw string by the end of input)
  kHeaderName,       // <...> or "..." read as a file name, without escapes
  kPunctuator,
  kOther,            // any other single byte: a stray backslash, "@", NUL, ...
  kDirectiveStart,   // the "#" or "%:" that opens a directive line
  kDirectiveEnd,     // the line end (or the end of input) that closes it
  kFunctionMacroName,  // the name after "#define" with "(" right after it
  kObjectMacroName,    // ... with white space, a comment or the line end after it
  kGluedMacroName,     // ... with another token right after it (C99 wants a blank)
};

struct PpToken {
  PpKind kind = PpKind::kOther;
  std::string text;  // as written, with splices removed (raw strings keep theirs)
  bool operator==(const PpToken&) const = default;
};

/// The preprocessing tokens of source bytes read as a DOS text file: nothing
/// after the first Ctrl-Z, every CR dropped; then backslash-newlines are
/// removed, comments count as white space, and line ends count only where
/// they close a directive line. The lines of a group that is skipped (#if 0)
/// are read like any other: a compiler reads them too, for the comments,
/// literals and directives that decide where the group ends (gcc even forms
/// header names there), so their tokens count, while their spacing and line
/// breaks are as free as elsewhere although the formatter copies those lines
/// as they are.
std::vector<PpToken> readPpTokens(std::string_view source, Dialect dialect);

/// One token as a failure message or a test shows it: its text, with
/// directive lines shown as "[[#" ... "]]", the name after "#define" marked
/// ":fn", ":obj" or ":glued", header names ":header", literals cut off by
/// their line end ":cut", and bytes outside 0x20..0x7E as "\xNN".
std::string describePpToken(const PpToken& token);

/// tokens[from, to) described and joined by single spaces.
std::string describePpTokens(const std::vector<PpToken>& tokens, std::size_t from, std::size_t to);

}  // namespace kivra::fuzz
