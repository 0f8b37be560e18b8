// The console texts of the formatter alone (the author line and the write
// failure are shared with the identifier writers: platform/shared_texts.h).
// Written as UTF-8, they leave the program as code page 866 bytes.
#pragma once

#include <array>

#include "platform/cp866.h"

namespace kivra::texts {

using platform::Cp866Text;

inline constexpr Cp866Text kTitle = "Форматизатор CPP-файлов. Лабораторная работа 2.";

// In "всегда c новой" and "комментарии c xx" the "c" is the Latin letter; in
// "с отступом" it is the Cyrillic one. The "x" of "-tx" and "x пробелов" is Latin.
inline constexpr std::array<Cp866Text<128>, 11> kUsage = {{
    {"Как меня запустить :"},
    {"KIVRA.COM  <ключи> <CPP-файл>"},
    {"<ключи> :"},
    {"\t-n1\t     `{` - всегда c новой строки без отступа"},
    {"\t-n2\t     `{` - никогда не переносится"},
    {"\t-n3\t     `{` - всегда c новой строки с отступом"},
    {"\t-tx\t     0 -   вставлять символ TAB при отступе"},
    {"\t\t     1..8  вставлять x пробелов"},
    {"\t-fxx:yy[:z]  форматировать комментарии c xx по yy позиции"},
    {"\t-s\t     несколько команд на одной строке"},
    {"\t-e\t     `=` выделять пробелами"},
}};

inline constexpr Cp866Text kOpenFailure = "Файл %s не открывается ...";
inline constexpr Cp866Text kDone = "Файл отформатирован!\n";

// Our own answers where the run cannot report success.
inline constexpr Cp866Text kSameFile = "Файл %s совпадает с исходным: он не перезаписан, ничего не записано";
inline constexpr Cp866Text kReadFailure = "Ошибка чтения файла %s: форматирование прервано";

}  // namespace kivra::texts
