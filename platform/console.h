// The programs' only way to the console. Their texts are code page 866 bytes,
// and that is what a pipe or a file receives, unchanged. A terminal gets them
// in its own encoding, so that a person can read them: the character set of
// its locale on POSIX systems (console_posix.h), UTF-16 through the console's
// own call on Windows.
// A name from the command line is already in the user's encoding (on
// Windows UTF-8, made from the UTF-16 command line) and is never converted as
// if it were the program's own text.
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

namespace platform {

/// Where console text goes, written in the form its reader needs.
class ConsoleSink {
 public:
  virtual ~ConsoleSink() = default;
  /// Writes the program's own text (code page 866 bytes; "\n" ends a line).
  virtual void writeText(std::string_view cp866) = 0;
  /// Writes a name as the command line gave it, in the user's own encoding.
  virtual void writeName(std::string_view name) = 0;
  /// Hands what was written to the reader.
  virtual void flush() = 0;
};

/// Turns the program's own texts into the character set of their reader.
class TextEncoder {
 public:
  virtual ~TextEncoder() = default;
  /// Appends cp866 (code page 866 bytes) to out in the reader's character
  /// set. It cannot fail: a character the set lacks becomes something it has.
  virtual void append(std::string_view cp866, std::string& out) = 0;
};

/// UTF-8, through the code page's own table, so it needs nothing of the
/// system and every character has its form.
class Utf8Encoder final : public TextEncoder {
 public:
  void append(std::string_view cp866, std::string& out) override;
};

/// Console text as bytes on a C stream. Names go out as they are.
class StreamSink final : public ConsoleSink {
 public:
  /// encoder: how the program's own texts are written; nullptr writes their
  /// code page 866 bytes as they are (pipes, files, a code page 866 terminal).
  /// crlfLineEnds: each "\n" leaves as CR LF (redirected output on Windows).
  StreamSink(std::FILE* stream, std::unique_ptr<TextEncoder> encoder, bool crlfLineEnds);
  void writeText(std::string_view cp866) override;
  void writeName(std::string_view name) override;
  void flush() override;

 private:
  void writeBytes(std::string_view bytes);

  std::FILE* stream_;
  std::unique_ptr<TextEncoder> encoder_;
  bool crlfLineEnds_;
};

/// Standard output as this system finds it: a terminal (in its encoding), or
/// a pipe or a file (code page 866 bytes). Each system's console file
/// (console_posix.cc, console_windows.cc) decides.
std::unique_ptr<ConsoleSink> standardOutputSink();

class Console {
 public:
  /// Writes to standard output (see standardOutputSink).
  Console();
  /// Writes to sink; for tests.
  explicit Console(std::unique_ptr<ConsoleSink> sink);

  /// The text and one line end (the standard line output).
  void putLine(std::string_view text);
  /// The text as it is, with no line end.
  void put(std::string_view text);
  /// A text with one "%s" replaced by name, written with no line end.
  void putFormatted(std::string_view format, std::string_view name);
  /// Like putFormatted, followed by one line end.
  void putLineFormatted(std::string_view format, std::string_view name);

 private:
  void writeFormatted(std::string_view format, std::string_view name, bool lineEnd);

  std::unique_ptr<ConsoleSink> sink_;
};

}  // namespace platform
