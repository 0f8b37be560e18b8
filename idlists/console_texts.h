// The console texts both identifier writers share, in code page 866. Each
// program keeps its own title and the first usage line beside its entry; the
// texts all three programs share are in platform/shared_texts.h.
#pragma once

#include "platform/cp866.h"

namespace pelso {

// "выходног" is the programs' own spelling, and the line ends in a space
// before its extra line end; both stay as users have always seen them.
inline constexpr platform::Cp866Text kUsageCount = "\t   n - число идентификаторов";
inline constexpr platform::Cp866Text kUsageFileName = "\t   file_name - имя выходног файла \n";

inline constexpr platform::Cp866Text kOpenFailure = "\nНе могу открыть указанный файл\n";

}  // namespace pelso
