/*
 * Builds C-like text from random draws on fixed tables of names, operators, literals and words.
 * appendUnit() writes the frame of one module and hands the function's body to block(), which
 * calls statement(), which comes back through body() and block() for nested code; expressions and
 * argument lists recurse in the same way. Finished text reaches the caller's string through
 * line(), which uses out_, so it works only while appendUnit() runs. Every choice comes from the
 * single state behind next(), so adding, removing or reordering a draw changes all the text after
 * it.
 */
#include "bench/source_gen.h"

#include <array>
#include <initializer_list>
#include <string_view>

namespace bench {

namespace {

// of() picks an entry by a draw modulo the table's size, so changing the length or order of any of
// these tables changes the text made from a given seed.
constexpr std::array<std::string_view, 28> kNames = {
    "buf",  "len",   "count", "index", "ptr",   "node", "head", "tail", "value", "result",
    "flags", "mode", "line",  "col",   "total", "size", "key",  "hash", "table", "next",
    "prev", "item",  "fp",    "ch",    "name",  "pos",  "width", "depth",
};

constexpr std::array<std::string_view, 16> kFunctions = {
    "printf",      "fprintf",    "strcpy",    "memcpy",     "strlen",     "malloc",
    "free",        "fgets",      "fputc",     "getc",       "hash_insert", "list_append",
    "read_token",  "write_line", "compute",   "check_range",
};

constexpr std::array<std::string_view, 8> kTypes = {
    "int", "unsigned int", "long", "char *", "const char *", "struct node *", "double", "unsigned char",
};

constexpr std::array<std::string_view, 12> kOperators = {
    " + ", " - ", " * ", " / ", " % ", " & ", " | ", " ^ ", " << ", " >> ", "+", "*",
};

// The order matters: condition() takes entries 0 to 5 as comparisons and entries 6 and 7 as the
// logical operators that join two of them.
constexpr std::array<std::string_view, 8> kCompare = {
    " == ", " != ", " < ", " <= ", " > ", " >= ", " && ", " || ",
};

// Comment words: English, and Russian in code page 866 as the sources of the
// time carried them.
constexpr std::array<std::string_view, 30> kWords = {
    "the", "buffer", "is", "full", "when", "count", "reaches", "size", "so", "flush", "it",
    "first", "then", "read", "next", "line", "of", "input", "and", "skip", "blanks",
    "\xe1\xe2\xe0\xae\xaa\xa0",      // stroka
    "\xa1\xe3\xe4\xa5\xe0",          // bufer
    "\xe1\xe7\xa5\xe2\xe7\xa8\xaa",  // schetchik
    "\xaa\xae\xad\xa5\xe6",          // konets
    "\xad\xa0\xe7\xa0\xab\xae",      // nachalo
    "\xe2\xa0\xa1\xab\xa8\xe6\xa0",  // tablitsa
    "\xaa\xab\xee\xe7",              // klyuch
    "\xe4\xa0\xa9\xab",              // fail
    "\xaf\xae\xa8\xe1\xaa",          // poisk
};

// String literals with the escapes a C program of the time used.
constexpr std::array<std::string_view, 10> kStrings = {
    R"("%s: %d\n")",
    R"("cannot open \"%s\"\n")",
    R"("\tvalue = %ld\r\n")",
    R"("path\\to\\file.txt")",
    R"("it's a \x41\102 test")",
    R"("\a\b\f\v\0")",
    R"("end of line\\")",
    R"("")",
    R"("/* not a comment */ // nor this")",
    R"("(unbalanced [brackets")",
};

constexpr std::array<std::string_view, 8> kChars = {
    R"('\'')", R"('\\')", R"('\n')", R"('"')", R"('a')", R"('\x1b')", R"('\0')", R"('\t')",
};

// The parts in the order written: a braced list is evaluated from left to
// right, so the random draws, and with them the text, do not depend on the
// compiler's order of evaluating operands.
std::string cat(std::initializer_list<std::string_view> parts) {
  // The views may point into temporary strings of the caller's expression, which live until that
  // expression ends; the bytes are copied here and no view is kept.
  std::string text;
  for (std::string_view part : parts) text += part;
  return text;
}

}  // namespace

SourceGenerator::SourceGenerator(std::uint64_t seed) : state_(seed) {}

// splitmix64: fast, and the same on every compiler and library.
std::uint64_t SourceGenerator::next() {
  // The state only moves on by an odd constant, wrapping at 64 bits, so it passes through all
  // values before repeating, and a seed of 0 works like any other. The mixing below changes the
  // copy z, never the state.
  std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

void SourceGenerator::indent() {
  for (int i = 0; i < depth_; ++i) *out_ += tabs_ ? "\t" : "    ";
}

// Indents only the start of text; line breaks inside it, as in a long argument list, must bring
// their own indentation.
void SourceGenerator::line(std::string_view text) {
  indent();
  *out_ += text;
  *out_ += "\r\n";
}

std::string SourceGenerator::identifier() {
  std::string name(of(kNames));
  switch (pick(8)) {
    case 0: name += std::to_string(pick(10)); break;
    case 1: name += "[i]"; break;
    case 2: name += "->"; name += of(kNames); break;
    case 3: name += "."; name += of(kNames); break;
    default: break;
  }
  return name;
}

std::string SourceGenerator::number() {
  switch (pick(6)) {
    case 0: return cat({"0x", std::to_string(pick(0xFFFF))});
    case 1: return cat({std::to_string(pick(100)), "L"});
    case 2: return cat({std::to_string(pick(1000)), ".", std::to_string(pick(100))});
    default: return std::to_string(pick(256));
  }
}

std::string SourceGenerator::literal() {
  if (chance(60)) return std::string(of(kStrings));
  return std::string(of(kChars));
}

// Each nested form passes a greater depth, and past 2 only the three flat forms can be drawn, so
// the recursion ends. A start at 2, as in condition(), allows just one level of nesting.
std::string SourceGenerator::expression(int depth) {
  switch (depth > 2 ? pick(3) : pick(6)) {
    case 0: return identifier();
    case 1: return number();
    case 2: return cat({identifier(), of(kOperators), number()});
    case 3: return cat({"(", expression(depth + 1), of(kOperators), expression(depth + 1), ")"});
    case 4: return cat({of(kFunctions), "(", callArguments(depth + 1), ")"});
    default: return cat({identifier(), "[", expression(depth + 1), "]"});
  }
}

std::string SourceGenerator::condition() {
  std::string c = cat({identifier(), of(kCompare), expression(2)});
  if (chance(30)) c += cat({kCompare[6 + pick(2)], "(", identifier(), kCompare[pick(6)], number(), ")"});
  return c;
}

std::string SourceGenerator::callArguments(int depth) {
  // Now and then a long list spread over lines, as calls with many arguments
  // were written; the formatter must take it as one token.
  unsigned count = depth > 1 ? pick(3) : (chance(15) ? 6 + pick(10) : pick(4));
  std::string args;
  for (unsigned i = 0; i < count; ++i) {
    if (i > 0) {
      args += ",";
      // Only the long lists of 6 to 15 arguments are broken, before the arguments with index 3, 6,
      // 9 and 12. The new line is indented two levels deeper than the statement.
      if (count > 5 && i % 3 == 0) {
        args += "\r\n";
        for (int d = 0; d <= depth_ + 1; ++d) args += tabs_ ? "\t" : "    ";
      } else {
        args += " ";
      }
    }
    switch (pick(4)) {
      case 0: args += literal(); break;
      case 1: args += number(); break;
      default: args += depth > 2 ? identifier() : expression(depth + 1); break;
    }
  }
  // The 2 stands for the brackets, which the callers add: the arguments "a, 1" count as 6 bytes.
  // An outer list contains its inner ones and so counts as longer.
  if (args.size() + 2 > longestGroup_) longestGroup_ = args.size() + 2;
  return args;
}

std::string SourceGenerator::words(unsigned count) {
  std::string text;
  for (unsigned i = 0; i < count; ++i) {
    if (i > 0) text += ' ';
    text += of(kWords);
  }
  return text;
}

void SourceGenerator::comment(int depth) {
  switch (pick(5)) {
    case 0: {
      // An own-line comment in column 0, long enough to be wrapped now and then.
      int saved = depth_;
      depth_ = 0;
      line(cat({"// ", words(chance(40) ? 14 + pick(12) : 3 + pick(6))}));
      depth_ = saved;
      break;
    }
    case 1: line(cat({"// ", words(2 + pick(chance(30) ? 20 : 6))})); break;
    case 2: line(cat({"/* ", words(2 + pick(6)), " */"})); break;
    case 3:
      line("/*");
      for (unsigned i = 0, n = 1 + pick(3); i < n; ++i) line(cat({" * ", words(4 + pick(8))}));
      line(" */");
      break;
    default:
      // An assignment cannot stand outside a function, so at depth 0 this case writes nothing.
      if (depth > 0) line(cat({identifier(), " = ", expression(1), ";  /* ", words(1 + pick(3)), " */"}));
      break;
  }
}

// depth_ is the indentation of the text, while depth is the nesting that limits recursion; the
// caller has already raised depth. Braces are the caller's too, written before and after at the
// outer indentation.
void SourceGenerator::block(int depth, int statements) {
  ++depth_;
  for (int i = 0; i < statements; ++i) statement(depth);
  --depth_;
}

// Writes exactly one statement or one braced block, so that an else may follow it. Past depth 3
// only the unbraced forms remain, which keeps deep nesting from branching out.
void SourceGenerator::body(int depth) {
  // Unbraced bodies, plain or a header under a header, or a braced block.
  switch (depth > 3 ? pick(2) : pick(5)) {
    case 0:
      ++depth_;
      line(cat({identifier(), " = ", expression(1), ";"}));
      --depth_;
      break;
    case 1:
      ++depth_;
      statement(depth + 1, true);
      --depth_;
      break;
    default:
      line("{");
      block(depth + 1, 1 + static_cast<int>(pick(5)));
      line("}");
      break;
  }
}

void SourceGenerator::statement(int depth, bool isBody) {
  // Past depth 4 only kinds 0 to 3 can come up, and none of them holds other statements. With
  // body() and block() passing depth + 1, this is what ends the recursion.
  unsigned kind = depth > 4 ? pick(4) : pick(14);
  // A body must be one statement: no comment or preprocessor line alone, and
  // not the two statements of one line.
  if (isBody && (kind == 3 || kind == 10 || kind == 12)) kind = 2;
  switch (kind) {
    case 0: line(cat({identifier(), " = ", expression(0), ";"})); break;
    case 1:
      line(cat({identifier(), " = ", expression(0), ";", std::string(4 + pick(20), ' '), "// ",
                words(chance(25) ? 10 + pick(10) : 1 + pick(5))}));
      break;
    case 2: line(cat({of(kFunctions), "(", callArguments(0), ");"})); break;
    case 3: comment(depth); break;
    case 4:
    case 5: {
      std::string header = cat({"if (", condition(), ")"});
      if (chance(30)) {
        // Header and unbraced body on one line.
        line(cat({header, " ", identifier(), " = ", expression(1), ";"}));
      } else {
        line(header);
        body(depth);
      }
      if (chance(40)) {
        if (chance(30)) {
          line(cat({"else if (", condition(), ")"}));
          body(depth);
        }
        line("else");
        body(depth);
      }
      break;
    }
    case 6:
      line(cat({"for (", identifier(), " = 0; i < ", number(), "; i++)"}));
      body(depth);
      break;
    case 7:
      line(cat({"while (", condition(), ") {"}));
      block(depth + 1, 1 + static_cast<int>(pick(4)));
      line("}");
      break;
    case 8:
      line("do {");
      block(depth + 1, 1 + static_cast<int>(pick(3)));
      line(cat({"} while (", condition(), ");"}));
      break;
    case 9: {
      line(cat({"switch (", identifier(), ")"}));
      line("{");
      for (unsigned i = 0, n = 2 + pick(4); i < n; ++i) {
        line(cat({"case ", std::to_string(i), ":"}));
        block(depth + 1, 1 + static_cast<int>(pick(2)));
        // block() has put the indentation back to that of the case label, so the break needs its
        // own step in to line up with the statements.
        ++depth_;
        line("break;");
        --depth_;
      }
      line("default:");
      block(depth + 1, 1);
      line("}");
      break;
    }
    case 10: {
      // Conditional compilation inside a function, in column 0.
      int saved = depth_;
      // line() indents by depth_, so it is zeroed for each directive and restored between them,
      // leaving the call at the indentation of the code around it.
      depth_ = 0;
      line(chance(50) ? "#ifdef DEBUG" : "#if defined(TRACE) && TRACE > 1");
      depth_ = saved;
      line(cat({"fprintf(stderr, ", of(kStrings), ", ", identifier(), ");"}));
      depth_ = 0;
      line("#endif");
      depth_ = saved;
      break;
    }
    case 11: line(cat({"return ", expression(1), ";"})); break;
    case 12: line(cat({identifier(), " = ", literal(), "; ", identifier(), "++;"})); break;
    default:
      // A block of its own, as for local variables.
      line("{");
      block(depth + 1, 1 + static_cast<int>(pick(3)));
      line("}");
      break;
  }
}

// unit_ and longestGroup_ carry on from unit to unit, while the indentation style is drawn anew
// for each. The running number in id keeps the names of structs, macros and functions distinct
// within one generator's output.
void SourceGenerator::appendUnit(std::string& out) {
  out_ = &out;
  depth_ = 0;
  tabs_ = chance(70);
  std::string id = std::to_string(unit_++);

  line("/*");
  line(cat({" * module ", id, ": ", words(6 + pick(6))}));
  line(" */");
  line("#include <stdio.h>");
  if (chance(50)) line(cat({"#include \"table", id, ".h\""}));
  line(cat({"#define LIMIT", id, "(a, b)   ((a) > (b) ? (a) : (b))"}));
  line(cat({"#define NAME", id, " \"unit ", id, "\\n\""}));
  line("");
  line(cat({"struct rec", id, " {"}));
  ++depth_;
  for (unsigned i = 0, k = 2 + pick(4); i < k; ++i) {
    std::string member = cat({of(kTypes), " ", of(kNames)});
    if (chance(30)) member += cat({"[", std::to_string(8 + pick(120)), "]"});
    member += ";";
    if (chance(40)) member += cat({"   // ", words(1 + pick(4))});
    line(member);
  }
  --depth_;
  line("};");
  line("");
  line(cat({"static const char *messages", id, "[] = { ", of(kStrings), ", ", of(kStrings), " };"}));
  comment(0);
  line(cat({of(kTypes), " func", id, "(struct rec", id, " *r, int n, const char *fmt)"}));
  line("{");
  ++depth_;
  // i has to be declared, since identifier() may add "[i]" and the for headers test i.
  line(cat({"int i, total = 0;   // ", words(2 + pick(4))}));
  line(cat({"char c = ", of(kChars), ";"}));
  --depth_;
  // block() steps the indentation in by itself, so depth_ must be back at 0 here or the body would
  // stand one level too deep.
  block(1, 4 + static_cast<int>(pick(10)));
  ++depth_;
  line("return total;");
  --depth_;
  line("}");
  line("");
  out_ = nullptr;
}

std::string makeSource(std::size_t size, std::uint64_t seed) {
  SourceGenerator generator(seed);
  std::string text;
  // Units are never cut, so the text runs past size by up to a unit; the extra room is meant to
  // hold that last one without reallocating. A size of 0 gives an empty string.
  text.reserve(size + 8192);
  while (text.size() < size) generator.appendUnit(text);
  return text;
}

}  // namespace bench
