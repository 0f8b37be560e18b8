// Faults of the machine and of the user's files, tried on the real kivra
// program in a temporary folder: nothing the user had may be lost, every run
// that could not do its work must say so instead of reporting success, and a
// run that fails leaves the output name as it found it, with no temporary file
// behind. None of these cases relies on file permissions: the tests run as
// root too.
//
// The same faults of the identifier writers (open failure, size limit) are
// tried in pelso_cli_test.cc. The Windows build meets the same cases under
// wine (tests/windows/run.sh), but for those it cannot be tried on there,
// which say why.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/cli/kivra_console.h"
#include "tests/support/files.h"
#include "tests/support/run_program.h"

namespace {

using testsupport::cp866;
using testsupport::fileExists;
using testsupport::readFile;
using testsupport::RunOptions;
using testsupport::runProgram;
using testsupport::TempDir;
using testsupport::writeFile;

const testsupport::ProgramUnderTest kKivra = testsupport::programUnderTest("kivra", KIVRA_PATH);

using kivraconsole::banner;
using kivraconsole::line;

// The open-failure message is fixed to the byte and has no line end.
std::string openFailure(const std::string& name) { return cp866("Файл ") + name + cp866(" не открывается ..."); }
std::string sameFile(const std::string& name) {
  return cp866("Файл ") + name + line(" совпадает с исходным: он не перезаписан, ничего не записано");
}
std::string writeFailure(const std::string& name) { return cp866("Ошибка записи файла ") + name + line(": файл не записан"); }
std::string readFailure(const std::string& name) {
  return cp866("Ошибка чтения файла ") + name + line(": форматирование прервано");
}
std::string done() { return line("Файл отформатирован!\n"); }

const std::string kSource = "int main()\r\n{\r\nreturn 0;\r\n}\r\n";
const std::string kFormatted = "int main()\r\n{\r\n\treturn 0;\r\n}\r\n";

// A source whose output is larger than the output stream's buffer (256 KiB),
// so that a limit can cut it in the middle of the run and not only at close.
std::string manyStatements(int count, const char* line) {
  std::string text;
  for (int i = 0; i < count; ++i) text += line;
  return text;
}
const std::string kLongSource = manyStatements(60000, "x = 1;\n");
const std::string kLongFormatted = manyStatements(60000, "x=1;\r\n");

void makeLink(const std::string& target, const std::string& path) { ASSERT_EQ(symlink(target.c_str(), path.c_str()), 0); }

struct Expected {
  std::string name;
  std::optional<std::string> bytes;  // nullopt: the path must not exist
};

struct FaultCase {
  const char* name;
  std::function<void(const TempDir&)> setUp;
  std::vector<std::string> args;
  std::string console;  // after the banner
  std::vector<Expected> files;
  long fileSizeLimit = -1;
  std::vector<Expected> links = {};  // symbolic links that must still be there, with their targets
  std::function<void(const TempDir&)> alsoCheck = {};
  /// Why the Windows build cannot be tried on this case; nullptr: it can.
  const char* notOnWindows = nullptr;
};

// The file-size limit is a POSIX resource limit, which a Windows program
// under wine does not know.
constexpr const char* kSizeLimitIsPosix = "a file-size limit is POSIX only";
// wine sees a symbolic link that leads nowhere as no file at all, so a
// Windows program cannot tell it from a free name (it puts its output in the
// link's place).
constexpr const char* kDanglingLinkUnderWine = "wine shows a link that leads nowhere as no file";

// Every path under dir, links not followed, relative to dir.
std::set<std::string> allPaths(const TempDir& dir) {
  std::set<std::string> paths;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.path()))
    paths.insert(entry.path().lexically_relative(dir.path()).string());
  return paths;
}

void runCase(const FaultCase& row) {
  SCOPED_TRACE(row.name);
  if (testsupport::skipRowOnWindows(kKivra, row.name, row.notOnWindows)) return;
  TempDir dir;
  row.setUp(dir);
  std::set<std::string> expectedPaths = allPaths(dir);
  for (const Expected& file : row.files)
    if (file.bytes) expectedPaths.insert(file.name);
  RunOptions options;
  options.workingDirectory = dir.path();
  options.fileSizeLimit = row.fileSizeLimit;
  auto result = runProgram(kKivra, row.args, options);
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_EQ(result.console, banner() + row.console);
  for (const Expected& file : row.files) {
    SCOPED_TRACE(file.name);
    if (file.bytes) {
      EXPECT_EQ(readFile(dir.file(file.name)), *file.bytes);
    } else {
      EXPECT_FALSE(fileExists(dir.file(file.name)));
    }
  }
  for (const Expected& link : row.links) {
    SCOPED_TRACE(link.name);
    std::error_code error;
    EXPECT_EQ(std::filesystem::read_symlink(dir.file(link.name), error).string(), *link.bytes);
  }
  if (row.alsoCheck) row.alsoCheck(dir);
  // Nothing else: no temporary file is left anywhere.
  EXPECT_EQ(allPaths(dir), expectedPaths);
}

TEST(KivraFaults, InputThatCannotBeReadIsAnOpenFailure) {
  const FaultCase cases[] = {
      {"the input does not exist", [](const TempDir&) {}, {"nosuch.cpp"}, openFailure("nosuch.cpp"),
       {{"nosuc~.cpp", std::nullopt}}},
      {"the input is a directory", [](const TempDir& d) { ASSERT_EQ(mkdir(d.file("dir.cpp").c_str(), 0755), 0); },
       {"dir.cpp"}, openFailure("dir.cpp"), {{"di~.cpp", std::nullopt}}},
      {"the input is a dangling link to its own output name",
       [](const TempDir& d) { makeLink("pro~.cpp", d.file("prog.cpp")); }, {"prog.cpp"}, openFailure("prog.cpp"),
       {{"pro~.cpp", std::nullopt}}},
  };
  for (const FaultCase& row : cases) runCase(row);
}

TEST(KivraFaults, OutputThatCannotBeOpenedLeavesTheSourceAlone) {
  const FaultCase cases[] = {
      {"the output's directory does not exist",
       [](const TempDir& d) {
         ASSERT_EQ(mkdir(d.file("dir.x").c_str(), 0755), 0);
         writeFile(d.file("dir.x/prog.cpp"), kSource);
       },
       {"dir.x/prog.cpp"}, openFailure("di~.x/prog.cpp"),
       {{"dir.x/prog.cpp", kSource}, {"di~.x", std::nullopt}}},
      {"the output name is a directory",
       [](const TempDir& d) {
         writeFile(d.file("prog.cpp"), kSource);
         ASSERT_EQ(mkdir(d.file("pro~.cpp").c_str(), 0755), 0);
       },
       {"prog.cpp"}, openFailure("pro~.cpp"), {{"prog.cpp", kSource}}},
      {"the output name is a link into a directory that does not exist",
       [](const TempDir& d) {
         writeFile(d.file("prog.cpp"), kSource);
         makeLink("none/pro~.cpp", d.file("pro~.cpp"));
       },
       {"prog.cpp"}, openFailure("pro~.cpp"), {{"prog.cpp", kSource}, {"none", std::nullopt}}, -1, {}, {},
       kDanglingLinkUnderWine},
      {"the output name is a link to itself",
       [](const TempDir& d) {
         writeFile(d.file("prog.cpp"), kSource);
         makeLink("pro~.cpp", d.file("pro~.cpp"));
       },
       {"prog.cpp"}, openFailure("pro~.cpp"), {{"prog.cpp", kSource}}, -1, {{"pro~.cpp", "pro~.cpp"}}},
  };
  for (const FaultCase& row : cases) runCase(row);
}

// The output takes the place of what stands under its name, so an output that
// is the source by any name is never made: the source stays byte for byte.
TEST(KivraFaults, OutputThatIsTheSourceIsNeverOpened) {
  const FaultCase cases[] = {
      {"the output name is the input name", [](const TempDir& d) { writeFile(d.file("pro~.cpp"), kSource); },
       {"pro~.cpp"}, sameFile("pro~.cpp"), {{"pro~.cpp", kSource}}},
      {"the output is a hard link to the input",
       [](const TempDir& d) {
         writeFile(d.file("prog.cpp"), kSource);
         ASSERT_EQ(link(d.file("prog.cpp").c_str(), d.file("pro~.cpp").c_str()), 0);
       },
       {"prog.cpp"}, sameFile("pro~.cpp"), {{"prog.cpp", kSource}}},
      {"the output is a symbolic link to the input",
       [](const TempDir& d) {
         writeFile(d.file("prog.cpp"), kSource);
         makeLink("prog.cpp", d.file("pro~.cpp"));
       },
       {"prog.cpp"}, sameFile("pro~.cpp"), {{"prog.cpp", kSource}}},
      {"the input is a symbolic link to its own output name",
       [](const TempDir& d) {
         writeFile(d.file("pro~.cpp"), kSource);
         makeLink("pro~.cpp", d.file("prog.cpp"));
       },
       {"prog.cpp"}, sameFile("pro~.cpp"), {{"pro~.cpp", kSource}}},
  };
  for (const FaultCase& row : cases) runCase(row);
}

// A write that fails is reported in place of the completion line, and the
// output name keeps what it had: nothing of the new output, or the earlier
// output byte for byte.
TEST(KivraFaults, FailedWriteIsReportedAndChangesNothing) {
  if (kKivra.windows) GTEST_SKIP() << kSizeLimitIsPosix;
  auto source = [](const std::string& text) {
    return [text](const TempDir& d) { writeFile(d.file("prog.cpp"), text); };
  };
  auto sourceAndEarlierOutput = [](const std::string& text, const std::string& earlier) {
    return [text, earlier](const TempDir& d) {
      writeFile(d.file("prog.cpp"), text);
      writeFile(d.file("pro~.cpp"), earlier);
    };
  };
  const long longSize = static_cast<long>(kLongFormatted.size());
  const FaultCase cases[] = {
      {"no byte may be written", source(kSource), {"prog.cpp"}, writeFailure("pro~.cpp"),
       {{"prog.cpp", kSource}, {"pro~.cpp", std::nullopt}}, 0},
      {"the limit falls inside the only write", source(kSource), {"prog.cpp"}, writeFailure("pro~.cpp"),
       {{"prog.cpp", kSource}, {"pro~.cpp", std::nullopt}}, 10},
      {"the limit is one byte short", source(kSource), {"prog.cpp"}, writeFailure("pro~.cpp"),
       {{"pro~.cpp", std::nullopt}}, static_cast<long>(kFormatted.size()) - 1},
      {"the limit is exactly the output's size", source(kSource), {"prog.cpp"}, done(),
       {{"pro~.cpp", kFormatted}}, static_cast<long>(kFormatted.size())},
      {"the limit falls in a later buffer of a long output", source(kLongSource), {"prog.cpp"},
       writeFailure("pro~.cpp"), {{"prog.cpp", kLongSource}, {"pro~.cpp", std::nullopt}}, 300000},
      {"a long output just fits", source(kLongSource), {"prog.cpp"}, done(), {{"pro~.cpp", kLongFormatted}},
       longSize},
      {"an earlier, longer output stays when the limit cuts the new one",
       sourceAndEarlierOutput(kSource, std::string(5000, 'o')), {"prog.cpp"}, writeFailure("pro~.cpp"),
       {{"pro~.cpp", std::string(5000, 'o')}}, 20},
      {"an earlier output stays when the limit falls in a later buffer",
       sourceAndEarlierOutput(kLongSource, kFormatted), {"prog.cpp"}, writeFailure("pro~.cpp"),
       {{"prog.cpp", kLongSource}, {"pro~.cpp", kFormatted}}, 300000},
  };
  for (const FaultCase& row : cases) runCase(row);
}

// A source that cannot be read to its end gives no output: what was read is
// not taken for the whole source. /proc/self/mem opens like a file, but the
// first read of it fails (its first page is never mapped).
TEST(KivraFaults, FailedReadIsReportedAndChangesNothing) {
  if (!fileExists("/proc/self/mem")) GTEST_SKIP() << "no /proc on this machine";
  const FaultCase cases[] = {
      {"no output is made", [](const TempDir& d) { makeLink("/proc/self/mem", d.file("prog.cpp")); }, {"prog.cpp"},
       readFailure("prog.cpp"), {{"pro~.cpp", std::nullopt}}},
      {"an earlier output stays",
       [](const TempDir& d) {
         makeLink("/proc/self/mem", d.file("prog.cpp"));
         writeFile(d.file("pro~.cpp"), kFormatted);
       },
       {"prog.cpp"}, readFailure("prog.cpp"), {{"pro~.cpp", kFormatted}}},
  };
  for (const FaultCase& row : cases) runCase(row);
}

// A link under the output name keeps its meaning: the file at the end of its
// chain is what gets replaced, in its own folder, and the links stay links.
TEST(KivraFaults, OutputThatIsALinkReplacesWhatItLeadsTo) {
  const FaultCase cases[] = {
      {"a link to a file in another folder",
       [](const TempDir& d) {
         writeFile(d.file("prog.cpp"), kSource);
         ASSERT_EQ(mkdir(d.file("out").c_str(), 0755), 0);
         writeFile(d.file("out/kept.cpp"), std::string(5000, 'o'));
         makeLink("out/kept.cpp", d.file("pro~.cpp"));
       },
       {"prog.cpp"}, done(), {{"out/kept.cpp", kFormatted}}, -1, {{"pro~.cpp", "out/kept.cpp"}}},
      {"a chain of links, each relative to its own folder, that ends where no file is yet",
       [](const TempDir& d) {
         writeFile(d.file("prog.cpp"), kSource);
         ASSERT_EQ(mkdir(d.file("hop").c_str(), 0755), 0);
         ASSERT_EQ(mkdir(d.file("out").c_str(), 0755), 0);
         makeLink("hop/next", d.file("pro~.cpp"));
         makeLink("../out/new.cpp", d.file("hop/next"));
       },
       {"prog.cpp"}, done(), {{"out/new.cpp", kFormatted}}, -1,
       {{"pro~.cpp", "hop/next"}, {"hop/next", "../out/new.cpp"}}, {}, kDanglingLinkUnderWine},
  };
  for (const FaultCase& row : cases) runCase(row);
}

// Whether a file other than the sources in dir has any bytes yet.
bool somethingWritten(const TempDir& dir) {
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    std::string name = entry.path().filename().string();
    std::error_code error;
    if (name != "prog.cpp" && name != "proX.cpp" && entry.is_regular_file(error) && entry.file_size(error) > 0)
      return true;
  }
  return false;
}

// Two runs whose sources share an output name (prog.cpp and proX.cpp both
// write pro~.cpp, as when a tree is formatted by parallel jobs) leave one of
// the two whole outputs, never a mix of both, and both report success.
TEST(KivraFaults, RunsSharingAnOutputLeaveOneWholeOutput) {
  // Outputs of several buffers each; the first is the longer, so that a
  // second run writing into the same file would leave the first one's tail.
  const std::string sourceA = manyStatements(250000, "a = 1;\n");
  const std::string sourceB = manyStatements(120000, "bb = 22;\n");
  const std::string outputA = manyStatements(250000, "a=1;\r\n");
  const std::string outputB = manyStatements(120000, "bb=22;\r\n");
  for (int attempt = 0; attempt < 3; ++attempt) {
    SCOPED_TRACE("attempt " + std::to_string(attempt));
    TempDir dir;
    writeFile(dir.file("prog.cpp"), sourceA);
    writeFile(dir.file("proX.cpp"), sourceB);
    testsupport::RunResult runA, runB;
    std::atomic<bool> firstDone{false};
    std::thread first([&] {
      runA = runProgram(kKivra, {"prog.cpp"}, RunOptions{dir.path()});
      firstDone = true;
    });
    // The second run starts once the first has written its first buffer, so
    // that the two are writing at the same time.
    while (!firstDone && !somethingWritten(dir)) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::thread second([&] { runB = runProgram(kKivra, {"proX.cpp"}, RunOptions{dir.path()}); });
    first.join();
    second.join();
    EXPECT_EQ(runA.console, banner() + done());
    EXPECT_EQ(runB.console, banner() + done());
    const std::string output = readFile(dir.file("pro~.cpp"));
    EXPECT_TRUE(output == outputA || output == outputB) << "pro~.cpp has " << output.size() << " bytes, "
                                                        << outputA.size() << " or " << outputB.size() << " expected";
    EXPECT_EQ(allPaths(dir), (std::set<std::string>{"pro~.cpp", "proX.cpp", "prog.cpp"}));
  }
}

// A console whose reader has gone (`kivra prog.cpp | head -n 1`) must not
// stop the work: every console write fails, the file is still written whole.
TEST(KivraFaults, ClosedConsoleDoesNotStopTheRun) {
  struct Row { const char* name; std::vector<std::string> args; std::optional<std::string> output; } rows[] = {
      {"a long source is formatted whole", {"prog.cpp"}, kLongFormatted},
      {"the usage text goes nowhere", {}, std::nullopt},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    TempDir dir;
    writeFile(dir.file("prog.cpp"), kLongSource);
    RunOptions options;
    options.workingDirectory = dir.path();
    options.consoleClosed = true;
    auto result = runProgram(kKivra, row.args, options);
    EXPECT_EQ(result.exitStatus, 0);
    if (row.output) {
      EXPECT_EQ(readFile(dir.file("pro~.cpp")), *row.output);
    } else {
      EXPECT_FALSE(fileExists(dir.file("pro~.cpp")));
    }
  }
}

// A device node of our own in dir (major 1 is the memory devices: 3 null,
// 7 full), so that a fault that took a device for a file to replace could
// only ever replace this node, never the machine's own. False where nodes
// cannot be made or used (not root, a folder mounted without devices).
bool makeDevice(const std::string& path, unsigned minor) {
  if (mknod(path.c_str(), S_IFCHR | 0666, makedev(1, minor)) != 0) return false;
  int fd = open(path.c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0) return false;
  close(fd);
  return true;
}

bool isCharacterDevice(const std::string& path) {
  struct stat st {};
  return lstat(path.c_str(), &st) == 0 && S_ISCHR(st.st_mode);
}

TEST(KivraFaults, FullDiskIsReported) {
  {
    TempDir probe;
    if (!makeDevice(probe.file("full"), 7)) GTEST_SKIP() << "no device nodes can be made here";
  }
  // The output name leads to a device on which every write finds the disk
  // full; a device is written in place, so it stays a device.
  runCase({"every write finds the disk full",
           [](const TempDir& d) {
             writeFile(d.file("prog.cpp"), kSource);
             ASSERT_TRUE(makeDevice(d.file("full"), 7));
             makeLink("full", d.file("pro~.cpp"));
           },
           {"prog.cpp"}, writeFailure("pro~.cpp"), {{"prog.cpp", kSource}}, -1, {{"pro~.cpp", "full"}},
           [](const TempDir& d) { EXPECT_TRUE(isCharacterDevice(d.file("full"))); }});
}

// What is no regular file cannot be replaced: an output name that is a FIFO
// is written in place, and its reader gets the output.
TEST(KivraFaults, OutputThatIsAFifoIsWrittenInPlace) {
  TempDir dir;
  writeFile(dir.file("prog.cpp"), kSource);
  ASSERT_EQ(mkfifo(dir.file("pro~.cpp").c_str(), 0644), 0);
  // The reader is there before kivra opens the FIFO, so its open does not
  // wait; the output is far smaller than what a FIFO holds.
  int reader = open(dir.file("pro~.cpp").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  auto result = runProgram(kKivra, {"prog.cpp"}, RunOptions{dir.path()});
  std::string received(4096, '\0');
  ssize_t n = read(reader, received.data(), received.size());
  close(reader);
  received.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
  EXPECT_EQ(result.console, banner() + done());
  EXPECT_EQ(received, kFormatted);
  struct stat st {};
  ASSERT_EQ(lstat(dir.file("pro~.cpp").c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
  EXPECT_EQ(allPaths(dir), (std::set<std::string>{"pro~.cpp", "prog.cpp"}));
}

// A run that succeeds replaces an earlier output whole.
TEST(KivraFaults, ExistingOutputIsReplaced) {
  const FaultCase cases[] = {
      {"a longer old output leaves no tail",
       [](const TempDir& d) {
         writeFile(d.file("prog.cpp"), kSource);
         writeFile(d.file("pro~.cpp"), std::string(10000, 'o'));
       },
       {"prog.cpp"}, done(), {{"prog.cpp", kSource}, {"pro~.cpp", kFormatted}}},
      {"an empty source leaves an empty output",
       [](const TempDir& d) {
         writeFile(d.file("prog.cpp"), "");
         writeFile(d.file("pro~.cpp"), kFormatted);
       },
       {"prog.cpp"}, done(), {{"pro~.cpp", ""}}},
  };
  for (const FaultCase& row : cases) runCase(row);
}

}  // namespace
