// PELSO2: writes a given number of identifiers, each a prefix and the line's
// serial number, one per line, to a named file, as test data for a hash function.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "idlists/console_texts.h"
#include "idlists/identifier_lines.h"
#include "platform/console.h"
#include "platform/conversions.h"
#include "platform/file_system.h"
#include "platform/interrupts.h"
#include "platform/program_entry.h"
#include "platform/shared_texts.h"
#include "platform/text_stream.h"
#include "platform/version.h"

namespace {

constexpr platform::Cp866Text kTitle = "Лабораторная работа 3. Исследование хэш-функции.(Приложение 2)";
constexpr platform::Cp866Text kUsageCall = "\n  PELSO.COM <n> <pref> <file_name>";
constexpr platform::Cp866Text kUsagePrefix = "\t   pref - префикс";
constexpr std::string_view kUsage[] = {kUsageCall, pelso::kUsageCount, kUsagePrefix, pelso::kUsageFileName};

}  // namespace

int programMain(const std::vector<std::string>& args) {
  platform::ignoreWriteSignals();
  platform::removeTemporaryOnInterrupt();
  platform::Console console;
  console.putLine(kTitle);
  console.putLine(platform::texts::kAuthorLine);
  // Tested before the argument count, so a version request with fewer than three arguments is
  // answered instead of bringing up the usage lines.
  if (platform::asksForVersion(args)) {
    console.putLine(platform::versionLine("pelso2"));
    return 0;
  }
  if (args.size() < 3) {
    for (std::string_view line : kUsage) console.putLine(line);
    return 0;
  }
  // A count of zero or below still opens the file, but the writer's loop then adds no lines.
  std::int16_t idCount = platform::toInt16(platform::dosAtol(args[0]));
  const std::string& idPrefix = args[1];
  const std::string& fileName = args[2];
  platform::DosFileOutput out(fileName);
  if (!out.isOpen()) {
    console.putLine(pelso::kOpenFailure);
    return 0;
  }
  // A count of 2 with the prefix ab writes ab000 and ab001. The call returns nothing, so it gives
  // no sign here of a failed write.
  pelso::writeNumberedIdentifiers(out, idCount, idPrefix);
  // The result of close is where this program learns that writing failed; the message goes to the
  // console and the exit code stays 0.
  if (!out.close()) console.putLineFormatted(platform::texts::kWriteFailure, fileName);
  return 0;
}
