// The golden files: NAME.cpp, the options in NAME.args, and NAME.golden.
#pragma once

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/files.h"

namespace golden {

/// Every NAME that has a NAME.golden, sorted.
inline std::vector<std::string> names() {
  std::vector<std::string> result;
  for (const auto& entry : std::filesystem::directory_iterator(GOLDEN_DIR))
    if (entry.path().extension() == ".golden") result.push_back(entry.path().stem().string());
  std::sort(result.begin(), result.end());
  return result;
}

/// The options in NAME.args, one word each (the file may be empty).
inline std::vector<std::string> args(const std::string& name) {
  std::vector<std::string> result;
  std::istringstream in(testsupport::readFile(std::string(GOLDEN_DIR) + "/" + name + ".args"));
  for (std::string w; in >> w;) result.push_back(w);
  return result;
}

}  // namespace golden
