// KIVRA-FILTER run as a whole program: the source on standard input, the
// formatted text on standard output (kept as bytes in a file), its one line
// on standard error, its exit status.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/files.h"
#include "tests/support/run_program.h"

namespace {

using testsupport::readFile;
using testsupport::RunOptions;
using testsupport::runProgram;
using testsupport::TempDir;
using testsupport::writeFile;

const testsupport::ProgramUnderTest kFilter = testsupport::programUnderTest("kivra-filter", KIVRA_FILTER_PATH);

// The program's own texts on Windows leave through the C library's text mode,
// each line end as CR LF; compared here in the Linux form. The formatted text
// is never passed through this.
std::string linuxLineEnds(std::string text) {
  if (!kFilter.windows) return text;
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i)
    if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) out += text[i];
  return out;
}

struct FilterRun {
  std::string output;  // standard output, bytes as written
  std::string errors;  // standard error
  int status;
};

// Runs the filter on input. Standard output goes to a file, unless options
// send it elsewhere (then output is empty).
FilterRun filter(const std::vector<std::string>& args, const std::string& input, RunOptions options = {}) {
  TempDir dir;
  writeFile(dir.file("in"), input);
  if (options.inputFile.empty()) options.inputFile = dir.file("in");
  const bool ownOutput = options.outputFile.empty() && !options.consoleClosed;
  if (ownOutput) options.outputFile = dir.file("out");
  options.errorFile = dir.file("err");
  auto result = runProgram(kFilter, args, options);
  return {ownOutput ? readFile(dir.file("out")) : "", linuxLineEnds(readFile(dir.file("err"))), result.exitStatus};
}

std::string repeated(int count, const std::string& text) {
  std::string all;
  for (int i = 0; i < count; ++i) all += text;
  return all;
}

struct FormatCase {
  const char* name;
  std::vector<std::string> args;
  std::string input;
  std::string output;
};

// Long texts are compared where they first differ: a diff of the whole of
// them costs more memory than the test may have.
void expectSameBytes(const std::string& actual, const std::string& expected) {
  if (actual.size() + expected.size() < 4096) {
    EXPECT_EQ(actual, expected);
    return;
  }
  auto at = static_cast<std::size_t>(std::mismatch(actual.begin(), actual.end(), expected.begin(), expected.end()).first -
                                     actual.begin());
  if (at == actual.size() && at == expected.size()) return;
  ADD_FAILURE() << "the texts differ from byte " << at << " on (of " << actual.size() << " and " << expected.size()
                << "): " << testing::PrintToString(actual.substr(at, 20)) << " where "
                << testing::PrintToString(expected.substr(at, 20)) << " was expected";
}

void expectFormats(const FormatCase& row) {
  SCOPED_TRACE(row.name);
  FilterRun run = filter(row.args, row.input);
  expectSameBytes(run.output, row.output);
  EXPECT_EQ(run.errors, "");  // no banner, no message
  EXPECT_EQ(run.status, 0);
}

const std::string kBlock = "int main()\r\n{\r\nif (a) {\r\nx = 1;\r\n}\r\n}\r\n";

TEST(FilterCli, FormatsStandardInputWithKivrasOptions) {
  const FormatCase cases[] = {
      {"defaults: brace on a new line, one TAB", {}, kBlock,
       "int main()\r\n{\r\n\tif (a)\r\n\t{\r\n\t\tx=1;\r\n\t}\r\n}\r\n"},
      {"-n2 -t4", {"-n2", "-t4"}, kBlock, "int main(){\r\n    if (a){\r\n        x=1;\r\n    }\r\n}\r\n"},
      {"the last -n wins; arguments that select nothing are skipped",
       {"-n3", "-x", "-", "--", "-N1", "-n2", "-t4"}, kBlock,
       "int main(){\r\n    if (a){\r\n        x=1;\r\n    }\r\n}\r\n"},
      {"-s -e", {"-s", "-e"}, "x = 1; y = 2;\nz = 3;\n", "x = 1;y = 2;\nz = 3;\n"},
      {"-f: trailing comment at column 20", {"-f20", "-t2"}, "int x; // note\n",
       "int x;" + std::string(13, ' ') + "// note \n"},
  };
  for (const auto& row : cases) expectFormats(row);
}

TEST(FilterCli, LineEndsAreThoseOfTheFirstLine) {
  const FormatCase cases[] = {
      {"CR LF", {}, "a;\r\nb;\r\n", "a;\r\nb;\r\n"},
      {"LF", {}, "a;\nb;\n", "a;\nb;\n"},
      {"CR LF first, LF after", {}, "a;\r\nb;\nc;\n", "a;\r\nb;\r\nc;\r\n"},
      {"LF first, CR LF after", {}, "a;\nb;\r\nc;\r\n", "a;\nb;\nc;\n"},
      {"CR CR LF is a CR LF end", {}, "a;\r\r\nb;\n", "a;\r\nb;\r\n"},
      {"no line end at all: LF", {}, "a;b;", "a;\nb;\n"},
      {"lone CRs are dropped and end no line", {}, "a;\rb;\r", "a;\nb;\n"},
      {"empty input, empty output", {}, "", ""},
      {"Ctrl-Z ends the input, text and line ends behind it count for nothing", {},
       std::string("a;\x1A\r\nb;\r\n"), "a;\n"},
      {"Ctrl-Z after the first line", {}, std::string("a;\r\nb;\x1Ajunk\n"), "a;\r\nb;\r\n"},
      {"Ctrl-Z alone", {}, std::string("\x1A" "a;\r\n"), ""},
      // Longer than every buffer of the streams: the first line end is found
      // before anything is written, and every line gets it.
      {"a first line of 400 KB, then CR LF", {}, repeated(100000, "x=1;") + "\r\n" + "y;\n",
       repeated(100000, "x=1;\r\n") + "y;\r\n"},
      {"a long text with LF", {}, repeated(100000, "x = 1;\n"), repeated(100000, "x=1;\n")},
  };
  for (const auto& row : cases) expectFormats(row);
}

TEST(FilterCli, ANameIsRefusedWithTheUsage) {
  const std::string usage = "usage: kivra-filter [-nD] [-tD] [-fC[:M[:W]]] [-s] [-e] < source > formatted\n";
  const struct {
    std::vector<std::string> args;
    std::string errors;
  } cases[] = {
      {{"prog.cpp"}, "kivra-filter: 'prog.cpp' is not an option: the source is read from standard input\n" + usage},
      {{"-n2", "prog.cpp", "-t4"},
       "kivra-filter: 'prog.cpp' is not an option: the source is read from standard input\n" + usage},
      {{"-n2", ""}, "kivra-filter: '' is not an option: the source is read from standard input\n" + usage},
      // A name in another script comes back as it was given, on Windows too,
      // where the command line is read as UTF-16.
      {{"привет.cpp"}, "kivra-filter: 'привет.cpp' is not an option: the source is read from standard input\n" + usage},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.args.back());
    FilterRun run = filter(row.args, kBlock);
    EXPECT_EQ(run.output, "");
    EXPECT_EQ(run.errors, row.errors);
    EXPECT_EQ(run.status, 1);
  }
}

TEST(FilterCli, HelpAndVersionReadNothing) {
  FilterRun version = filter({"--version"}, kBlock);
  EXPECT_EQ(linuxLineEnds(version.output), "kivra-filter 1.0.0\n");
  EXPECT_EQ(version.errors, "");
  EXPECT_EQ(version.status, 0);

  FilterRun help = filter({"-n2", "--help", "prog.cpp"}, kBlock);
  const std::string text = linuxLineEnds(help.output);
  EXPECT_EQ(text.substr(0, text.find('\n') + 1),
            "usage: kivra-filter [-nD] [-tD] [-fC[:M[:W]]] [-s] [-e] < source > formatted\n");
  EXPECT_NE(text.find("\n  -fC[:M[:W]]  trailing // comments at column C (45)"), std::string::npos);
  EXPECT_TRUE(text.ends_with("See kivra-filter(1).\n"));
  EXPECT_EQ(help.errors, "");
  EXPECT_EQ(help.status, 0);
}

// Every way a run can fail ends it with status 1 and one line on standard
// error that says what failed and why.
TEST(FilterFaults, AFailedReadOrWriteIsStatusOneAndOneLine) {
  TempDir folder;
  struct Case {
    const char* name;
    std::function<void(RunOptions&)> setUp;
    std::string input;
    std::string line;    // the line without the reason
    std::string reason;  // the C library's text on Linux; the Windows one may differ
    const char* notOnWindows = nullptr;
  } cases[] = {
      {"standard output a full device", [](RunOptions& o) { o.outputFile = "/dev/full"; }, kBlock,
       "kivra-filter: cannot write standard output: ", "No space left on device"},
      {"standard output a pipe whose reader has gone", [](RunOptions& o) { o.consoleClosed = true; }, kBlock,
       "kivra-filter: cannot write standard output: ", "Broken pipe"},
      {"the file-size limit, in the middle of the output", [](RunOptions& o) { o.fileSizeLimit = 100000; },
       repeated(60000, "x = 1;\n"), "kivra-filter: cannot write standard output: ", "File too large",
       "a file-size limit is POSIX only"},
      {"standard input a folder", [&](RunOptions& o) { o.inputFile = folder.path(); }, kBlock,
       "kivra-filter: cannot read standard input: ", "Is a directory"},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    if (testsupport::skipRowOnWindows(kFilter, row.name, row.notOnWindows)) continue;
    RunOptions options;
    row.setUp(options);
    FilterRun run = filter({"-n2"}, row.input, options);
    EXPECT_EQ(run.status, 1);
    if (kFilter.windows) {
      EXPECT_TRUE(run.errors.starts_with(row.line)) << run.errors;
      EXPECT_GT(run.errors.size(), row.line.size() + 1) << "no reason given";
      EXPECT_EQ(run.errors.find('\n'), run.errors.size() - 1) << "not one line: " << run.errors;
    } else {
      EXPECT_EQ(run.errors, row.line + row.reason + "\n");
    }
  }
}

}  // namespace
