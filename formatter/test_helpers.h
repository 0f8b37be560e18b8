// Short ways to run the scanner and the formatter on text in memory.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "formatter/layout.h"
#include "formatter/layout_tokens.h"
#include "platform/text_stream.h"

namespace kivra {

struct ScannedToken {
  TokenKind kind;
  std::string text;
  bool operator==(const ScannedToken&) const = default;
};

inline void PrintTo(const ScannedToken& t, std::ostream* os) { *os << tokenKindName(t.kind) << " \"" << t.text << '"'; }

/// Every token up to TK_EOF (not included), with the comments pending at the end.
struct ScanResult {
  std::vector<ScannedToken> tokens;
  std::vector<PendingComment> comments;
};

/// chunk: how many bytes each refill of the input reads.
inline ScanResult scanAll(const std::string& input, FormatterOptions options = {}, std::size_t chunk = 1 << 16) {
  platform::StringInput in(input, chunk);
  TokenState state;
  LayoutTokens scanner(in, options, state);
  ScanResult result;
  auto takeComments = [&] {
    for (std::size_t i = 0; i < state.pendingComments.size(); ++i) result.comments.push_back(state.pendingComments[i]);
    state.pendingComments.clear();
  };
  for (TokenKind kind = scanner.nextToken(); kind != TK_EOF; kind = scanner.nextToken()) {
    std::string text = kind == TK_NEWLINE ? std::string() : std::string(state.tokenText);
    result.tokens.push_back({kind, text});
    takeComments();
  }
  takeComments();
  return result;
}

/// Default options with one change, for tables of cases: with([](FormatterOptions& o) { o.braceStyle = 2; }).
inline FormatterOptions with(void (*set)(FormatterOptions&)) {
  FormatterOptions o;
  set(o);
  return o;
}

/// The formatter's output with LF line ends (CR LF turned back), as in the examples.
inline std::string formatString(const std::string& input, FormatterOptions options = {}) {
  platform::StringInput in(input);
  platform::StringOutput out;
  formatFile(in, out, options);
  std::string text = out.text();
  std::string lf;
  for (std::size_t i = 0; i < text.size(); ++i)
    if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) lf += text[i];
  return lf;
}

/// Layout faults are mostly invisible white space: show TAB as "→" and a space
/// at a line's end as "·".
inline std::string visible(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '\t') out += "→";
    else if (c == ' ' && (i + 1 == text.size() || text[i + 1] == '\n')) out += "·";
    else out += c;
  }
  return out;
}

}  // namespace kivra
