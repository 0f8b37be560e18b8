// The lines of a DOS text file, for tests that check them one by one.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace testsupport {

/// The lines of text without their CR LF; a last line without one, or a lone
/// CR or LF inside a line, fails the calling test.
inline std::vector<std::string> crlfLines(const std::string& bytes) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < bytes.size()) {
    std::size_t end = bytes.find("\r\n", start);
    if (end == std::string::npos) {
      ADD_FAILURE() << "last line has no CR LF";
      break;
    }
    std::string line = bytes.substr(start, end - start);
    if (line.find_first_of("\r\n") != std::string::npos) ADD_FAILURE() << "lone CR or LF in line " << lines.size();
    lines.push_back(line);
    start = end + 2;
  }
  return lines;
}

}  // namespace testsupport
