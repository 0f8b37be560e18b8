/*
 * Gives tests a uniquely named scratch directory that lives as long as its object, plus stateless
 * helpers that work on any path.
 */
#include "tests/support/files.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace testsupport {

TempDir::TempDir() {
  std::string pattern = std::filesystem::temp_directory_path().string() + "/kivra_test_XXXXXX";
  // mkdtemp overwrites the X's in place, so pattern holds the real name only after this call.
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  // With an error code, remove_all reports a failed removal here instead of throwing out of the
  // destructor.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::string readFile(const std::string& path) {
  // A file that cannot be opened gives an empty string, just as an empty file does.
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

bool fileExists(const std::string& path) {
  struct stat st {};
  return lstat(path.c_str(), &st) == 0;
}

std::vector<std::string> directoryNames(const std::string& path) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(path)) names.push_back(entry.path().filename().string());
  // Directory iteration has no specified order.
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace testsupport
