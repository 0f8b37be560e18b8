// The console texts that all three programs write alike, in code page 866.
// Each program keeps its other texts beside its entry.
#pragma once

#include "platform/cp866.h"

namespace platform::texts {

/// The second line of every program's banner.
inline constexpr Cp866Text kAuthorLine = "Автор: учебный проект, 2026 г.";

/// Said when a write or the close failed (disk full, file size limit), so a
/// short file is not taken for a finished one; "%s" is the file name.
inline constexpr Cp866Text kWriteFailure = "Ошибка записи файла %s: файл неполон";

}  // namespace platform::texts
