// The console texts both identifier writers share, in code page 866. Each
// program keeps its own title and the first usage line beside its entry.
#pragma once

#include "platform/cp866.h"

namespace pelso {

inline constexpr platform::Cp866Text kAuthorLine = "Автор: учебный проект, 2026 г.";

// "выходног" is the programs' own spelling, and the line ends in a space
// before its extra line end; both stay as users have always seen them.
inline constexpr platform::Cp866Text kUsageCount = "\t   n - число идентификаторов";
inline constexpr platform::Cp866Text kUsageFileName = "\t   file_name - имя выходног файла \n";

inline constexpr platform::Cp866Text kOpenFailure = "\nНе могу открыть указанный файл\n";

/// Said when a write or the close failed (disk full, file size limit), so a
/// short file is not taken for a finished one; "%s" is the file name.
inline constexpr platform::Cp866Text kWriteFailure = "Ошибка записи файла %s: файл неполон";

}  // namespace pelso
