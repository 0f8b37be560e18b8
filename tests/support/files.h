// Files for tests: a scratch folder of its own per test, and whole-file reads
// and writes that keep the bytes as they are.
#pragma once

#include <string>
#include <vector>

namespace testsupport {

/// A fresh, empty directory under the test temporary folder, removed on destruction.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

/// Whole-file helpers (binary: bytes as they are).
std::string readFile(const std::string& path);
void writeFile(const std::string& path, const std::string& bytes);
/// Whether anything stands at path (a dangling link counts).
bool fileExists(const std::string& path);
/// The names in a directory, hidden ones included, sorted.
std::vector<std::string> directoryNames(const std::string& path);

}  // namespace testsupport
