// Runs a built program as a whole process, the way a user at a console would,
// and captures what it writes, for byte-for-byte checks.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace testsupport {

/// A program the whole-program tests run. By default it is the one built
/// beside the tests. When KIVRA_TEST_WINDOWS_BUILD names a folder, it is the
/// Windows build of the same program from there (NAME.exe), started through
/// the command in KIVRA_TEST_LAUNCHER ("wine" when that is not set): the
/// same tests then check the Windows programs.
struct ProgramUnderTest {
  std::string path;
  std::string launcher;  // empty: the program starts by itself
  bool windows = false;
};

/// The program called name (kivra, pelso1, pelso2), built at builtPath.
ProgramUnderTest programUnderTest(const std::string& name, const std::string& builtPath);

/// Whether a row of a table of cases is to be left out because the program
/// is a Windows build and the row says why it cannot run there (notOnWindows
/// not null); says so on standard output, as GoogleTest does for a test.
bool skipRowOnWindows(const ProgramUnderTest& program, const char* row, const char* notOnWindows);

struct RunResult {
  /// Everything written to standard output. A Windows program's redirected
  /// output has CR LF line ends; when every line end is CR LF they are given
  /// here as "\n", so that the same expectations serve both builds, and when
  /// any is not, the bytes stay as they came and the comparison fails.
  std::string console;
  std::string rawConsole;  // the bytes exactly as written
  int exitStatus = -1;     // -1 when the process did not exit normally
  int endedBySignal = 0;   // the signal that ended the process; 0 when it exited
};

struct RunOptions {
  std::string workingDirectory;  // empty: the current one
  long fileSizeLimit = -1;       // bytes for RLIMIT_FSIZE; -1: none
  bool consoleClosed = false;    // standard output a pipe whose reader has gone
  /// Standard output (and input) a terminal of its own, which passes the bytes
  /// on as written (no CR added before LF); its window is 80 by 25.
  bool terminal = false;
  /// Changes to the environment: "NAME=value" sets NAME, "NAME" removes it.
  std::vector<std::string> environment = {};
  /// Signals the program starts with ignored, as nohup starts it with SIGHUP
  /// ignored.
  std::vector<int> ignoredSignals = {};
  /// Called with the program's process id once it has started, on a thread
  /// of its own while the console is read, to act on the running program
  /// (send it a signal). The process is not reaped before this returns.
  std::function<void(int pid)> whileRunning = {};
  /// Standard input from this path (a folder opens too); empty: /dev/null.
  std::string inputFile = {};
  /// Standard output into this path (made or emptied; a device such as
  /// /dev/full as it is) instead of the console pipe, which then stays empty.
  std::string outputFile = {};
  /// Standard error into this path (made or emptied); empty: the test's own.
  std::string errorFile = {};
};

/// Runs program with args (argv[0] is the program itself), standard input
/// empty, and every signal as a shell leaves it for its commands: a program
/// that does not look after SIGPIPE or SIGXFSZ itself dies of them here too,
/// and the interrupts (SIGINT, SIGTERM, SIGHUP, SIGQUIT) have their defaults.
RunResult runProgram(const ProgramUnderTest& program, const std::vector<std::string>& args,
                     const RunOptions& options = {});

/// Converts code page 866 expectations written as UTF-8 in the tests.
std::string cp866(const std::string& utf8);

}  // namespace testsupport
