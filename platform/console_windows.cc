// Standard output on Windows. A console gets UTF-16 through WriteConsoleW, so
// that it shows the Russian text, and a name in any script, whatever its code
// page. Redirected output gets the code page 866 bytes with CR LF line ends,
// as Windows programs write text, and a name in the UTF-8 the program holds
// it in: the same bytes as from the Linux build, and no character lost, as
// one would be to a code page.
#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "platform/console.h"
#include "platform/cp866.h"
#include "platform/unicode.h"

namespace platform {
namespace {

class WideConsoleSink final : public ConsoleSink {
 public:
  explicit WideConsoleSink(HANDLE console) : console_(console) {}

  void writeText(std::string_view cp866) override {
    std::wstring wide;
    wide.reserve(cp866.size());
    for (char byte : cp866) wide += static_cast<wchar_t>(cp866CodePoint(static_cast<unsigned char>(byte)));
    writeWide(wide);
  }

  // The name is UTF-8 made from the UTF-16 command line
  // (program_entry_windows.cc), so it goes back to the very characters the
  // user typed.
  void writeName(std::string_view name) override {
    std::u16string wide = utf16ForDisplay(name);
    writeWide(std::wstring(wide.begin(), wide.end()));
  }

  void flush() override {}

 private:
  void writeWide(const std::wstring& text) {
    const wchar_t* rest = text.data();
    DWORD left = static_cast<DWORD>(text.size());
    while (left > 0) {
      DWORD written = 0;
      if (!WriteConsoleW(console_, rest, left, &written, nullptr) || written == 0) return;
      rest += written;
      left -= written;
    }
  }

  HANDLE console_;
};

}  // namespace

std::unique_ptr<ConsoleSink> standardOutputSink() {
  HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
  DWORD mode = 0;
  if (output != nullptr && output != INVALID_HANDLE_VALUE && GetConsoleMode(output, &mode))
    return std::make_unique<WideConsoleSink>(output);
  // The C library's text mode would add the CRs too, but might do more to the
  // bytes; binary mode and our own CR LF keep them exactly as written.
  _setmode(_fileno(stdout), _O_BINARY);
  return std::make_unique<StreamSink>(stdout, nullptr, true);
}

}  // namespace platform
