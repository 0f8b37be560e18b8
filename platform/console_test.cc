#include "platform/console.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/cp866.h"
#ifndef _WIN32
#include "platform/console_posix.h"
#endif

namespace platform {
namespace {

// What a Console writes through a StreamSink, caught in memory.
class CapturedConsole {
 public:
  CapturedConsole(std::unique_ptr<TextEncoder> encoder, bool crlfLineEnds) {
    stream_ = open_memstream(&data_, &size_);
    console_ = std::make_unique<Console>(std::make_unique<StreamSink>(stream_, std::move(encoder), crlfLineEnds));
  }
  ~CapturedConsole() {
    console_.reset();
    std::fclose(stream_);
    std::free(data_);
  }
  Console& console() { return *console_; }
  std::string bytes() {
    std::fflush(stream_);
    return {data_, size_};
  }

 private:
  char* data_ = nullptr;
  std::size_t size_ = 0;
  std::FILE* stream_ = nullptr;
  std::unique_ptr<Console> console_;
};

constexpr Cp866Text kFailure = "Файл %s не открывается ...";
constexpr Cp866Text kDone = "Файл отформатирован!\n";

std::unique_ptr<TextEncoder> asCp866() { return nullptr; }
std::unique_ptr<TextEncoder> asUtf8() { return std::make_unique<Utf8Encoder>(); }
#ifndef _WIN32
std::unique_ptr<TextEncoder> asKoi8r() { return IconvEncoder::open("KOI8-R"); }
#endif

// Each row writes the same calls: a line with a line end of its own inside,
// and the open-failure text for a name given in UTF-8 and one given in code
// page 866 bytes. The names must come out as they went in, whatever the
// program's own texts become.
TEST(Console, OwnTextsTakeTheEncodingNamesStayAsGiven) {
  const std::string utf8Name = "прог.cpp";
  const std::string cp866Name = "\xAF\xE0\xAE\xA3.cpp";  // "прог.cpp" in code page 866
  struct Row { const char* name; std::unique_ptr<TextEncoder> (*encoder)(); bool crlf; std::string expected; };
  std::vector<Row> rows = {
      {"bytes, as a pipe receives them", asCp866, false,
       "\x94\xA0\xA9\xAB \xAE\xE2\xE4\xAE\xE0\xAC\xA0\xE2\xA8\xE0\xAE\xA2\xA0\xAD!\n\n"
       "\x94\xA0\xA9\xAB " + utf8Name + " \xAD\xA5 \xAE\xE2\xAA\xE0\xEB\xA2\xA0\xA5\xE2\xE1\xEF ..."
       "\x94\xA0\xA9\xAB " + cp866Name + " \xAD\xA5 \xAE\xE2\xAA\xE0\xEB\xA2\xA0\xA5\xE2\xE1\xEF ...\n"},
      {"UTF-8, as a UTF-8 terminal shows them", asUtf8, false,
       "Файл отформатирован!\n\nФайл " + utf8Name + " не открывается ...Файл " + cp866Name +
           " не открывается ...\n"},
      {"UTF-8 with CR LF", asUtf8, true,
       "Файл отформатирован!\r\n\r\nФайл " + utf8Name + " не открывается ...Файл " + cp866Name +
           " не открывается ...\r\n"},
  };
#ifndef _WIN32
  rows.push_back({"KOI8-R, as a KOI8-R terminal shows them", asKoi8r, false,
                  "\xE6\xC1\xCA\xCC \xCF\xD4\xC6\xCF\xD2\xCD\xC1\xD4\xC9\xD2\xCF\xD7\xC1\xCE!\n\n"
                  "\xE6\xC1\xCA\xCC " + utf8Name + " \xCE\xC5 \xCF\xD4\xCB\xD2\xD9\xD7\xC1\xC5\xD4\xD3\xD1 ..."
                  "\xE6\xC1\xCA\xCC " + cp866Name + " \xCE\xC5 \xCF\xD4\xCB\xD2\xD9\xD7\xC1\xC5\xD4\xD3\xD1 ...\n"});
#endif
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    CapturedConsole captured(row.encoder(), row.crlf);
    captured.console().putLine(kDone);
    captured.console().putFormatted(kFailure, utf8Name);
    captured.console().putLineFormatted(kFailure, cp866Name);
    EXPECT_EQ(captured.bytes(), row.expected);
  }
}

TEST(Console, OnlyTheFirstPlaceholderTakesTheName) {
  struct Row { const char* name; std::string format; std::string fileName; std::string expected; } rows[] = {
      {"no placeholder", "plain", "x.c", "plain"},
      {"two placeholders", "a %s b %s", "x.c", "a x.c b %s"},
      {"the placeholder alone", "%s", "x.c", "x.c"},
      {"a name that holds a placeholder", "[%s] %s", "<%s>", "[<%s>] %s"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    CapturedConsole captured(asUtf8(), false);
    captured.console().putFormatted(row.format, row.fileName);
    EXPECT_EQ(captured.bytes(), row.expected);
  }
}

#ifndef _WIN32
// Letters, letters only some sets have, box drawing and signs, in code page
// 866: "Фа", "Єї", "Ё", "═", "№", "°", a no-break space and a line end.
const std::string kMixed = "\x94\xA0" "\xF2\xF5" "\xF0" "\xCD" "\xFC" "\xF8" "\xFF" "\n";

std::string encoded(TextEncoder& encoder, const std::string& cp866) {
  std::string out;
  encoder.append(cp866, out);
  return out;
}

// Each character a set has no form for becomes one "?", and the characters
// around it keep their places.
TEST(IconvEncoder, EachCharacterTheSetLacksBecomesOneQuestionMark) {
  struct Row { const char* charset; std::string expected; } rows[] = {
      {"KOI8-R", "\xE6\xC1" "??" "\xB3" "\xA0" "?" "\x9C" "\x9A" "\n"},
      {"CP1251", "\xD4\xE0" "\xAA\xBF" "\xA8" "?" "\xB9" "\xB0" "\xA0" "\n"},
      {"ISO-8859-5", "\xC4\xD0" "\xA4\xF7" "\xA1" "?" "\xF0" "?" "\xA0" "\n"},
      {"ISO-8859-1", "???????" "\xB0" "\xA0" "\n"},
      {"ANSI_X3.4-1968", "?????????\n"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.charset);
    auto encoder = IconvEncoder::open(row.charset);
    ASSERT_NE(encoder, nullptr);
    EXPECT_EQ(encoded(*encoder, kMixed), row.expected);
    // The same encoder again: nothing of the last text stays behind.
    EXPECT_EQ(encoded(*encoder, kMixed), row.expected);
  }
}

// Texts far longer than one round of conversion, converted and not, come
// out whole.
TEST(IconvEncoder, LongTextsComeOutWhole) {
  auto koi8r = IconvEncoder::open("KOI8-R");
  ASSERT_NE(koi8r, nullptr);
  EXPECT_EQ(encoded(*koi8r, std::string(1000, '\x94')), std::string(1000, '\xE6'));  // Ф
  EXPECT_EQ(encoded(*koi8r, std::string(1000, '\xF2')), std::string(1000, '?'));     // Є
  auto utf8 = IconvEncoder::open("UTF-8");
  ASSERT_NE(utf8, nullptr);
  std::string expected;
  for (int i = 0; i < 500; ++i) expected += "\xE2\x95\x90";  // ═
  EXPECT_EQ(encoded(*utf8, std::string(500, '\xCD')), expected);
}

// The C library reads code page 866 as the programs' own table does, so
// every other character set gets the letters the programs mean.
TEST(IconvEncoder, ReadsCodePage866AsTheTableDoes) {
  std::string all;
  for (int byte = 0; byte < 256; ++byte) all += static_cast<char>(byte);
  auto utf8 = IconvEncoder::open("UTF-8");
  ASSERT_NE(utf8, nullptr);
  EXPECT_EQ(encoded(*utf8, all), cp866ToUtf8(all));
}

TEST(IconvEncoder, NoneForACharacterSetIconvDoesNotKnow) { EXPECT_EQ(IconvEncoder::open("NO-SUCH-SET"), nullptr); }

// The character set a terminal's locale names decides what it gets;
// "unchanged" is the code page 866 bytes as they are.
TEST(TerminalEncoder, FollowsTheLocalesCharacterSet) {
  const std::string unchanged = kMixed;
  const std::string utf8 = "\xD0\xA4\xD0\xB0\xD0\x84\xD1\x97\xD0\x81\xE2\x95\x90\xE2\x84\x96\xC2\xB0\xC2\xA0\n";
  struct Row { const char* codeset; std::string expected; } rows[] = {
      {"UTF-8", utf8},
      {"utf8", utf8},
      {"KOI8-R", "\xE6\xC1" "??" "\xB3" "\xA0" "?" "\x9C" "\x9A" "\n"},
      {"CP1251", "\xD4\xE0" "\xAA\xBF" "\xA8" "?" "\xB9" "\xB0" "\xA0" "\n"},
      {"ISO-8859-5", "\xC4\xD0" "\xA4\xF7" "\xA1" "?" "\xF0" "?" "\xA0" "\n"},
      {"IBM866", unchanged},
      {"CP866", unchanged},
      // The "C" locale, and a locale that could not be loaded.
      {"ANSI_X3.4-1968", unchanged},
      {"", unchanged},
      {"NO-SUCH-SET", unchanged},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.codeset);
    auto encoder = terminalEncoder(row.codeset);
    EXPECT_EQ(encoder ? encoded(*encoder, kMixed) : kMixed, row.expected);
  }
}
#endif

}  // namespace
}  // namespace platform
