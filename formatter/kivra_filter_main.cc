// KIVRA-FILTER: formats the C or C++ source on standard input to standard
// output, with kivra's options and rules, for editors and scripts.
//
// It writes nothing but the formatted text on standard output. Its few texts
// are English ASCII on standard error: an editor or a script reads them
// through a pipe, whose encoding nobody tells, and ASCII reads alike in all.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "formatter/command_line.h"
#include "formatter/layout.h"
#include "platform/file_system.h"
#include "platform/program_entry.h"
#include "platform/standard_streams.h"
#include "platform/version.h"

namespace {

constexpr const char* kUsage = "usage: kivra-filter [-nD] [-tD] [-fC[:M[:W]]] [-s] [-e] < source > formatted\n";
constexpr const char* kHelp =
    "Formats the C or C++ source on standard input to standard output, as kivra\n"
    "formats a file; the output has the line ends of the input's first line.\n"
    "  -nD          where { goes: 1 on a new line (default), 2 where it is,\n"
    "               3 on a new line, indented\n"
    "  -tD          indent by one TAB (0, default) or by 1..8 spaces\n"
    "  -fC[:M[:W]]  trailing // comments at column C (45), wrapped at margin M (80),\n"
    "               an indenting TAB counted as W columns (8)\n"
    "  -s           several statements on one line stay on one line\n"
    "  -e           set off = by spaces\n"
    "Exit status 0, or 1 with one line on standard error when reading or\n"
    "writing fails. See kivra-filter(1).\n";

// The one line a failed run leaves: what failed and the system's reason.
int failure(const char* what, int error) {
  std::fprintf(stderr, "kivra-filter: %s: %s\n", what, std::strerror(error));
  return 1;
}

// A text of the program's own on standard output (help, version).
int answer(const std::string& text) {
  std::fputs(text.c_str(), stdout);
  if (std::fflush(stdout) != 0) return failure("cannot write standard output", errno);
  return 0;
}

}  // namespace

// The arguments come as the other programs get theirs (program_entry.h): on
// Windows as UTF-8 from the UTF-16 command line, so a name quoted back in a
// message keeps every character.
int programMain(const std::vector<std::string>& arguments) {
  platform::ignoreWriteSignals();
  std::vector<std::string_view> args(arguments.begin(), arguments.end());
  for (std::string_view arg : args) {
    if (arg == "--help") return answer(std::string(kUsage) + kHelp);
    if (arg == "--version") return answer(platform::versionLine("kivra-filter") + "\n");
  }
  kivra::CommandLine commandLine = kivra::parseCommandLine(args);
  // A name is most likely a file meant to be formatted: reading standard
  // input instead would wait at a terminal, or format something else.
  if (commandLine.inputName) {
    std::fprintf(stderr, "kivra-filter: '%s' is not an option: the source is read from standard input\n%s",
                 commandLine.inputName->c_str(), kUsage);
    return 1;
  }

  platform::useBinaryStandardStreams();
  platform::StandardInput in;
  platform::StandardOutput out(in.firstLineEnd());
  kivra::formatFile(in, out, commandLine.options);
  // What is still buffered of a source that could not be read to its end is
  // not passed on: a short input then gives no output at all.
  if (in.failed()) return failure("cannot read standard input", in.error());
  if (!out.close()) return failure("cannot write standard output", out.error());
  return 0;
}
