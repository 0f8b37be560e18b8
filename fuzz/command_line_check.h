// What reading any command line must keep: options within their ranges and
// an output name that differs from the input name in at most one "~".
#pragma once

#include <string>
#include <string_view>

namespace kivra::fuzz {

/// Splits data at NUL bytes into arguments (a real argument holds no NUL;
/// empty data is no argument at all),
/// reads them as the program's arguments after its name and makes the output
/// name of the input name, and of every argument as if it were one. Returns
/// what is wrong, or an empty string.
std::string checkCommandLine(std::string_view data);

}  // namespace kivra::fuzz
