// Runs a built program as a whole process, the way a user at a console would,
// and captures what it writes, for byte-for-byte checks.
#pragma once

#include <string>
#include <vector>

namespace testsupport {

struct RunResult {
  std::string console;  // everything written to standard output
  int exitStatus = -1;  // -1 when the process did not exit normally
};

struct RunOptions {
  std::string workingDirectory;  // empty: the current one
  long fileSizeLimit = -1;       // bytes for RLIMIT_FSIZE; -1: none
  bool consoleClosed = false;    // standard output a pipe whose reader has gone
};

/// Runs program with args (argv[0] is the program itself), standard input
/// empty, and every signal as a shell leaves it for its commands: a program
/// that does not look after SIGPIPE or SIGXFSZ itself dies of them here too.
RunResult runProgram(const std::string& program, const std::vector<std::string>& args,
                     const RunOptions& options = {});

/// Converts code page 866 expectations written as UTF-8 in the tests.
std::string cp866(const std::string& utf8);

}  // namespace testsupport
