// The command line of the formatter: options, the input name, the output name.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "formatter/token.h"

namespace kivra {

struct CommandLine {
  FormatterOptions options;
  std::optional<std::string> inputName;  // none: every argument began with "-"
};

/// Reads the arguments after the program name: options up to the first
/// argument that does not begin with "-", which names the input; the rest is
/// ignored. Never fails: a malformed option takes its fallback silently.
CommandLine parseCommandLine(const std::vector<std::string_view>& args);

/// Applies one argument that begins with "-".
void applyOption(std::string_view arg, FormatterOptions& options);

/// The input name with the character before the first "." (looked for from
/// the second character on; the last character without one) replaced by "~".
/// In a name that is UTF-8 throughout a character is one UTF-8 sequence, so
/// "привет.cpp" gives "приве~.cpp"; in any other name it is one byte.
std::string makeOutputName(std::string_view inputName);

}  // namespace kivra
