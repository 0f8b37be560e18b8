// The start of each program. The system's own entry (program_entry_posix.cc,
// program_entry_windows.cc, in the program_entry library that each program
// links) hands the arguments to programMain, which each program defines.
#pragma once

#include <string>
#include <vector>

/// The program's own entry: args are the arguments after the program name,
/// on POSIX the bytes the system gave, on Windows made from the UTF-16
/// command line as UTF-8 (platform/unicode.h), whatever the code page. The
/// result is the exit status.
int programMain(const std::vector<std::string>& args);
