#include "formatter/command_line.h"

#include <cstdint>

#include "platform/conversions.h"
#include "platform/unicode.h"

namespace kivra {

using platform::toInt16;

namespace {

// Characters count as signed 8-bit values, the way the DOS compiler saw them,
// and a character past the end of an argument is its terminating NUL.
int charAt(std::string_view arg, std::size_t i) {
  return i < arg.size() ? static_cast<std::int8_t>(static_cast<unsigned char>(arg[i])) : 0;
}

// Accumulates a field of "-f": every character counts as a digit, digit or not.
std::int16_t readField(std::string_view arg, std::size_t& i) {
  std::int16_t value = 0;
  for (; i < arg.size() && arg[i] != ':'; ++i) value = toInt16(value * 10 + (charAt(arg, i) - '0'));
  return value;
}

void applyCommentFields(std::string_view arg, FormatterOptions& o) {
  std::size_t i = 2;
  o.commentColumn = readField(arg, i);
  if (o.commentColumn < 0 || o.commentColumn > 160) o.commentColumn = 45;
  if (i >= arg.size()) return;

  ++i;
  o.commentMargin = readField(arg, i);
  // Compared only here: the fallback 80 is not checked against the column.
  if (o.commentColumn >= o.commentMargin || o.commentMargin > 160) o.commentMargin = 80;
  if (i >= arg.size()) return;

  // The third field is read from its ":" on, one character at a time: the
  // last character decides, and an empty field leaves ":" - '0', which is 10.
  for (; i < arg.size(); ++i) o.tabWidth = toInt16(charAt(arg, i) - '0');
  if (o.tabWidth < 1 || o.tabWidth > 8) o.tabWidth = 8;
}

}  // namespace

void applyOption(std::string_view arg, FormatterOptions& o) {
  switch (charAt(arg, 1)) {
    case 'e': o.spaceAssign = 1; break;
    case 's': o.joinStatements = 1; break;
    case 'n':
      o.braceStyle = toInt16(charAt(arg, 2) - '0');
      if (o.braceStyle < 0 || o.braceStyle > 3) o.braceStyle = 1;
      break;
    case 't':
      o.indentSpaces = toInt16(charAt(arg, 2) - '0');
      if (o.indentSpaces < 0 || o.indentSpaces > 8) o.indentSpaces = 0;
      break;
    case 'f': applyCommentFields(arg, o); break;
    default: break;  // selects nothing, says nothing
  }
}

CommandLine parseCommandLine(const std::vector<std::string_view>& args) {
  CommandLine result;
  for (std::string_view arg : args) {
    if (arg.empty() || arg[0] != '-') {
      result.inputName = std::string(arg);
      break;
    }
    applyOption(arg, result.options);
  }
  return result;
}

std::string makeOutputName(std::string_view inputName) {
  std::string name(inputName);
  if (name.empty()) return name;
  // On DOS a character was a byte. A name in UTF-8 has characters of up to
  // four bytes, and replacing one byte of such a character would leave the
  // rest of it as bytes that name nothing a user can type; so there the whole
  // character goes. A name of any other bytes keeps the byte rule.
  const bool characters = platform::isValidUtf8(name);
  // A "." is never part of a longer UTF-8 character, so only the start of
  // the search needs the first character's length.
  std::size_t dot = name.find('.', characters ? platform::utf8SequenceLength(name, 0) : 1);
  if (dot == std::string::npos) dot = name.size();
  std::size_t replaced = dot - 1;
  if (characters) {
    while (replaced > 0 && platform::utf8SequenceLength(name, replaced) == 0) --replaced;
  }
  name[replaced] = '~';
  name.erase(replaced + 1, dot - replaced - 1);
  return name;
}

}  // namespace kivra
