// The programs' only way to the console: texts are code page 866 bytes and go
// out unchanged; a console line ends in the platform's own "\n".
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace platform {

class Console {
 public:
  /// Writes to stdout by default; tests may hand in another stream.
  explicit Console(std::FILE* stream = stdout) : stream_(stream) {}

  /// The text and one line end (the standard line output).
  void putLine(std::string_view text);
  /// The text as it is, with no line end.
  void put(std::string_view text);
  /// A text with one "%s" replaced by name, written with no line end.
  void putFormatted(std::string_view format, std::string_view name);
  /// Like putFormatted, followed by one line end.
  void putLineFormatted(std::string_view format, std::string_view name);

 private:
  std::FILE* stream_;
};

/// format with its first "%s" replaced by value (the rest stays as it is).
std::string substitute(std::string_view format, std::string_view value);

}  // namespace platform
