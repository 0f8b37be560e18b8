// A deterministic maker of C-like source text for the benchmarks.
//
// The text is meant to look like a real DOS-era C program, so that the
// formatter meets every kind of token in realistic proportions: nested blocks,
// headers with unbraced bodies, long bracketed groups spread over several
// lines, literals with escapes, all comment kinds (own-line, indented and
// trailing "//" comments, some long enough to be wrapped, inline and multi-line
// block comments, code page 866 letters in them), preprocessor lines and CR LF
// line ends. The same seed always gives the same bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace bench {

class SourceGenerator {
 public:
  explicit SourceGenerator(std::uint64_t seed = 1);

  /// Appends one self-contained unit (a few declarations and one function,
  /// about 1.5 to 6 KB) to out.
  void appendUnit(std::string& out);

  /// Bytes of the longest bracketed group written so far, the largest token the
  /// formatter has to hold.
  std::size_t longestGroup() const { return longestGroup_; }

 private:
  std::uint64_t next();
  /// A number in 0..n-1.
  unsigned pick(unsigned n) { return static_cast<unsigned>(next() % n); }
  bool chance(unsigned percent) { return pick(100) < percent; }
  template <typename Table>
  std::string_view of(const Table& table) {
    return table[pick(static_cast<unsigned>(table.size()))];
  }

  void line(std::string_view text);
  void indent();
  void statement(int depth, bool isBody = false);
  void block(int depth, int statements);
  void body(int depth);
  void comment(int depth);
  std::string identifier();
  std::string number();
  std::string literal();
  std::string expression(int depth);
  std::string condition();
  std::string callArguments(int depth);
  std::string words(unsigned count);

  std::uint64_t state_;
  std::string* out_ = nullptr;
  int unit_ = 0;
  int depth_ = 0;
  bool tabs_ = true;  // this unit indents with TABs, else with four spaces
  std::size_t longestGroup_ = 0;
};

/// At least size bytes of source: whole units until the size is reached.
std::string makeSource(std::size_t size, std::uint64_t seed = 1);

}  // namespace bench
