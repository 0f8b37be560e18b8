// The version of the programs, the one the build's project declares.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform {

/// "1.0.0" and the like.
std::string_view programVersion();

/// Whether the arguments after the program name are "--version" and nothing
/// else. Only then is it asked for: with more on the command line the
/// argument keeps the meaning it has always had there (an option that does
/// nothing, a count that reads as 0).
bool asksForVersion(const std::vector<std::string>& args);

/// The line `--version` shows: the program's name, a space, the version.
std::string versionLine(std::string_view programName);

}  // namespace platform
