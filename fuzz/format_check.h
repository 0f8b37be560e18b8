// What every run of the formatter must keep, whatever bytes it is given. The
// fuzz targets call these on each input; the normal test build replays the
// committed corpus through the same functions, so a finding stays fixed.
#pragma once

#include <string>
#include <string_view>

#include "formatter/token.h"

namespace kivra::fuzz {

/// Bytes at the front of a fuzz input that choose the options:
///   [0] bits 0-1 braceStyle 0..3, bit 2 spaceAssign, bit 3 joinStatements,
///       bits 4-7 modulo 9 indentSpaces 0..8;
///   [1] modulo 161 commentColumn 0..160;
///   [2] modulo 160, plus 1, commentMargin 1..160 (any pair is reachable from
///       the command line: "-f0:50" then "-f100" leaves 100 and 50);
///   [3] modulo 8, plus 1, tabWidth 1..8.
/// A shorter input gives 0 for the missing bytes.
inline constexpr std::size_t kOptionBytes = 4;

/// Takes the options from the first kOptionBytes of data and removes them.
FormatterOptions takeOptions(std::string_view& data);

/// The inverse of takeOptions, for writing seeds and tests.
std::string optionBytes(const FormatterOptions& options);

/// Compares a source with its formatted output and says what is wrong, or
/// returns an empty string. Up to the first Ctrl-Z, the bytes that are not
/// white space (space, TAB, LF, VT, FF, CR) and not "/" must occur in the
/// output exactly as often, byte value by byte value; "/" is left out because
/// a wrapped "//" comment gains "//" on each continuation line. The one byte
/// the formatter may add is the "*" of the "*/" that closes a block comment
/// cut off by the end of input. Where the source holds no "/", no comment can
/// move, so those bytes must also stand in the same order.
std::string compareKeptBytes(std::string_view source, std::string_view output);

/// Compares the preprocessing tokens of a source and of its formatted output
/// (fuzz/pp_tokens.h) under every reading a compiler makes: C and C++, with
/// and without blank splices, trigraphs and digit separators, and C++ also
/// with module directives (every combination but modules without digit
/// separators, which no compiler reads); it says where they first differ in
/// the first reading that tells them apart, or returns an empty string.
/// Tokens, the start and end of each directive line (module lines among
/// them) and the kind of each macro name must stay as they were; spacing,
/// comments and line breaks outside directive lines are free.
/// The formatter's two changes of text need no exception: the "*/" that closes
/// a block comment cut off by the end of input, and the "//" that opens each
/// continuation line of a wrapped comment, only add to comments. Two
/// exceptions are made: a blank may follow an object-like macro's name where
/// the source had none ("-e" spaces the "=" of "#define r=1"); the macro stays
/// what it was. And where a literal is followed directly by a raw string
/// ('x'R"(...)"), C reads a raw string (a GNU extension) and C++ a literal
/// with the suffix R, which names no literal operator (suffixes without "_"
/// are the implementation's, and R is none), so that no C++ compiler accepts
/// it; the formatter keeps the C reading, and the C++ reading is compared up
/// to that literal only.
std::string compareTokens(std::string_view source, std::string_view output);

/// Runs every check on one fuzz input (options, then source) and says what
/// failed, or returns an empty string:
///   - the kept bytes, as compareKeptBytes says;
///   - the preprocessing tokens, as compareTokens says;
///   - formatting the same source again in the same process gives the same
///     bytes, and so does every other text-stream path this machine can run
///     (platform/line_ends.h), and reading it one byte per refill of the
///     input buffer;
///   - the heap taken while formatting stays within a constant and small
///     factors of what must be held at once (see format_check.cc).
std::string checkFormatting(std::string_view data);

}  // namespace kivra::fuzz
