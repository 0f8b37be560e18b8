// The console texts that all three programs write alike, in code page 866.
// Each program keeps its other texts beside its entry.
#pragma once

#include "platform/cp866.h"

namespace platform::texts {

/// The second line of every program's banner.
inline constexpr Cp866Text kAuthorLine = "Автор: учебный проект, 2026 г.";

/// Said when a write or the close failed (disk full, file size limit), in
/// place of success; "%s" is the output name. What stood under that name
/// before is left as it was, so the text says the file was not written.
inline constexpr Cp866Text kWriteFailure = "Ошибка записи файла %s: файл не записан";

}  // namespace platform::texts
