// Golden files: NAME.cpp formatted with the options in NAME.args (one line,
// may be empty) must give exactly NAME.golden, byte for byte.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/golden/golden_files.h"
#include "tests/support/files.h"
#include "tests/support/run_program.h"

namespace {

namespace fs = std::filesystem;
using testsupport::readFile;

class Golden : public testing::TestWithParam<std::string> {};

TEST_P(Golden, OutputMatches) {
  const std::string base = std::string(GOLDEN_DIR) + "/" + GetParam();
  std::vector<std::string> args = golden::args(GetParam());
  testsupport::TempDir dir;
  fs::copy_file(base + ".cpp", dir.file("in.cpp"));
  args.push_back("in.cpp");
  auto run = testsupport::runProgram(testsupport::programUnderTest("kivra", KIVRA_PATH), args, {dir.path(), -1});
  EXPECT_EQ(run.exitStatus, 0);
  EXPECT_EQ(readFile(dir.file("i~.cpp")), readFile(base + ".golden"));
}

// The lambda's parameter is not called "info": the function the macro wraps
// around it has a parameter of that name, and -Wshadow says so.
INSTANTIATE_TEST_SUITE_P(Files, Golden, testing::ValuesIn(golden::names()),
                         [](const auto& testParam) { return testParam.param; });

}  // namespace
