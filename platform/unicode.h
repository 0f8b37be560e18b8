// UTF-8 and UTF-16, for names. The programs hold every name as bytes: on
// POSIX as the system gave them, on Windows as UTF-8 made from the system's
// UTF-16 names (and turned back into UTF-16 for each call), so that the code
// they share never depends on a code page.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

/// The number of bytes of the UTF-8 sequence that starts at text[at], or 0
/// when none starts there: a continuation byte, a byte that never occurs in
/// UTF-8, a sequence cut short, an overlong form, a surrogate (U+D800 to
/// U+DFFF) or a code point above U+10FFFF.
std::size_t utf8SequenceLength(std::string_view text, std::size_t at);

/// Whether text is UTF-8 throughout (the empty text is).
bool isValidUtf8(std::string_view text);

/// UTF-16 as UTF-8. A surrogate that is not one half of a pair (Windows
/// allows them in names) becomes the three bytes its code unit would have if
/// it were a code point, so that utf16FromUtf8 gives back the very same code
/// units and the file is found again.
std::string utf8FromUtf16(std::u16string_view text);

/// UTF-8 as UTF-16: the reverse of utf8FromUtf16 (its three-byte forms of
/// lone surrogates included); nullopt when text holds anything else that is
/// not UTF-8, which then names no file.
std::optional<std::u16string> utf16FromUtf8(std::string_view text);

/// The same for showing a text: every byte that utf16FromUtf8 refuses shows
/// as U+FFFD, the replacement character.
std::u16string utf16ForDisplay(std::string_view text);

}  // namespace platform
