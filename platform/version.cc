#include "platform/version.h"

namespace platform {

// KIVRA_VERSION comes from the build (platform/CMakeLists.txt), so the
// version is written in one place only.
std::string_view programVersion() { return KIVRA_VERSION; }

bool asksForVersion(const std::vector<std::string>& args) { return args.size() == 1 && args[0] == "--version"; }

std::string versionLine(std::string_view programName) {
  return std::string(programName) + " " + std::string(programVersion());
}

}  // namespace platform
