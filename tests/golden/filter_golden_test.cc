// The filter formats as kivra does: every golden source under every option
// set of the golden files (and none), with LF and with CR LF line ends, gives
// on standard output the bytes kivra writes to its output file, with the
// line ends of the source's first line.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "tests/golden/golden_files.h"
#include "tests/support/files.h"
#include "tests/support/run_program.h"

namespace {

using testsupport::readFile;
using testsupport::writeFile;

// The text with every LF after a CR (or after none) as just LF, or as CR LF.
std::string withLineEnds(const std::string& text, bool crlf) {
  std::string out;
  for (char c : text) {
    if (c == '\r') continue;
    if (c == '\n' && crlf) out += '\r';
    out += c;
  }
  return out;
}

// A golden source, the golden name whose options are used ("" for none), and
// whether the source has CR LF line ends.
using Case = std::tuple<std::string, std::string, bool>;

class FilterGolden : public testing::TestWithParam<Case> {};

TEST_P(FilterGolden, OutputIsKivras) {
  const auto& [source, optionsOf, crlf] = GetParam();
  std::vector<std::string> args;
  if (!optionsOf.empty()) args = golden::args(optionsOf);
  testsupport::TempDir dir;
  // Every CR is dropped on reading, so both forms are the same text to kivra.
  writeFile(dir.file("in.cpp"), withLineEnds(readFile(std::string(GOLDEN_DIR) + "/" + source + ".cpp"), crlf));

  std::vector<std::string> kivraArgs = args;
  kivraArgs.push_back("in.cpp");
  auto kivra = testsupport::runProgram(testsupport::programUnderTest("kivra", KIVRA_PATH), kivraArgs, {dir.path(), -1});
  ASSERT_EQ(kivra.exitStatus, 0);
  const std::string kivraOutput = readFile(dir.file("i~.cpp"));
  ASSERT_FALSE(kivraOutput.empty());

  testsupport::RunOptions options;
  options.inputFile = dir.file("in.cpp");
  options.outputFile = dir.file("filtered");
  options.errorFile = dir.file("errors");
  auto run = testsupport::runProgram(testsupport::programUnderTest("kivra-filter", KIVRA_FILTER_PATH), args, options);
  EXPECT_EQ(run.exitStatus, 0);
  EXPECT_EQ(readFile(dir.file("errors")), "");
  EXPECT_EQ(readFile(dir.file("filtered")), withLineEnds(kivraOutput, crlf));
}

std::vector<Case> cases() {
  std::vector<Case> all;
  std::vector<std::string> optionSets = golden::names();
  optionSets.insert(optionSets.begin(), "");
  for (const std::string& source : golden::names())
    for (const std::string& optionsOf : optionSets)
      for (bool crlf : {false, true}) all.emplace_back(source, optionsOf, crlf);
  return all;
}

std::string caseName(const Case& c) {
  const auto& [source, optionsOf, crlf] = c;
  return source + "_options_of_" + (optionsOf.empty() ? std::string("none") : optionsOf) + (crlf ? "_crlf" : "_lf");
}

// The lambda's parameter is not called "info": the function the macro wraps
// around it has a parameter of that name, and -Wshadow says so.
INSTANTIATE_TEST_SUITE_P(Files, FilterGolden, testing::ValuesIn(cases()),
                         [](const auto& testParam) { return caseName(testParam.param); });

}  // namespace
