/*
 * Turns arbitrary bytes into an argument list, runs the option reader and the output-name maker on
 * it, and describes the first broken rule as text. An empty string means success all the way up,
 * so each caller passes on the first non-empty result. The arguments are views into the caller's
 * bytes, which must outlive the call.
 */
#include "fuzz/command_line_check.h"

#include <vector>

#include "formatter/command_line.h"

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

std::string checkOutputName(std::string_view input) {
  std::string output = makeOutputName(input);
  // Equal sizes must be settled first, since the loop below indexes both names with the same i.
  if (output.size() != input.size()) {
    return "the output name has " + std::to_string(output.size()) + " bytes, the input name " +
           std::to_string(input.size());
  }
  std::size_t changed = 0;
  for (std::size_t i = 0; i < input.size(); ++i) {
    if (output[i] == input[i]) continue;
    if (output[i] != '~') return "the output name has another byte than \"~\" at " + std::to_string(i);
    ++changed;
  }
  // No change at all passes too, as it must for an empty name.
  if (changed > 1) return "the output name differs from the input name in " + std::to_string(changed) + " bytes";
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
