// PELSO1 and PELSO2 run as whole programs in a temporary directory: console
// bytes, exit status and the files they leave behind.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "tests/support/crlf_lines.h"
#include "tests/support/files.h"
#include "tests/support/run_program.h"

namespace {

using testsupport::cp866;
using testsupport::RunOptions;
using testsupport::TempDir;

const testsupport::ProgramUnderTest kPelso1 = testsupport::programUnderTest("pelso1", PELSO1_PATH);
const testsupport::ProgramUnderTest kPelso2 = testsupport::programUnderTest("pelso2", PELSO2_PATH);

// One console line as the programs write it: code page 866 text and LF.
std::string consoleLine(const std::string& utf8) { return cp866(utf8) + "\n"; }

const std::string kAuthor = consoleLine("Автор: учебный проект, 2026 г.");
const std::string kBanner1 = consoleLine("Лабораторная работа 3. Исследование хэш-функции.(Приложение 1)") + kAuthor;
const std::string kBanner2 = consoleLine("Лабораторная работа 3. Исследование хэш-функции.(Приложение 2)") + kAuthor;

struct Program {
  const char* name;
  testsupport::ProgramUnderTest path;
  std::string banner;
  std::vector<std::string> prefixArgs;  // what goes between the count and the file name
  bool randomLines;

  std::vector<std::string> args(const std::string& count, const std::string& file) const {
    std::vector<std::string> all{count};
    all.insert(all.end(), prefixArgs.begin(), prefixArgs.end());
    all.push_back(file);
    return all;
  }
};

const Program kPrograms[] = {
    {"PELSO1", kPelso1, kBanner1, {}, true},
    {"PELSO2", kPelso2, kBanner2, {"id"}, false},
};

using testsupport::crlfLines;

// Every line a random identifier: 1..32 characters, codes 48..126.
void expectRandomIdentifiers(const std::vector<std::string>& lines) {
  for (std::size_t k = 0; k < lines.size(); ++k) {
    const std::string& line = lines[k];
    if (line.empty() || line.size() > 32) ADD_FAILURE() << "line " << k << " has " << line.size() << " characters";
    for (char c : line)
      if (c < 48 || c > 126) ADD_FAILURE() << "line " << k << " has code " << static_cast<int>(c);
  }
}

TEST(PelsoCli, MissingArgumentsGiveTheUsageAndNoFile) {
  const std::string usage1 = consoleLine("\n  PELSO.COM <n> <file_name>") +
                             consoleLine("\t   n - число идентификаторов") +
                             consoleLine("\t   file_name - имя выходног файла \n");
  const std::string usage2 = consoleLine("\n  PELSO.COM <n> <pref> <file_name>") +
                             consoleLine("\t   n - число идентификаторов") + consoleLine("\t   pref - префикс") +
                             consoleLine("\t   file_name - имя выходног файла \n");
  struct Row { const char* name; testsupport::ProgramUnderTest program; std::vector<std::string> args; std::string console; } rows[] = {
      {"PELSO1, none", kPelso1, {}, kBanner1 + usage1},
      {"PELSO1, count only", kPelso1, {"5"}, kBanner1 + usage1},
      {"PELSO2, none", kPelso2, {}, kBanner2 + usage2},
      {"PELSO2, count only", kPelso2, {"5"}, kBanner2 + usage2},
      {"PELSO2, no file name", kPelso2, {"5", "out.txt"}, kBanner2 + usage2},
      {"PELSO1, --help", kPelso1, {"--help"}, kBanner1 + usage1},
      {"PELSO2, --help", kPelso2, {"--help"}, kBanner2 + usage2},
      // "--version" asks for the version only alone: here it is the count.
      {"PELSO2, --version and a prefix", kPelso2, {"--version", "id"}, kBanner2 + usage2},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    TempDir dir;
    auto result = testsupport::runProgram(row.program, row.args, RunOptions{dir.path()});
    EXPECT_EQ(result.console, row.console);
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
  }
}

TEST(PelsoCli, VersionAloneShowsTheVersion) {
  const struct {
    const Program& program;
    std::string versionLine;
  } cases[] = {
      {kPrograms[0], "pelso1 1.0.0\n"},
      {kPrograms[1], "pelso2 1.0.0\n"},
  };
  for (const auto& [program, versionLine] : cases) {
    SCOPED_TRACE(program.name);
    TempDir dir;
    auto result = testsupport::runProgram(program.path, {"--version"}, RunOptions{dir.path()});
    EXPECT_EQ(result.console, program.banner + versionLine);
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
  }
}

// An output name in another script is the file written, whatever the
// system's code page; a prefix in one is written as its UTF-8 bytes.
TEST(PelsoCli, NamesInOtherScripts) {
  for (const auto& program : kPrograms) {
    SCOPED_TRACE(program.name);
    TempDir dir;
    auto result = testsupport::runProgram(program.path, program.args("3", "идентификаторы.txt"), RunOptions{dir.path()});
    EXPECT_EQ(result.console, program.banner);
    EXPECT_EQ(testsupport::directoryNames(dir.path()), std::vector<std::string>{"идентификаторы.txt"});
    EXPECT_EQ(crlfLines(testsupport::readFile(dir.file("идентификаторы.txt"))).size(), 3u);
  }
  TempDir dir;
  testsupport::runProgram(kPelso2, {"2", "ид", "файл.txt"}, RunOptions{dir.path()});
  EXPECT_EQ(testsupport::readFile(dir.file("файл.txt")), "\xD0\xB8\xD0\xB4" "000\r\n\xD0\xB8\xD0\xB4" "001\r\n");
}

TEST(PelsoCli, UnopenableFileGivesTheOpenFailure) {
  for (const auto& program : kPrograms) {
    SCOPED_TRACE(program.name);
    TempDir dir;
    auto result = testsupport::runProgram(program.path, program.args("3", "missing/out.txt"), RunOptions{dir.path()});
    EXPECT_EQ(result.console, program.banner + consoleLine("\nНе могу открыть указанный файл\n"));
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
  }
}

TEST(PelsoCli, CountIsReadLikeAtolAndWrapsAt16Bits) {
  struct Row { const char* count; std::size_t lines; } rows[] = {
      {"12abc", 12}, {"+7", 7},     {"abc", 0},       {"-5", 0},    {"0", 0},
      {"65536", 0},  {"65537", 1},  {"32767", 32767}, {"32768", 0}, {"40000", 0},
      {"--version", 0},  // not alone: a count like any other
  };
  for (const auto& program : kPrograms) {
    for (const auto& row : rows) {
      SCOPED_TRACE(std::string(program.name) + " " + row.count);
      TempDir dir;
      // An existing file is emptied first, so even no lines leave it empty.
      testsupport::writeFile(dir.file("out.txt"), "old contents\r\n");
      auto result = testsupport::runProgram(program.path, program.args(row.count, "out.txt"), RunOptions{dir.path()});
      EXPECT_EQ(result.console, program.banner);
      EXPECT_EQ(result.exitStatus, 0);
      std::vector<std::string> lines = crlfLines(testsupport::readFile(dir.file("out.txt")));
      EXPECT_EQ(lines.size(), row.lines);
      if (program.randomLines) expectRandomIdentifiers(lines);
    }
  }
}

TEST(PelsoCli, Pelso1SizesAndCodesReachBothEnds) {
  TempDir dir;
  // The argument after the file name is ignored.
  auto result = testsupport::runProgram(kPelso1, {"32767", "out.txt", "extra"}, RunOptions{dir.path()});
  EXPECT_EQ(result.console, kBanner1);
  std::vector<std::string> lines = crlfLines(testsupport::readFile(dir.file("out.txt")));
  ASSERT_EQ(lines.size(), 32767u);
  expectRandomIdentifiers(lines);
  // Over half a million draws, each size and code is all but certain to
  // appear; a formula off by one at either end loses 1, 32, '0' or '~'.
  std::set<std::size_t> sizes;
  std::set<char> codes;
  for (const auto& line : lines) {
    sizes.insert(line.size());
    codes.insert(line.begin(), line.end());
  }
  EXPECT_EQ(sizes.size(), 32u);
  EXPECT_EQ(codes.size(), 79u);
}

TEST(PelsoCli, Pelso2WritesPrefixAndSerial) {
  const std::string longPrefix = "abcdefghijklmnopqrstuvwxyz";  // over 19 characters
  struct Row { const char* name; std::vector<std::string> args; std::string file; } rows[] = {
      {"count 3, prefix id", {"3", "id", "out.txt"}, "id000\r\nid001\r\nid002\r\n"},
      {"long prefix written whole", {"2", longPrefix, "out.txt"}, longPrefix + "000\r\n" + longPrefix + "001\r\n"},
      {"empty prefix", {"2", "", "out.txt"}, "000\r\n001\r\n"},
      {"prefix bytes unchecked", {"1", "a b%d", "out.txt"}, "a b%d000\r\n"},
      {"later arguments ignored", {"1", "id", "out.txt", "extra"}, "id000\r\n"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    TempDir dir;
    auto result = testsupport::runProgram(kPelso2, row.args, RunOptions{dir.path()});
    EXPECT_EQ(result.console, kBanner2);
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(testsupport::readFile(dir.file("out.txt")), row.file);
  }
}

TEST(PelsoCli, Pelso2SerialsGrowPastThreeDigits) {
  TempDir dir;
  testsupport::runProgram(kPelso2, {"1001", "id", "out.txt"}, RunOptions{dir.path()});
  std::vector<std::string> lines = crlfLines(testsupport::readFile(dir.file("out.txt")));
  ASSERT_EQ(lines.size(), 1001u);
  EXPECT_EQ(lines[999], "id999");
  EXPECT_EQ(lines[1000], "id1000");
}

// The size limit as a shell sets it (`ulimit -f`): the write it stops, in
// the first buffer or a later one, is reported, the run ends as usual, and
// the file named keeps what it had: the earlier file byte for byte, and no
// temporary file beside it.
TEST(PelsoCli, FailedWriteIsReportedAndChangesNothing) {
  // A POSIX resource limit, which a Windows program under wine does not know.
  if (kPelso1.windows) GTEST_SKIP() << "a file-size limit is POSIX only";
  const std::string earlier = "earlier\r\n";
  for (const auto& program : kPrograms) {
    for (long limit : {100L, 270000L}) {  // both outputs are larger than one 256 KiB buffer
      SCOPED_TRACE(std::string(program.name) + ", limit " + std::to_string(limit));
      TempDir dir;
      testsupport::writeFile(dir.file("out.txt"), earlier);
      RunOptions options{dir.path()};
      options.fileSizeLimit = limit;
      auto result = testsupport::runProgram(program.path, program.args("32767", "out.txt"), options);
      EXPECT_EQ(result.console, program.banner + consoleLine("Ошибка записи файла out.txt: файл не записан"));
      EXPECT_EQ(result.exitStatus, 0);
      EXPECT_EQ(testsupport::readFile(dir.file("out.txt")), earlier);
      EXPECT_EQ(testsupport::directoryNames(dir.path()), std::vector<std::string>{"out.txt"});
    }
  }
}

// A console whose reader has gone must not stop the work: the file is
// written whole all the same.
TEST(PelsoCli, ClosedConsoleDoesNotStopTheRun) {
  for (const auto& program : kPrograms) {
    SCOPED_TRACE(program.name);
    TempDir dir;
    RunOptions options{dir.path()};
    options.consoleClosed = true;
    auto result = testsupport::runProgram(program.path, program.args("1001", "out.txt"), options);
    EXPECT_EQ(result.exitStatus, 0);
    std::vector<std::string> lines = crlfLines(testsupport::readFile(dir.file("out.txt")));
    ASSERT_EQ(lines.size(), 1001u);
    if (program.randomLines) {
      expectRandomIdentifiers(lines);
    } else {
      EXPECT_EQ(lines.back(), "id1000");
    }
  }
}

}  // namespace
