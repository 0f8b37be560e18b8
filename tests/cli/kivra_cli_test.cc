// KIVRA run as a whole program in a temporary directory: console bytes, exit
// status and the files it reads and writes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/cli/kivra_console.h"
#include "tests/support/files.h"
#include "tests/support/run_program.h"

namespace {

using testsupport::cp866;
using testsupport::readFile;
using testsupport::runProgram;
using testsupport::TempDir;
using testsupport::writeFile;

const testsupport::ProgramUnderTest kKivra = testsupport::programUnderTest("kivra", KIVRA_PATH);

using kivraconsole::line;

const std::string kBanner = kivraconsole::banner();
const std::string kDone = line("Файл отформатирован!\n");

// Some letters in the Russian text are Latin on purpose, such as the "c" before "новой". Retyping
// one as its Cyrillic twin turns byte 0x63 into 0xE1, and the comparison with the program's output
// fails.
const std::string kUsage = line("Как меня запустить :") + line("KIVRA.COM  <ключи> <CPP-файл>") + line("<ключи> :") +
                           line("\t-n1\t     `{` - всегда c новой строки без отступа") +
                           line("\t-n2\t     `{` - никогда не переносится") +
                           line("\t-n3\t     `{` - всегда c новой строки с отступом") +
                           line("\t-tx\t     0 -   вставлять символ TAB при отступе") +
                           line("\t\t     1..8  вставлять x пробелов") +
                           line("\t-fxx:yy[:z]  форматировать комментарии c xx по yy позиции") +
                           line("\t-s\t     несколько команд на одной строке") + line("\t-e\t     `=` выделять пробелами");

struct KivraRun {
  std::string console;
  int status;
};

// The caller owns the directory, so it can put files there before the run and look at what is left
// afterwards.
KivraRun kivra(const TempDir& dir, const std::vector<std::string>& args) {
  auto result = runProgram(kKivra, args, {dir.path(), -1});
  return {result.console, result.exitStatus};
}

TEST(KivraCli, UsageWhenNoFileIsNamed) {
  // "--version" asks for the version only alone; among other options it is
  // one more that selects nothing.
  for (const auto& args : std::vector<std::vector<std::string>>{
           {}, {"-n2", "-e"}, {"-"}, {"--help"}, {"-n2", "--version"}, {"--version", "--version"}, {"-version"}}) {
    TempDir dir;
    KivraRun run = kivra(dir, args);
    EXPECT_EQ(run.console, kBanner + kUsage);
    EXPECT_EQ(run.status, 0);
  }
}

// Latin and Cyrillic letters that look alike, checked as bytes in what the
// program writes: Latin "c" (0x63) and "x" (0x78), Cyrillic "с" (0xE1).
TEST(KivraCli, UsageLookAlikeLettersAreTheRightBytes) {
  TempDir dir;
  const std::string console = kivra(dir, {}).console;
  // The space after an escape such as \xA0 also ends it: a "c" directly behind would be read as
  // one more hex digit.
  struct Row { const char* name; std::string bytes; int count; } rows[] = {
      {"Latin c in 'всегда c новой' (-n1, -n3)", "\xA2\xE1\xA5\xA3\xA4\xA0 c \xAD\xAE\xA2\xAE\xA9", 2},
      {"Cyrillic с in 'с отступом' (-n3)", " \xE1 \xAE\xE2\xE1\xE2\xE3\xAF\xAE\xAC", 1},
      {"Latin c in 'комментарии c xx'", "\xA8\xA8 c xx \xAF\xAE yy", 1},
      {"Latin x in '-tx'", "\t-tx\t", 1},
      {"Latin x in 'x пробелов'", " x \xAF\xE0\xAE\xA1\xA5\xAB\xAE\xA2", 1},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    int count = 0;
    // The counts are exact, so one wrong letter shows even when its twin line is right: with the
    // "c" of -n3 in Cyrillic, the first row finds 1 instead of 2.
    for (auto at = console.find(row.bytes); at != std::string::npos; at = console.find(row.bytes, at + 1)) ++count;
    EXPECT_EQ(count, row.count);
  }
}

TEST(KivraCli, VersionAloneShowsTheVersion) {
  TempDir dir;
  KivraRun run = kivra(dir, {"--version"});
  EXPECT_EQ(run.console, kBanner + "kivra 1.0.0\n");
  EXPECT_EQ(run.status, 0);
  EXPECT_TRUE(testsupport::directoryNames(dir.path()).empty());
}

// Before a file name "--version" is an option like any other that selects
// nothing: the file is formatted as without it.
TEST(KivraCli, VersionBeforeAFileNameChangesNothing) {
  TempDir dir;
  writeFile(dir.file("prog.cpp"), "int main(){return 0;}\r\n");
  KivraRun run = kivra(dir, {"--version", "prog.cpp"});
  EXPECT_EQ(run.console, kBanner + kDone);
  EXPECT_EQ(readFile(dir.file("pro~.cpp")), "int main()\r\n{\r\n\treturn 0;\r\n}\r\n");
}

// A name in another script loses its whole last character before the ".",
// however many bytes that takes, opens whatever the system's code page, and
// shows in a message as it was given (a pipe gets its UTF-8 bytes).
TEST(KivraCli, NamesInOtherScripts) {
  const std::string source = "int main(){return 0;}\r\n";
  const std::string formatted = "int main()\r\n{\r\n\treturn 0;\r\n}\r\n";
  // The temporary file beside the output keeps the first 200 bytes of the
  // output's name, which here would end in half a letter.
  std::string longName = "a";
  for (int i = 0; i < 101; ++i) longName += "я";
  const std::string longOutput = longName.substr(0, longName.size() - 2) + "~.cpp";
  longName += ".cpp";
  struct Row { std::string input; std::string output; } rows[] = {
      {"привет.cpp", "приве~.cpp"},
      {"日本.c", "日~.c"},
      {"a\xF0\x9F\x98\x80.c", "a~.c"},  // U+1F600, four bytes in UTF-8, a pair in UTF-16
      {"ж", "~"},
      {longName, longOutput},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.input);
    TempDir dir;
    writeFile(dir.file(row.input), source);
    KivraRun run = kivra(dir, {"-n1", row.input});
    EXPECT_EQ(run.console, kBanner + kDone);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(readFile(dir.file(row.output)), formatted);
    EXPECT_EQ(readFile(dir.file(row.input)), source);
    EXPECT_EQ(testsupport::directoryNames(dir.path()).size(), 2u);
  }

  TempDir dir;
  KivraRun run = kivra(dir, {"нет.cpp"});
  EXPECT_EQ(run.console, kBanner + cp866("Файл ") + "нет.cpp" + cp866(" не открывается ..."));
}

// Bytes that are no UTF-8 (here code page 1251) keep the byte rule. Linux
// only: Windows names are UTF-16, and no such bytes reach a program there.
TEST(KivraCli, NamesThatAreNoUtf8KeepTheByteRule) {
  if (kKivra.windows) GTEST_SKIP() << "Windows names are always Unicode";
  TempDir dir;
  writeFile(dir.file("\xEF\xF0\xE8.cpp"), "x;\r\n");
  KivraRun run = kivra(dir, {"\xEF\xF0\xE8.cpp"});
  EXPECT_EQ(run.console, kBanner + kDone);
  EXPECT_EQ(readFile(dir.file("\xEF\xF0~.cpp")), "x;\r\n");
}

TEST(KivraCli, FormatsBesideTheSourceWithTheOptionsGiven) {
  TempDir dir;
  const std::string source = "int main()\r\n{\r\nif (a) {\r\nx = 1;\r\n}\r\n}\r\n";
  writeFile(dir.file("prog.cpp"), source);
  // The -n3 after the file name has no effect: the braces stay on their lines as -n2 asks. With
  // -t4 the statement two levels deep gets 8 spaces.
  KivraRun run = kivra(dir, {"-n2", "-t4", "prog.cpp", "-n3"});
  EXPECT_EQ(run.console, kBanner + kDone);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(readFile(dir.file("pro~.cpp")), "int main(){\r\n    if (a){\r\n        x=1;\r\n    }\r\n}\r\n");
  EXPECT_EQ(readFile(dir.file("prog.cpp")), source);
}

TEST(KivraCli, MissingInputIsAnOpenFailureWithoutLineEnd) {
  TempDir dir;
  KivraRun run = kivra(dir, {"-n2", "nosuch.cpp"});
  EXPECT_EQ(run.console, kBanner + cp866("Файл nosuch.cpp не открывается ..."));
  // The status is 0 here too, so only the console text tells this failure from a success.
  EXPECT_EQ(run.status, 0);
  EXPECT_FALSE(testsupport::fileExists(dir.file("nosuc~.cpp")));
}

TEST(KivraCli, EmptyInputGivesEmptyOutput) {
  TempDir dir;
  writeFile(dir.file("e.c"), "");
  // The "~" takes the place of the last letter before the extension, so a one-letter name leaves
  // just "~.c". The old contents show that an empty result still replaces an earlier output.
  writeFile(dir.file("~.c"), "old contents");
  KivraRun run = kivra(dir, {"e.c"});
  EXPECT_EQ(run.console, kBanner + kDone);
  EXPECT_EQ(readFile(dir.file("~.c")), "");
}

}  // namespace
