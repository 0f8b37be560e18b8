// Replays the committed fuzz corpus through the fuzz targets' checks, so that
// every input that once found a fault is tried again in each build.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "fuzz/command_line_check.h"
#include "fuzz/format_check.h"
#include "tests/support/files.h"

namespace kivra::fuzz {
namespace {

namespace fs = std::filesystem;

// The folder's inputs and those below it, in name order. A name that begins
// with "." is no input: ".gitkeep" keeps an empty folder in the repository.
std::vector<fs::path> corpusFiles(const fs::path& path) {
  std::vector<fs::path> files;
  // Hand-written seeds at the top, what the fuzzers found worth keeping below.
  for (const auto& entry : fs::recursive_directory_iterator(path))
    if (entry.is_regular_file() && entry.path().filename().string().front() != '.') files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  return files;
}

// A folder that is not there fails: a renamed or mistyped folder would
// otherwise replay nothing and pass.
void replay(const std::string& folder, std::string (*check)(std::string_view), bool mayBeEmpty = false) {
  const fs::path path = fs::path(KIVRA_FUZZ_DIR) / folder;
  ASSERT_TRUE(fs::is_directory(path)) << "no folder " << folder;
  auto files = corpusFiles(path);
  if (!mayBeEmpty) {
    ASSERT_FALSE(files.empty()) << "no corpus in " << folder;
  }
  for (const auto& file : files) {
    SCOPED_TRACE(file.lexically_relative(KIVRA_FUZZ_DIR).string());
    EXPECT_EQ(check(testsupport::readFile(file.string())), "");
  }
}

TEST(CorpusReplay, FormatCorpusKeepsEveryProperty) { replay("corpus/format", checkFormatting); }
TEST(CorpusReplay, CommandLineCorpusKeepsEveryProperty) { replay("corpus/command_line", checkCommandLine); }

// Findings whose fault is not fixed yet, one folder per target
// (fuzz/findings/README.md says which; often there are none). They fail until
// the fault is fixed, so these replays run only when asked for.
TEST(CorpusReplay, DISABLED_OpenFormatFindings) { replay("findings/format", checkFormatting, true); }
TEST(CorpusReplay, DISABLED_OpenCommandLineFindings) { replay("findings/command_line", checkCommandLine, true); }

// The two replays above do not run by default; this does, so a findings
// folder that has gone missing is noticed in every build.
TEST(CorpusReplay, FindingsFoldersAreThere) {
  for (const char* folder : {"findings/format", "findings/command_line"})
    EXPECT_TRUE(fs::is_directory(fs::path(KIVRA_FUZZ_DIR) / folder)) << folder;
}

}  // namespace
}  // namespace kivra::fuzz
