// What the three programs' console texts look like where they arrive. On a
// terminal a person reads them, so they come in the terminal's encoding:
// the character set of its locale (UTF-8, KOI8-R, CP1251, ...; code page 866
// unchanged under the "C" locale). Through a pipe or into a file they stay
// the code page 866 bytes that scripts and other programs have always
// received, whatever the locale. A file name from the command line is shown
// as the user typed it in every case.
//
// Expected texts are written out here as UTF-8, as a UTF-8 terminal shows
// them, and as the bytes of the other character sets where those are tried.
#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "tests/support/files.h"
#include "tests/support/run_program.h"

namespace {

using testsupport::cp866;
using testsupport::ProgramUnderTest;
using testsupport::programUnderTest;
using testsupport::RunOptions;
using testsupport::TempDir;

const ProgramUnderTest kKivra = programUnderTest("kivra", KIVRA_PATH);
const ProgramUnderTest kPelso1 = programUnderTest("pelso1", PELSO1_PATH);
const ProgramUnderTest kPelso2 = programUnderTest("pelso2", PELSO2_PATH);

const std::string kKivraBanner =
    "Форматизатор CPP-файлов. Лабораторная работа 2.\n"
    "Автор: учебный проект, 2026 г.\n"
    "\n";
const std::string kKivraUsage =
    "Как меня запустить :\n"
    "KIVRA.COM  <ключи> <CPP-файл>\n"
    "<ключи> :\n"
    "\t-n1\t     `{` - всегда c новой строки без отступа\n"
    "\t-n2\t     `{` - никогда не переносится\n"
    "\t-n3\t     `{` - всегда c новой строки с отступом\n"
    "\t-tx\t     0 -   вставлять символ TAB при отступе\n"
    "\t\t     1..8  вставлять x пробелов\n"
    "\t-fxx:yy[:z]  форматировать комментарии c xx по yy позиции\n"
    "\t-s\t     несколько команд на одной строке\n"
    "\t-e\t     `=` выделять пробелами\n";
const std::string kPelso1Usage =
    "Лабораторная работа 3. Исследование хэш-функции.(Приложение 1)\n"
    "Автор: учебный проект, 2026 г.\n"
    "\n"
    "  PELSO.COM <n> <file_name>\n"
    "\t   n - число идентификаторов\n"
    "\t   file_name - имя выходног файла \n"
    "\n";
const std::string kPelso2Usage =
    "Лабораторная работа 3. Исследование хэш-функции.(Приложение 2)\n"
    "Автор: учебный проект, 2026 г.\n"
    "\n"
    "  PELSO.COM <n> <pref> <file_name>\n"
    "\t   n - число идентификаторов\n"
    "\t   pref - префикс\n"
    "\t   file_name - имя выходног файла \n"
    "\n";

// The open-failure text for a name; its own bytes are code page 866 where
// the rest is, the name's are whatever the name's are.
std::string openFailure(std::string (*ownEncoding)(const std::string&), const std::string& name) {
  return ownEncoding("Файл ") + name + ownEncoding(" не открывается ...");
}
std::string asUtf8(const std::string& utf8) { return utf8; }
std::string asCp866(const std::string& utf8) { return cp866(utf8); }

struct ConsoleRun {
  const char* name;
  ProgramUnderTest program;
  std::vector<std::string> args;
  std::string text;  // the whole console text, in the form its reader gets it
};

// Names in scripts that wine's C locale (ANSI code page 1252) partly or
// wholly lacks: the Windows build must take them from the UTF-16 command line
// and show them through the console's UTF-16 call, not through a code page.
const ConsoleRun kRuns[] = {
    {"kivra, usage", kKivra, {}, kKivraBanner + kKivraUsage},
    {"pelso1, usage", kPelso1, {}, kPelso1Usage},
    {"pelso2, usage", kPelso2, {}, kPelso2Usage},
    {"kivra, a name with a Latin letter", kKivra, {"-n2", "café.cpp"},
     kKivraBanner + openFailure(asUtf8, "café.cpp")},
    {"kivra, a Cyrillic name", kKivra, {"файл.cpp"}, kKivraBanner + openFailure(asUtf8, "файл.cpp")},
};

// The locale variables that decide the character set, each set or removed.
struct Locale {
  const char* name;
  std::vector<std::string> environment;
};

const Locale kUtf8Locales[] = {
    {"LC_ALL=C.UTF-8", {"LC_ALL=C.UTF-8", "LC_CTYPE", "LANG"}},
    {"LANG=C.UTF-8 alone", {"LC_ALL", "LC_CTYPE", "LANG=C.UTF-8"}},
    {"LC_CTYPE=C.UTF-8 over LANG=C", {"LC_ALL", "LC_CTYPE=C.UTF-8", "LANG=C"}},
    {"the spelling C.utf8", {"LC_ALL=C.utf8", "LC_CTYPE", "LANG"}},
};

// Locales that leave the terminal the code page 866 bytes.
const Locale kOtherLocales[] = {
    {"no locale variable", {"LC_ALL", "LC_CTYPE", "LANG", "LC_MESSAGES"}},
    {"LC_ALL=C over LANG=C.UTF-8", {"LC_ALL=C", "LC_CTYPE", "LANG=C.UTF-8"}},
    {"LC_CTYPE=POSIX over LANG=C.UTF-8", {"LC_ALL", "LC_CTYPE=POSIX", "LANG=C.UTF-8"}},
    {"only LC_MESSAGES says UTF-8", {"LC_ALL", "LC_CTYPE", "LANG", "LC_MESSAGES=C.UTF-8"}},
    // The C library cannot load it and stays with "C", whose character set is ASCII.
    {"a UTF-8 locale that is not installed", {"LC_ALL=xx_YY.UTF-8", "LC_CTYPE", "LANG"}},
};

testsupport::RunResult run(const ConsoleRun& consoleRun, bool terminal, const std::vector<std::string>& environment) {
  TempDir dir;
  RunOptions options{dir.path()};
  options.terminal = terminal;
  options.environment = environment;
  return testsupport::runProgram(consoleRun.program, consoleRun.args, options);
}

// The text as a terminal of 80 columns shows it: its lines without trailing
// blanks, a TAB as the move to the next multiple of 8 columns. It knows the
// few controls that wine's console writes to a terminal (CR, LF, erase to
// the end of the line, cursor forward, cursor hidden and shown); any other
// makes the result say so, and the comparison fails.
std::string shownText(const std::string& bytes) {
  std::vector<std::vector<std::string>> lines(1);  // one UTF-8 character per cell
  std::size_t row = 0, column = 0;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(bytes[i]);
    if (c == '\r') {
      column = 0;
    } else if (c == '\n') {
      ++row;
      column = 0;
      if (lines.size() <= row) lines.resize(row + 1);
    } else if (c == '\t') {
      column = (column / 8 + 1) * 8;
    } else if (c == 0x1B) {
      std::size_t end = bytes.find_first_of("ABCDHJKhlm", i);
      if (end == std::string::npos || i + 1 >= bytes.size() || bytes[i + 1] != '[') return "unknown control";
      const std::string sequence = bytes.substr(i + 2, end - i - 1);
      if (sequence == "K") {
        if (lines[row].size() > column) lines[row].resize(column);
      } else if (sequence.back() == 'C') {
        column += sequence.size() == 1 ? 1 : std::stoul(sequence.substr(0, sequence.size() - 1));
      } else if (sequence != "?25l" && sequence != "?25h") {
        return "unknown control ESC [" + sequence;
      }
      i = end;
    } else {
      std::size_t length = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
      if (lines[row].size() <= column) lines[row].resize(column + 1, " ");
      lines[row][column++] = bytes.substr(i, length);
      i += length - 1;
    }
  }
  std::string shown;
  for (std::size_t k = 0; k < lines.size(); ++k) {
    std::string line;
    for (const std::string& cell : lines[k]) line += cell.empty() ? " " : cell;
    line.erase(line.find_last_not_of(' ') + 1);
    shown += line + (k + 1 < lines.size() ? "\n" : "");
  }
  return shown;
}

// Under a UTF-8 locale a terminal gets the texts as UTF-8, byte for byte.
// The Windows build writes to its console in UTF-16, which wine passes on
// to the terminal in the locale's encoding: there what the terminal shows
// is compared.
TEST(TerminalText, Utf8LocaleGetsUtf8) {
  for (const Locale& locale : kUtf8Locales) {
    for (const ConsoleRun& consoleRun : kRuns) {
      SCOPED_TRACE(std::string(locale.name) + ", " + consoleRun.name);
      auto result = run(consoleRun, true, locale.environment);
      EXPECT_EQ(result.exitStatus, 0);
      if (consoleRun.program.windows) {
        EXPECT_EQ(shownText(result.rawConsole), shownText(consoleRun.text));
      } else {
        EXPECT_EQ(result.rawConsole, consoleRun.text);
      }
    }
    // wine reads its locale as any program does; one UTF-8 locale is enough
    // to see the Windows console at work.
    if (kKivra.windows) break;
  }
}

// Under a locale that says nothing of the terminal's character set (the "C"
// locale's ASCII, or one that cannot be loaded) a terminal gets the code
// page 866 bytes, as before; a name keeps its own bytes among them.
TEST(TerminalText, OtherLocalesGetCp866) {
  if (kKivra.windows) GTEST_SKIP() << "a Windows console takes UTF-16 whatever the locale";
  const std::vector<ConsoleRun> runs = {
      {"kivra, usage", kKivra, {}, cp866(kKivraBanner + kKivraUsage)},
      {"pelso1, usage", kPelso1, {}, cp866(kPelso1Usage)},
      {"pelso2, usage", kPelso2, {}, cp866(kPelso2Usage)},
      {"kivra, a Cyrillic name", kKivra, {"файл.cpp"}, cp866(kKivraBanner) + openFailure(asCp866, "файл.cpp")},
  };
  for (const Locale& locale : kOtherLocales) {
    for (const ConsoleRun& consoleRun : runs) {
      SCOPED_TRACE(std::string(locale.name) + ", " + consoleRun.name);
      auto result = run(consoleRun, true, locale.environment);
      EXPECT_EQ(result.exitStatus, 0);
      EXPECT_EQ(result.rawConsole, consoleRun.text);
    }
  }
}

// Through a pipe nothing changes, even under a UTF-8 locale: the code page
// 866 bytes, and a name as the program received it: its UTF-8 bytes, from
// the Windows build too (which has it from the UTF-16 command line), so that
// both builds write the same bytes. The Windows build ends its lines in
// CR LF there, as Windows programs do.
TEST(PipedText, StaysCp866UnderAUtf8Locale) {
  const std::vector<ConsoleRun> runs = {
      {"kivra, usage", kKivra, {}, cp866(kKivraBanner + kKivraUsage)},
      {"pelso1, usage", kPelso1, {}, cp866(kPelso1Usage)},
      {"pelso2, usage", kPelso2, {}, cp866(kPelso2Usage)},
      {"kivra, a name with a Latin letter", kKivra, {"café.cpp"},
       cp866(kKivraBanner) + openFailure(asCp866, "caf\xC3\xA9.cpp")},
      {"kivra, a Cyrillic name", kKivra, {"файл.cpp"},
       cp866(kKivraBanner) + openFailure(asCp866, "\xD1\x84\xD0\xB0\xD0\xB9\xD0\xBB.cpp")},
  };
  for (const ConsoleRun& consoleRun : runs) {
    SCOPED_TRACE(consoleRun.name);
    auto result = run(consoleRun, false, {"LC_ALL=C.UTF-8", "LC_CTYPE", "LANG"});
    EXPECT_EQ(result.exitStatus, 0);
    std::string expected = consoleRun.text;
    if (consoleRun.program.windows) {
      std::string withCrLf;
      for (char c : expected) withCrLf += c == '\n' ? std::string("\r\n") : std::string(1, c);
      expected = withCrLf;
    }
    EXPECT_EQ(result.rawConsole, expected);
  }
}

// A terminal under a locale of an 8-bit character set, made for the test
// with localedef in a folder of its own (LOCPATH), so the machine need not
// have it installed; where it cannot be made, its case is skipped.
struct CharsetCase {
  const char* name;     // the case's name in the test's
  const char* source;   // the locale localedef reads
  const char* charmap;  // its character set
  // The expected texts, in that character set.
  std::string banner;      // kivra's title, author and empty lines
  std::string done;        // "Файл отформатирован!" and its line ends
  std::string cannotOpen;  // "Файл " and " не открывается ..." around a name
  std::string name8bit;    // a file name as typed under that locale
};

const CharsetCase kCharsetCases[] = {
    {"KOI8_R", "ru_RU", "KOI8-R",
     "\xE6\xCF\xD2\xCD\xC1\xD4\xC9\xDA\xC1\xD4\xCF\xD2 CPP-\xC6\xC1\xCA\xCC\xCF\xD7. "
     "\xEC\xC1\xC2\xCF\xD2\xC1\xD4\xCF\xD2\xCE\xC1\xD1 \xD2\xC1\xC2\xCF\xD4\xC1 2.\n"
     "\xE1\xD7\xD4\xCF\xD2: \xD5\xDE\xC5\xC2\xCE\xD9\xCA \xD0\xD2\xCF\xC5\xCB\xD4, 2026 \xC7.\n\n",
     "\xE6\xC1\xCA\xCC \xCF\xD4\xC6\xCF\xD2\xCD\xC1\xD4\xC9\xD2\xCF\xD7\xC1\xCE!\n\n",
     "\xE6\xC1\xCA\xCC %s \xCE\xC5 \xCF\xD4\xCB\xD2\xD9\xD7\xC1\xC5\xD4\xD3\xD1 ...",
     "\xC6\xC1\xCA\xCC.cpp"},
    {"CP1251", "ru_RU", "CP1251",
     "\xD4\xEE\xF0\xEC\xE0\xF2\xE8\xE7\xE0\xF2\xEE\xF0 CPP-\xF4\xE0\xE9\xEB\xEE\xE2. "
     "\xCB\xE0\xE1\xEE\xF0\xE0\xF2\xEE\xF0\xED\xE0\xFF \xF0\xE0\xE1\xEE\xF2\xE0 2.\n"
     "\xC0\xE2\xF2\xEE\xF0: \xF3\xF7\xE5\xE1\xED\xFB\xE9 \xEF\xF0\xEE\xE5\xEA\xF2, 2026 \xE3.\n\n",
     "\xD4\xE0\xE9\xEB \xEE\xF2\xF4\xEE\xF0\xEC\xE0\xF2\xE8\xF0\xEE\xE2\xE0\xED!\n\n",
     "\xD4\xE0\xE9\xEB %s \xED\xE5 \xEE\xF2\xEA\xF0\xFB\xE2\xE0\xE5\xF2\xF1\xFF ...",
     "\xF4\xE0\xE9\xEB.cpp"},
    {"ISO_8859_5", "ru_RU", "ISO-8859-5",
     "\xC4\xDE\xE0\xDC\xD0\xE2\xD8\xD7\xD0\xE2\xDE\xE0 CPP-\xE4\xD0\xD9\xDB\xDE\xD2. "
     "\xBB\xD0\xD1\xDE\xE0\xD0\xE2\xDE\xE0\xDD\xD0\xEF \xE0\xD0\xD1\xDE\xE2\xD0 2.\n"
     "\xB0\xD2\xE2\xDE\xE0: \xE3\xE7\xD5\xD1\xDD\xEB\xD9 \xDF\xE0\xDE\xD5\xDA\xE2, 2026 \xD3.\n\n",
     "\xC4\xD0\xD9\xDB \xDE\xE2\xE4\xDE\xE0\xDC\xD0\xE2\xD8\xE0\xDE\xD2\xD0\xDD!\n\n",
     "\xC4\xD0\xD9\xDB %s \xDD\xD5 \xDE\xE2\xDA\xE0\xEB\xD2\xD0\xD5\xE2\xE1\xEF ...",
     "\xE4\xD0\xD9\xDB.cpp"},
    // A set without Russian letters: each shows as "?", the rest as it is.
    {"ISO_8859_1", "en_US", "ISO-8859-1",
     "???????????? CPP-??????. ???????????? ?????? 2.\n"
     "?????: ??????? ??????, 2026 ?.\n\n",
     "???? ??????????????" "!\n\n",  // apart, or "??!" would read as a trigraph
     "???? %s ?? ??????????? ...",
     "caf\xE9.cpp"},
    // The programs' own code page: the bytes as they are.
    {"IBM866", "ru_RU", "IBM866",
     "\x94\xAE\xE0\xAC\xA0\xE2\xA8\xA7\xA0\xE2\xAE\xE0 CPP-\xE4\xA0\xA9\xAB\xAE\xA2. "
     "\x8B\xA0\xA1\xAE\xE0\xA0\xE2\xAE\xE0\xAD\xA0\xEF \xE0\xA0\xA1\xAE\xE2\xA0 2.\n"
     "\x80\xA2\xE2\xAE\xE0: \xE3\xE7\xA5\xA1\xAD\xEB\xA9 \xAF\xE0\xAE\xA5\xAA\xE2, 2026 \xA3.\n\n",
     "\x94\xA0\xA9\xAB \xAE\xE2\xE4\xAE\xE0\xAC\xA0\xE2\xA8\xE0\xAE\xA2\xA0\xAD!\n\n",
     "\x94\xA0\xA9\xAB %s \xAD\xA5 \xAE\xE2\xAA\xE0\xEB\xA2\xA0\xA5\xE2\xE1\xEF ...",
     "\xE4\xA0\xA9\xAB.cpp"},
};

std::string localeName(const CharsetCase& charsetCase) {
  return std::string(charsetCase.source) + "." + charsetCase.charmap;
}

// Makes the case's locale in folder; what localedef said when it could not.
std::string makeLocale(const CharsetCase& charsetCase, const TempDir& folder) {
  const std::string command = std::string("localedef -i ") + charsetCase.source + " -f " + charsetCase.charmap +
                              " '" + folder.file(localeName(charsetCase)) + "' 2>&1";
  std::string said;
  int status = -1;
  if (std::FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[256];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) said.append(buffer, n);
    status = pclose(pipe);
  }
  if (status == 0) return {};
  return "localedef cannot make " + localeName(charsetCase) + (said.empty() ? std::string() : ": " + said);
}

class TerminalCharset : public testing::TestWithParam<CharsetCase> {};

// The case by its name in test listings, not as the bytes of the struct.
void PrintTo(const CharsetCase& charsetCase, std::ostream* out) { *out << charsetCase.name; }

// kivra formats a file and fails to open one named in the locale's own
// encoding: its texts come in the terminal's character set, the name as it
// was typed.
TEST_P(TerminalCharset, GetsTheTextsInItsCharacterSet) {
  const CharsetCase& charsetCase = GetParam();
  if (kKivra.windows) GTEST_SKIP() << "a Windows console takes UTF-16 whatever the locale";
  TempDir locales;
  if (std::string failure = makeLocale(charsetCase, locales); !failure.empty()) GTEST_SKIP() << failure;

  TempDir dir;
  testsupport::writeFile(dir.file("a.cpp"), "int main(){return 0;}\r\n");
  RunOptions options{dir.path()};
  options.terminal = true;
  options.environment = {"LOCPATH=" + locales.path(), "LC_ALL=" + localeName(charsetCase), "LC_CTYPE", "LANG"};

  auto formatted = testsupport::runProgram(kKivra, {"-n2", "a.cpp"}, options);
  EXPECT_EQ(formatted.exitStatus, 0);
  EXPECT_EQ(formatted.rawConsole, charsetCase.banner + charsetCase.done);

  std::string cannotOpen = charsetCase.cannotOpen;
  cannotOpen.replace(cannotOpen.find("%s"), 2, charsetCase.name8bit);
  auto missing = testsupport::runProgram(kKivra, {"-n2", charsetCase.name8bit}, options);
  EXPECT_EQ(missing.exitStatus, 0);
  EXPECT_EQ(missing.rawConsole, charsetCase.banner + cannotOpen);
}

std::string caseName(const testing::TestParamInfo<CharsetCase>& charsetCase) { return charsetCase.param.name; }

INSTANTIATE_TEST_SUITE_P(Locales, TerminalCharset, testing::ValuesIn(kCharsetCases), caseName);

}  // namespace
