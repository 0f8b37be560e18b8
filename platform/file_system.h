// What the programs need from the operating system beyond plain streams. This
// header is the same everywhere; each system has an implementation file of
// its own (file_system_posix.cc here), chosen by the build.
#pragma once

namespace platform {

/// Makes a write to a closed pipe or past the file-size limit fail like any
/// other write (the caller sees the error) instead of ending the program by a
/// signal. Called first thing by each program: a console whose reader has
/// gone must not stop the work, and a size limit must be reported.
void ignoreWriteSignals();

}  // namespace platform
