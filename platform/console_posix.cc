// Standard output on POSIX systems: a terminal gets the console texts in the
// character set of the user's locale (console_posix.h); anything else gets
// the code page 866 bytes.
#include "platform/console_posix.h"

#include <langinfo.h>
#include <locale.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "platform/console.h"

namespace platform {
namespace {

const iconv_t kNoConverter = reinterpret_cast<iconv_t>(static_cast<std::intptr_t>(-1));

// A character set's name as its spellings share it: "UTF-8", "utf8" and
// "UTF_8" all become "utf8", "ANSI_X3.4-1968" becomes "ansix341968".
std::string canonicalName(std::string_view codeset) {
  std::string name;
  for (char c : codeset) {
    if (c >= 'A' && c <= 'Z') {
      name += static_cast<char>(c - 'A' + 'a');
    } else if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
      name += c;
    }
  }
  return name;
}

bool namedAmong(const std::string& name, std::initializer_list<std::string_view> names) {
  for (std::string_view candidate : names)
    if (name == candidate) return true;
  return false;
}

// The character set of the user's locale (LC_ALL, then LC_CTYPE, then LANG);
// "" when the locale is named but cannot be loaded. The program's own locale
// is put back at once, so no character classification and no number format
// changes with the user's. (A locale object of its own, from newlocale,
// would not touch the program's at all, but the C library's newlocale keeps
// a copy of LOCPATH that it never frees, which a leak checker reports.)
std::string userCodeset() {
  const char* current = setlocale(LC_CTYPE, nullptr);
  const std::string own = current != nullptr ? current : "C";
  std::string codeset;
  if (setlocale(LC_CTYPE, "") != nullptr) {
    const char* name = nl_langinfo(CODESET);
    codeset = name != nullptr ? name : "";
  }
  setlocale(LC_CTYPE, own.c_str());
  return codeset;
}

}  // namespace

std::unique_ptr<IconvEncoder> IconvEncoder::open(const char* charset) {
  iconv_t converter = iconv_open(charset, "CP866");
  if (converter == kNoConverter) return nullptr;
  return std::unique_ptr<IconvEncoder>(new IconvEncoder(converter));
}

IconvEncoder::~IconvEncoder() { iconv_close(converter_); }

void IconvEncoder::append(std::string_view cp866, std::string& out) {
  // iconv takes its input through a pointer to non-const characters.
  std::string input(cp866);
  char* in = input.data();
  std::size_t inLeft = input.size();
  char buffer[256];
  auto convert = [&](char** from, std::size_t* fromLeft) {
    char* to = buffer;
    std::size_t toLeft = sizeof buffer;
    std::size_t result = iconv(converter_, from, fromLeft, &to, &toLeft);
    const int error = errno;
    out.append(buffer, static_cast<std::size_t>(to - buffer));
    return result != static_cast<std::size_t>(-1) ? 0 : error == 0 ? EILSEQ : error;
  };
  while (inLeft > 0) {
    const char* before = in;
    const std::size_t outBefore = out.size();
    const int error = convert(&in, &inLeft);
    if (error == 0) break;
    // The buffer is full: the rest goes on in the next round.
    if (error == E2BIG && (in != before || out.size() != outBefore)) continue;
    // A character the set has no form for (EILSEQ), or anything else iconv
    // may say: one "?" for it. Each code page 866 character is one byte, so
    // the next begins one byte on, and every round moves forward.
    out += '?';
    ++in;
    --inLeft;
  }
  // Back to the initial shift state, for character sets that have one.
  convert(nullptr, nullptr);
}

std::unique_ptr<TextEncoder> terminalEncoder(std::string_view codeset) {
  const std::string name = canonicalName(codeset);
  if (name == "utf8") return std::make_unique<Utf8Encoder>();
  // The program's own bytes are already this terminal's.
  if (namedAmong(name, {"cp866", "ibm866", "866", "csibm866"})) return nullptr;
  // Nothing set, or a locale that could not be loaded: the "C" locale's ASCII
  // has no Russian letter and says nothing of what the terminal shows, so the
  // bytes stay as they have always been written (and as a code page 866
  // terminal under that locale shows them), not a line of question marks.
  if (name.empty() || namedAmong(name, {"ansix341968", "ascii", "usascii"})) return nullptr;
  return IconvEncoder::open(std::string(codeset).c_str());
}

std::unique_ptr<ConsoleSink> standardOutputSink() {
  std::unique_ptr<TextEncoder> encoder;
  if (isatty(STDOUT_FILENO) == 1) encoder = terminalEncoder(userCodeset());
  return std::make_unique<StreamSink>(stdout, std::move(encoder), false);
}

}  // namespace platform
