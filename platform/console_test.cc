#include "platform/console.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "platform/cp866.h"

namespace platform {
namespace {

// What a Console writes through a StreamSink, caught in memory.
class CapturedConsole {
 public:
  CapturedConsole(ConsoleEncoding encoding, bool crlfLineEnds) {
    stream_ = open_memstream(&data_, &size_);
    console_ = std::make_unique<Console>(std::make_unique<StreamSink>(stream_, encoding, crlfLineEnds));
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

// Each row writes the same calls: a line with a line end of its own inside,
// and the open-failure text for a name given in UTF-8 and one given in code
// page 866 bytes. The names must come out as they went in, whatever the
// program's own texts become.
TEST(Console, OwnTextsTakeTheEncodingNamesStayAsGiven) {
  const std::string utf8Name = "прог.cpp";
  const std::string cp866Name = "\xAF\xE0\xAE\xA3.cpp";  // "прог.cpp" in code page 866
  struct Row { const char* name; ConsoleEncoding encoding; bool crlf; std::string expected; } rows[] = {
      {"bytes, as a pipe receives them", ConsoleEncoding::kCp866, false,
       "\x94\xA0\xA9\xAB \xAE\xE2\xE4\xAE\xE0\xAC\xA0\xE2\xA8\xE0\xAE\xA2\xA0\xAD!\n\n"
       "\x94\xA0\xA9\xAB " + utf8Name + " \xAD\xA5 \xAE\xE2\xAA\xE0\xEB\xA2\xA0\xA5\xE2\xE1\xEF ..."
       "\x94\xA0\xA9\xAB " + cp866Name + " \xAD\xA5 \xAE\xE2\xAA\xE0\xEB\xA2\xA0\xA5\xE2\xE1\xEF ...\n"},
      {"UTF-8, as a UTF-8 terminal shows them", ConsoleEncoding::kUtf8, false,
       "Файл отформатирован!\n\nФайл " + utf8Name + " не открывается ...Файл " + cp866Name +
           " не открывается ...\n"},
      {"UTF-8 with CR LF", ConsoleEncoding::kUtf8, true,
       "Файл отформатирован!\r\n\r\nФайл " + utf8Name + " не открывается ...Файл " + cp866Name +
           " не открывается ...\r\n"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    CapturedConsole captured(row.encoding, row.crlf);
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
    CapturedConsole captured(ConsoleEncoding::kUtf8, false);
    captured.console().putFormatted(row.format, row.fileName);
    EXPECT_EQ(captured.bytes(), row.expected);
  }
}

}  // namespace
}  // namespace platform
