#include "fuzz/command_line_check.h"

#include <vector>

#include "formatter/command_line.h"
#include "platform/unicode.h"

namespace kivra::fuzz {

namespace {

// Both bounds are inclusive: with 1..8, the values 1 and 8 pass and 0 fails.
std::string checkRange(const char* name, int value, int low, int high) {
  if (value >= low && value <= high) return {};
  return std::string(name) + " is " + std::to_string(value) + ", outside " + std::to_string(low) + ".." +
         std::to_string(high);
}

// When several fields are out of range, the first in list order is reported.
std::string checkOptions(const FormatterOptions& o) {
  for (std::string failure : {checkRange("braceStyle", o.braceStyle, 0, 3),
                              checkRange("indentSpaces", o.indentSpaces, 0, 8),
                              checkRange("commentColumn", o.commentColumn, 0, 160),
                              checkRange("commentMargin", o.commentMargin, 1, 160),
                              checkRange("tabWidth", o.tabWidth, 1, 8),
                              checkRange("joinStatements", o.joinStatements, 0, 1),
                              checkRange("spaceAssign", o.spaceAssign, 0, 1)}) {
    if (!failure.empty()) return failure;
  }
  return {};
}

// The output name is the input name with one character put in place by
// "~": one byte, or in a UTF-8 name one whole UTF-8 sequence, and then the
// output is UTF-8 too.
std::string checkOutputName(std::string_view input) {
  std::string output = makeOutputName(input);
  if (input.empty()) return output.empty() ? std::string() : "an empty input name gives \"" + output + "\"";
  const bool utf8 = platform::isValidUtf8(input);
  if (output.size() > input.size()) return "the output name is longer than the input name";
  if (utf8 && !platform::isValidUtf8(output)) return "the output name of a UTF-8 name is not UTF-8";
  std::size_t at = 0;
  while (at < output.size() && output[at] == input[at]) ++at;
  if (at == output.size()) return {};  // the character was "~" already: nothing changed
  if (output[at] != '~') return "the output name has another byte than \"~\" at " + std::to_string(at);
  const std::size_t replaced = input.size() - output.size() + 1;
  const std::size_t expected = utf8 ? platform::utf8SequenceLength(input, at) : 1;
  if (replaced != expected) {
    return "the output name replaces " + std::to_string(replaced) + " bytes at " + std::to_string(at) + ", not " +
           std::to_string(expected);
  }
  if (output.substr(at + 1) != input.substr(at + replaced))
    return "the output name differs from the input name after the \"~\" at " + std::to_string(at);
  return {};
}

}  // namespace

std::string checkCommandLine(std::string_view data) {
  std::vector<std::string_view> args;
  while (!data.empty()) {
    std::size_t nul = data.find('\0');
    // Without a NUL, substr takes all that is left. "a\0b" gives "a" and "b"; "a\0" gives "a" and
    // an empty argument.
    args.push_back(data.substr(0, nul));
    if (nul == std::string_view::npos) break;
    data.remove_prefix(nul + 1);
    // A trailing NUL ends the last argument and starts an empty one.
    if (data.empty()) args.push_back({});
  }

  CommandLine commandLine = parseCommandLine(args);
  if (std::string failure = checkOptions(commandLine.options); !failure.empty()) return failure;

  // Each option alone, from the defaults, must also stay within the ranges.
  for (std::string_view arg : args) {
    if (!arg.empty() && arg[0] == '-') {
      // Fresh defaults for each argument keep a later option from hiding a bad value set by an
      // earlier one.
      FormatterOptions options;
      applyOption(arg, options);
      if (std::string failure = checkOptions(options); !failure.empty()) return "one option alone: " + failure;
    }
    if (std::string failure = checkOutputName(arg); !failure.empty()) return failure;
  }
  if (commandLine.inputName) return checkOutputName(*commandLine.inputName);
  return {};
}

}  // namespace kivra::fuzz
