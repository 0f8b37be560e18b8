// What kivra writes on the console, written out here as the user sees it
// (not taken from the program's own constants, so a garbled text fails).
#pragma once

#include <string>

#include "tests/support/run_program.h"

namespace kivraconsole {

/// One console line: its code page 866 bytes and a line end.
inline std::string line(const std::string& utf8) { return testsupport::cp866(utf8) + "\n"; }

/// The two lines and the empty one that every run begins with.
inline std::string banner() {
  return line("Форматизатор CPP-файлов. Лабораторная работа 2.") + line("Автор: учебный проект, 2026 г.") + "\n";
}

}  // namespace kivraconsole
