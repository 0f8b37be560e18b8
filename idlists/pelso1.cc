// PELSO1: writes a given number of random identifiers, one per line, to a
// named file, as test data for a hash function.
#include <cstdint>
#include <ctime>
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

constexpr platform::Cp866Text kTitle = "Лабораторная работа 3. Исследование хэш-функции.(Приложение 1)";
constexpr platform::Cp866Text kUsageCall = "\n  PELSO.COM <n> <file_name>";
constexpr std::string_view kUsage[] = {kUsageCall, pelso::kUsageCount, pelso::kUsageFileName};

// The clock's seconds modulo 65536: runs within one second write the same file.
std::uint16_t clockSeed() {
  return static_cast<std::uint16_t>(static_cast<std::uint64_t>(std::time(nullptr)) & 0xFFFFu);
}

}  // namespace

int programMain(const std::vector<std::string>& args) {
  platform::ignoreWriteSignals();
  platform::removeTemporaryOnInterrupt();
  platform::Console console;
  console.putLine(kTitle);
  console.putLine(platform::texts::kAuthorLine);
  if (platform::asksForVersion(args)) {
    console.putLine(platform::versionLine("pelso1"));
    return 0;
  }
  if (args.size() < 2) {
    for (std::string_view line : kUsage) console.putLine(line);
    return 0;
  }
  std::int16_t idCount = platform::toInt16(platform::dosAtol(args[0]));
  const std::string& fileName = args[1];
  platform::DosFileOutput out(fileName);
  if (!out.isOpen()) {
    console.putLine(pelso::kOpenFailure);
    return 0;
  }
  pelso::writeRandomIdentifiers(out, idCount, clockSeed());
  if (!out.close()) console.putLineFormatted(platform::texts::kWriteFailure, fileName);
  return 0;
}
