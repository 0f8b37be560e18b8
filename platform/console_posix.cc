// Standard output on POSIX systems: a terminal whose locale's character set
// is UTF-8 gets UTF-8; anything else gets the code page 866 bytes.
#include <langinfo.h>
#include <locale.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string_view>

#include "platform/console.h"

namespace platform {
namespace {

// "UTF-8" as the C library names the character set, in any case and with or
// without the dash.
bool namesUtf8(std::string_view codeset) {
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  std::string_view expected = codeset.size() == 5 ? "utf-8" : "utf8";
  if (codeset.size() != expected.size()) return false;
  for (std::size_t i = 0; i < codeset.size(); ++i)
    if (lower(codeset[i]) != expected[i]) return false;
  return true;
}

// The character set of the user's locale (LC_ALL, then LC_CTYPE, then LANG),
// asked of a locale object of its own: the program's locale stays "C", so no
// character classification and no number format changes with the user's.
bool userLocaleIsUtf8() {
  locale_t user = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(nullptr));
  // A locale that is named but not installed: the C library falls back to
  // "C", whose character set is ASCII.
  if (user == static_cast<locale_t>(nullptr)) return false;
  const char* codeset = nl_langinfo_l(CODESET, user);
  bool utf8 = codeset != nullptr && namesUtf8(codeset);
  freelocale(user);
  return utf8;
}

}  // namespace

std::unique_ptr<ConsoleSink> standardOutputSink() {
  bool utf8 = isatty(STDOUT_FILENO) == 1 && userLocaleIsUtf8();
  return std::make_unique<StreamSink>(stdout, utf8 ? ConsoleEncoding::kUtf8 : ConsoleEncoding::kCp866, false);
}

}  // namespace platform
