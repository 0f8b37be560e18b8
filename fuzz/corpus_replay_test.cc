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

std::vector<std::filesystem::path> corpusFiles(const std::string& folder) {
  std::vector<std::filesystem::path> files;
  std::string path = std::string(KIVRA_FUZZ_DIR) + "/" + folder;
  if (!std::filesystem::exists(path)) return files;
  // Hand-written seeds at the top, what the fuzzers found worth keeping below.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(path))
    if (entry.is_regular_file()) files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  return files;
}

void replay(const std::string& folder, std::string (*check)(std::string_view), bool mayBeEmpty = false) {
  auto files = corpusFiles(folder);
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

// Findings whose fault is not fixed yet (fuzz/findings/README.md says which;
// often there are none).
TEST(CorpusReplay, DISABLED_OpenFormatFindings) { replay("findings/format", checkFormatting, true); }

}  // namespace
}  // namespace kivra::fuzz
