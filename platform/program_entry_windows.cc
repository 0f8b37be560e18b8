// The entry on Windows: wmain (the programs link with -municode) receives the
// command line as the C library splits it, in UTF-16, so that a name in any
// script arrives whole; the "A" arguments of main would hold only what the
// ANSI code page can say, with "?" for the rest.
#include <string>
#include <vector>

#include "platform/program_entry.h"
#include "platform/unicode.h"

int wmain(int argc, wchar_t** argv) {
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) {
    std::wstring_view wide(argv[i]);
    args.push_back(platform::utf8FromUtf16(std::u16string(wide.begin(), wide.end())));
  }
  return programMain(args);
}
