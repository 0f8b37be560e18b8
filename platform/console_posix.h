// How a POSIX terminal gets the console texts: in the character set of the
// user's locale, as the C library's iconv converts to it. What that set lacks
// shows as "?"; a set iconv does not know, or a locale that says nothing of
// the terminal (the "C" locale's ASCII), gets the code page 866 bytes, as a
// pipe does.
#pragma once

#include <iconv.h>

#include <memory>
#include <string>
#include <string_view>

#include "platform/console.h"

namespace platform {

/// Code page 866 text in another character set, through iconv; each
/// character the set has no form for becomes one "?".
class IconvEncoder final : public TextEncoder {
 public:
  /// The encoder to charset (a name iconv knows), or nullptr when iconv
  /// cannot convert code page 866 to it.
  static std::unique_ptr<IconvEncoder> open(const char* charset);
  ~IconvEncoder() override;
  IconvEncoder(const IconvEncoder&) = delete;
  IconvEncoder& operator=(const IconvEncoder&) = delete;

  void append(std::string_view cp866, std::string& out) override;

 private:
  explicit IconvEncoder(iconv_t converter) : converter_(converter) {}

  iconv_t converter_;
};

/// The encoder for a terminal whose locale's character set is codeset, as
/// nl_langinfo(CODESET) names it ("" when the locale could not be loaded):
/// nullptr where the code page 866 bytes go as they are.
std::unique_ptr<TextEncoder> terminalEncoder(std::string_view codeset);

}  // namespace platform
