// Faults of the machine and of the user's files, tried on the real kivra
// program in a temporary folder: nothing the user had may be lost, and every
// run that could not do its work must say so instead of reporting success.
// None of these cases relies on file permissions: the tests run as root too.
//
// The same faults of the identifier writers (open failure, size limit) are
// tried in pelso_cli_test.cc.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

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

const std::string kKivra = KIVRA_PATH;

// Every console text is written out here as the user sees it, not taken from
// the program's own constants, so a garbled message fails.
std::string line(const std::string& utf8) { return cp866(utf8) + "\n"; }
std::string banner() {
  return line("Форматизатор CPP-файлов. Лабораторная работа 2.") + line("Автор: учебный проект, 2026 г.") + "\n";
}
// The open-failure message is fixed to the byte and has no line end.
std::string openFailure(const std::string& name) { return cp866("Файл ") + name + cp866(" не открывается ..."); }
std::string sameFile(const std::string& name) {
  return cp866("Файл ") + name + line(" совпадает с исходным: он не перезаписан, ничего не записано");
}
std::string writeFailure(const std::string& name) { return cp866("Ошибка записи файла ") + name + line(": файл неполон"); }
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
};

void runCase(const FaultCase& row) {
  SCOPED_TRACE(row.name);
  TempDir dir;
  row.setUp(dir);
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
  };
  for (const FaultCase& row : cases) runCase(row);
}

// Opening the output empties it, so an output that is the source by any name
// is never opened: the source stays byte for byte as it was.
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

// A write that fails is reported in place of the completion line. What did
// get written is the front of the output; the file never holds anything else.
TEST(KivraFaults, FailedWriteIsReportedNotTakenForSuccess) {
  auto source = [](const std::string& text) {
    return [text](const TempDir& d) { writeFile(d.file("prog.cpp"), text); };
  };
  const long longSize = static_cast<long>(kLongFormatted.size());
  const FaultCase cases[] = {
      {"no byte may be written", source(kSource), {"prog.cpp"}, writeFailure("pro~.cpp"),
       {{"prog.cpp", kSource}, {"pro~.cpp", ""}}, 0},
      {"the limit falls inside the only write", source(kSource), {"prog.cpp"}, writeFailure("pro~.cpp"),
       {{"prog.cpp", kSource}, {"pro~.cpp", kFormatted.substr(0, 10)}}, 10},
      {"the limit is one byte short", source(kSource), {"prog.cpp"}, writeFailure("pro~.cpp"),
       {{"pro~.cpp", kFormatted.substr(0, kFormatted.size() - 1)}}, static_cast<long>(kFormatted.size()) - 1},
      {"the limit is exactly the output's size", source(kSource), {"prog.cpp"}, done(),
       {{"pro~.cpp", kFormatted}}, static_cast<long>(kFormatted.size())},
      {"the limit falls in a later buffer of a long output", source(kLongSource), {"prog.cpp"},
       writeFailure("pro~.cpp"), {{"prog.cpp", kLongSource}, {"pro~.cpp", kLongFormatted.substr(0, 300000)}},
       300000},
      {"a long output just fits", source(kLongSource), {"prog.cpp"}, done(), {{"pro~.cpp", kLongFormatted}},
       longSize},
      {"an existing longer output is emptied before the limit cuts it",
       [](const TempDir& d) {
         writeFile(d.file("prog.cpp"), kSource);
         writeFile(d.file("pro~.cpp"), std::string(5000, 'o'));
       },
       {"prog.cpp"}, writeFailure("pro~.cpp"), {{"pro~.cpp", kFormatted.substr(0, 20)}}, 20},
  };
  for (const FaultCase& row : cases) runCase(row);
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

TEST(KivraFaults, FullDiskIsReported) {
  if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full on this machine";
  // The output name leads to a device on which every write finds the disk full.
  runCase({"every write finds the disk full",
           [](const TempDir& d) {
             writeFile(d.file("prog.cpp"), kSource);
             makeLink("/dev/full", d.file("pro~.cpp"));
           },
           {"prog.cpp"}, writeFailure("pro~.cpp"), {{"prog.cpp", kSource}}});
}

TEST(KivraFaults, ExistingOutputIsEmptiedAndRewritten) {
  const FaultCase cases[] = {
      {"a longer old output leaves no tail",
       [](const TempDir& d) {
         writeFile(d.file("prog.cpp"), kSource);
         writeFile(d.file("pro~.cpp"), std::string(10000, 'o'));
       },
       {"prog.cpp"}, done(), {{"prog.cpp", kSource}, {"pro~.cpp", kFormatted}}},
      {"an empty source empties the old output",
       [](const TempDir& d) {
         writeFile(d.file("prog.cpp"), "");
         writeFile(d.file("pro~.cpp"), kFormatted);
       },
       {"prog.cpp"}, done(), {{"pro~.cpp", ""}}},
  };
  for (const FaultCase& row : cases) runCase(row);
}

}  // namespace
