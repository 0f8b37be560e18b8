// A run of the real kivra program interrupted by a real signal while it is
// writing: the temporary file it was writing is removed, an earlier output
// under the output name stays byte for byte, and the program ends by that
// signal, as the shell expects of an interrupted command.
//
// The source is a FIFO the test writes into, so that the program is caught
// in the middle of its run without any reliance on timing: the test hands it
// a few megabytes, which fill several output buffers, waits until they are in
// the temporary file, and sends the signal while the program waits for more.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <chrono>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tests/cli/kivra_console.h"
#include "tests/support/files.h"
#include "tests/support/run_program.h"

namespace {

using testsupport::readFile;
using testsupport::RunOptions;
using testsupport::runProgram;
using testsupport::TempDir;
using testsupport::writeFile;

const testsupport::ProgramUnderTest kKivra = testsupport::programUnderTest("kivra", KIVRA_PATH);

using kivraconsole::banner;
using kivraconsole::line;

constexpr int kStatements = 600000;  // 4.2 MB of source, 3.6 MB of output
const std::string kEarlierOutput = "int earlier;\r\n";

std::string repeated(const std::string& text, int count) {
  std::string all;
  all.reserve(text.size() * static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) all += text;
  return all;
}

std::set<std::string> allNames(const TempDir& dir) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
    names.insert(entry.path().filename().string());
  return names;
}

bool stillRunning(int pid) {
  siginfo_t info{};
  return waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == 0;
}

// Whether a file other than the source and the earlier output has bytes: the
// temporary, with the first buffers of the output in it.
bool temporaryHasBytes(const TempDir& dir) {
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    std::string name = entry.path().filename().string();
    std::error_code error;
    if (name != "prog.cpp" && name != "pro~.cpp" && entry.is_regular_file(error) && entry.file_size(error) > 0)
      return true;
  }
  return false;
}

void waitAMoment() { std::this_thread::sleep_for(std::chrono::milliseconds(2)); }

struct Row {
  const char* name;
  int sig;
  bool ignoredAtStart;  // as nohup leaves SIGHUP: the run goes on to its end
  /// Why the Windows build cannot be tried on this row; nullptr: it can.
  const char* notOnWindows = nullptr;
};

// What the test saw of the run while it was running.
struct Seen {
  bool temporaryWritten = false;
  bool sourceWhole = false;  // all of the source went into the FIFO
};

// Feeds the source into the FIFO until a temporary has bytes, sends sig, and
// for a signal the program ignores, feeds the rest and ends the source.
void interrupt(const TempDir& dir, int pid, const Row& row, const std::string& source, Seen& seen) {
  // The program opens the FIFO once its banner is out; until then no writer
  // can open it without waiting, and the test waits only while the program
  // lives.
  int fifo = -1;
  while (fifo < 0 && stillRunning(pid)) {
    fifo = open(dir.file("prog.cpp").c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fifo < 0) waitAMoment();
  }
  if (fifo < 0) return;
  fcntl(fifo, F_SETFL, 0);
  std::size_t sent = 0;
  auto send = [&](std::size_t upTo) {
    while (sent < upTo) {
      ssize_t n = write(fifo, source.data() + sent, std::min<std::size_t>(upTo - sent, 1 << 16));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return;  // the program has gone
      sent += static_cast<std::size_t>(n);
    }
  };
  // Most of the source, which leaves the program waiting for the rest: its
  // output buffers cannot all be empty by then.
  send(source.size() - source.size() / 8);
  while (!(seen.temporaryWritten = temporaryHasBytes(dir)) && stillRunning(pid)) waitAMoment();
  kill(pid, row.sig);
  if (row.ignoredAtStart) {
    send(source.size());
    seen.sourceWhole = sent == source.size();
  } else {
    // Nothing more to read while the program ends: the end of the source
    // must not be what it acts on.
    siginfo_t info{};
    waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT);
  }
  close(fifo);
}

TEST(KivraInterrupts, InterruptedRunLeavesNoTemporary) {
  // The program may go while the test still writes to it.
  std::signal(SIGPIPE, SIG_IGN);
  const std::string source = repeated("x = 1;\n", kStatements);
  const std::string formatted = repeated("x=1;\r\n", kStatements);
  constexpr const char* kNoSignalsUnderWine = "no such signal on Windows (wine ends the program itself)";
  const Row rows[] = {
      {"Ctrl-C (SIGINT)", SIGINT, false},
      {"SIGTERM", SIGTERM, false, kNoSignalsUnderWine},
      {"the terminal hangs up (SIGHUP)", SIGHUP, false, kNoSignalsUnderWine},
      {"Ctrl-\\ (SIGQUIT)", SIGQUIT, false, kNoSignalsUnderWine},
      {"SIGHUP, ignored from the start as under nohup", SIGHUP, true, kNoSignalsUnderWine},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    if (testsupport::skipRowOnWindows(kKivra, row.name, row.notOnWindows)) continue;
    TempDir dir;
    ASSERT_EQ(mkfifo(dir.file("prog.cpp").c_str(), 0644), 0);
    writeFile(dir.file("pro~.cpp"), kEarlierOutput);
    Seen seen;
    RunOptions options;
    options.workingDirectory = dir.path();
    if (row.ignoredAtStart) options.ignoredSignals = {row.sig};
    options.whileRunning = [&](int pid) { interrupt(dir, pid, row, source, seen); };
    auto result = runProgram(kKivra, {"prog.cpp"}, options);

    ASSERT_TRUE(seen.temporaryWritten) << "the program ended before it had written anything";
    if (row.ignoredAtStart) {
      EXPECT_TRUE(seen.sourceWhole);
      EXPECT_EQ(result.endedBySignal, 0);
      EXPECT_EQ(result.exitStatus, 0);
      EXPECT_EQ(result.console, banner() + line("Файл отформатирован!\n"));
      EXPECT_TRUE(readFile(dir.file("pro~.cpp")) == formatted) << "the output is not the whole formatted source";
    } else {
      if (kKivra.windows) {
        // STATUS_CONTROL_C_EXIT, as wine gives it to its POSIX parent.
        EXPECT_EQ(result.exitStatus, 0xC000013A & 0xFF);
      } else {
        EXPECT_EQ(result.endedBySignal, row.sig);
      }
      EXPECT_EQ(readFile(dir.file("pro~.cpp")), kEarlierOutput);
    }
    EXPECT_EQ(allNames(dir), (std::set<std::string>{"pro~.cpp", "prog.cpp"}));
  }
}

}  // namespace
