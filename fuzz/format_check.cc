#include "fuzz/format_check.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "formatter/layout.h"
#include "formatter/lexer.h"
#include "fuzz/heap_meter.h"
#include "fuzz/pp_tokens.h"
#include "platform/text_stream.h"

namespace kivra::fuzz {

namespace {

bool isWhiteSpace(unsigned char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }
bool isKept(unsigned char c) { return !isWhiteSpace(c) && c != '/'; }

// What the formatter reads of a source: nothing after the first Ctrl-Z, and
// no CR at all, so a "/" and a "*" with CRs between them still meet.
std::string asRead(std::string_view source) {
  std::string text;
  for (char c : source.substr(0, source.find('\x1A')))
    if (c != '\r') text += c;
  return text;
}

std::array<std::size_t, 256> countKept(std::string_view text) {
  std::array<std::size_t, 256> counts{};
  for (char ch : text) {
    auto c = static_cast<unsigned char>(ch);
    if (isKept(c)) ++counts[c];
  }
  return counts;
}

std::string keptSequence(std::string_view text) {
  std::string kept;
  for (char ch : text)
    if (isKept(static_cast<unsigned char>(ch))) kept += ch;
  return kept;
}

// Whether some "/*" has no "*/" after it whose "*" comes after the opening
// "/*" ("/*/" is no whole comment). Only then can the end of input cut a block
// comment short. Literals and groups are not looked at, so this may say yes
// where the scanner saw no comment at all: it only ever allows, never demands.
bool mayCloseCutComment(std::string_view source) {
  std::size_t open = source.rfind("/*");
  if (open == std::string_view::npos) return false;
  std::size_t close = source.rfind("*/");
  return close == std::string_view::npos || close < open + 2;
}

std::string describeByte(unsigned char c) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string text = "0x";
  text += kHex[c >> 4];
  text += kHex[c & 15];
  if (c >= 0x21 && c < 0x7F) text += std::string(" '") + static_cast<char>(c) + "'";
  return text;
}

std::string formatOnce(std::string_view source, const FormatterOptions& options,
                       platform::LineEndPath path = platform::fastestLineEndPath()) {
  platform::StringInput in(source, 1 << 16, path);
  platform::StringOutput out(path);
  formatFile(in, out, options);
  return out.text();
}

// An output that compares what it is given with an earlier run's bytes and
// keeps nothing, so that it takes no heap while it runs.
class ComparingOutput final : public platform::TextOutput {
 public:
  explicit ComparingOutput(std::string_view expected) : TextOutput(64), expected_(expected) {}
  bool same() const { return same_ && offset_ == expected_.size(); }
  std::size_t offset() const { return offset_; }

 private:
  bool writeRaw(const unsigned char* data, std::size_t size) override {
    if (!same_) return true;
    if (size > expected_.size() - offset_ || std::memcmp(expected_.data() + offset_, data, size) != 0) {
      same_ = false;
      return true;
    }
    offset_ += size;
    return true;
  }

  std::string_view expected_;
  std::size_t offset_ = 0;
  bool same_ = true;
};

// The memory bound. What the formatter must hold at once is the current
// token's text and the comments waiting for the next line break, each comment
// with its record; on top of that, the first comment's text may keep its
// storage for the next one, up to the longest comment so far. Everything else
// it keeps is of fixed size (the stream buffers, taken before the count
// starts). A string or vector that doubles holds its old block and the new
// one while it grows, up to three times what it must hold; every block may
// cost a few bytes more than asked for.
//
// The heap meter sees every block, so storage kept from earlier lines counts
// as well as the live token. Held text only grows while bytes are read, and
// the input takes a sample before each byte, so a peak between two samples is
// caught at the next one against what was held by then. The cost is one
// virtual call and a few compares per byte, on a fuzz input of a few KB.
constexpr std::size_t kSlack = 256;
constexpr std::size_t kGrowth = 3;
constexpr std::size_t kPerComment = sizeof(PendingComment) + 32;
constexpr std::size_t kLookAhead = 64;

// The longest run of white space, continuations included, in a source.
std::size_t longestBlankRun(std::string_view source) {
  std::size_t longest = 0;
  std::size_t run = 0;
  for (std::size_t i = 0; i < source.size(); ++i) {
    const char c = source[i];
    if (c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\r' || c == '\n' ||
        (c == '\\' && i + 1 < source.size() && (source[i + 1] == '\n' || source[i + 1] == '\r'))) {
      longest = std::max(longest, ++run);
    } else {
      run = 0;
    }
  }
  return longest;
}

struct MemorySample final : FormatObserver {
  const TokenState* state = nullptr;
  std::size_t baseline = 0;
  std::size_t longestToken = 0;
  std::size_t longestComment = 0;
  std::size_t mostCommentBytes = 0;
  std::size_t mostComments = 0;
  std::string failure;
  // Only the newest waiting comment grows while bytes are read, so the others
  // are summed once, when the count changes: a sample stays a few compares
  // even with thousands of comments waiting.
  std::size_t countedComments = 0;
  std::size_t earlierCommentBytes = 0;

  // The lexer reads the input through a window that holds the token being
  // read with the white space before it and a few bytes after it; the input's
  // buffer grows by doubling to hold it, its fixed part twice at the peak.
  // While it reads a token, the window holds what no other count sees yet
  // (a long comment before it is pending): the samples count the window
  // then. At the end, what was held overall must bound it all without it.
  std::size_t longestBlanks = 0;
  std::size_t longestWindow = 0;
  std::size_t window(std::size_t held) const {
    return 2 * (platform::kPushBack + platform::kLineEndSlack) + kGrowth * (held + longestBlanks + kLookAhead);
  }
  std::size_t allowed(std::size_t held) const {
    return kSlack + window(held) + kGrowth * (longestToken + longestComment + mostCommentBytes + mostComments * kPerComment);
  }
  std::size_t allowed() const { return allowed(std::max(longestToken, longestWindow)); }

  // The formatter's own objects exist, and take no heap yet: what it takes
  // from here on is what the bound is about.
  void started(const TokenState& watched) override {
    state = &watched;
    baseline = HeapMeter::live();
  }
  void finished(const TokenState&) override {
    (*this)();
    state = nullptr;
    const std::size_t used = HeapMeter::peak() - std::min(HeapMeter::peak(), baseline);
    // Where readings part, the window holds two tokens at once: the one
    // last handed on, whose text stays valid, and the one after the place
    // where the readings meet, which each reading reads ahead to see that
    // they do (a long name, "??)", another long name).
    const std::size_t held = 2 * longestToken;
    if (failure.empty() && used > allowed(held))
      failure = "memory: " + std::to_string(used) + " heap bytes taken in all, while the longest token held " +
                std::to_string(longestToken) + " bytes and the longest comment " + std::to_string(longestComment) +
                " bytes (allowed " + std::to_string(allowed(held)) + ")";
  }

  void operator()() {
    if (state == nullptr || !failure.empty()) return;
    // A token being built is in tokenStore; tokenText is set once it is whole.
    longestToken = std::max({longestToken, state->tokenText.size(), state->tokenStore.size(), state->longestText});
    longestWindow = std::max(longestWindow, state->lexerWindow);
    const PendingComments& comments = state->pendingComments;
    if (comments.size() != countedComments) {
      countedComments = comments.size();
      earlierCommentBytes = 0;
      for (std::size_t i = 0; i + 1 < countedComments; ++i) {
        earlierCommentBytes += comments[i].commentText.size();
        longestComment = std::max(longestComment, comments[i].commentText.size());
      }
    }
    std::size_t bytes = earlierCommentBytes;
    if (countedComments > 0) {
      std::size_t newest = comments[countedComments - 1].commentText.size();
      bytes += newest;
      longestComment = std::max(longestComment, newest);
    }
    mostCommentBytes = std::max({mostCommentBytes, bytes, comments.mostBytesSoFar()});
    mostComments = std::max({mostComments, comments.size(), comments.mostSoFar()});
    longestComment = std::max(longestComment, comments.longestSoFar());
    std::size_t used = HeapMeter::peak() - std::min(HeapMeter::peak(), baseline);
    if (used > allowed()) {
      failure = "memory: " + std::to_string(used) + " heap bytes taken while the longest token held " +
                std::to_string(longestToken) + " bytes, the longest comment " + std::to_string(longestComment) +
                " bytes and the waiting comments at most " +
                std::to_string(mostComments) + " comments of " + std::to_string(mostCommentBytes) +
                " bytes (allowed " + std::to_string(allowed()) + ")";
    }
  }
};

// An input that hands over one byte per refill and takes a memory sample
// before each, so the check sees the formatter's state at every byte it reads.
class SampledInput final : public platform::TextInput {
 public:
  SampledInput(std::string_view bytes, MemorySample& sample) : TextInput(1), rest_(bytes), sample_(sample) {}

 private:
  std::size_t readRaw(unsigned char* dst, std::size_t) override {
    sample_();
    if (rest_.empty()) return 0;
    *dst = static_cast<unsigned char>(rest_.front());
    rest_.remove_prefix(1);
    return 1;
  }

  std::string_view rest_;
  MemorySample& sample_;
};

// Formats with the sample watching the formatter's state.
bool sameTokens(const std::vector<lex::Token>& a, const std::vector<lex::Token>& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const lex::Token& x, const lex::Token& y) {
    return x.kind == y.kind && x.facts == y.facts && x.directive == y.directive && x.begin == y.begin && x.end == y.end;
  });
}

// The lexer finds the runs of bytes that need no rule on more than one
// path: every path this machine can run must read the same tokens, also
// where the input comes a few bytes at a time.
std::string compareScanPaths(std::string_view source) {
  for (std::size_t chunk : {std::size_t{1} << 16, std::size_t{7}}) {
    const std::vector<lex::Token> expected = lex::lexAll(source, true, chunk, ScanPath::kPortable);
    for (ScanPath path : {ScanPath::kSse2, ScanPath::kAvx2}) {
      if (!isAvailable(path)) continue;
      if (!sameTokens(lex::lexAll(source, true, chunk, path), expected))
        return std::string("on the ") + pathName(path) + " scan path the lexer reads other tokens";
    }
  }
  return {};
}

std::string formatSampled(std::string_view source, const FormatterOptions& options, std::string_view expected) {
  MemorySample sample;
  sample.longestBlanks = longestBlankRun(source);
  std::string failure;
  HeapMeter::start();
  {
    SampledInput in(source, sample);
    ComparingOutput out(expected);
    formatFile(in, out, options, &sample);
    out.flush();
    failure = sample.failure;
    if (failure.empty() && !out.same())
      failure = "read one byte per refill, the output differs from byte " + std::to_string(out.offset()) + " on";
  }
  HeapMeter::stop();
  return failure;
}

}  // namespace

FormatterOptions takeOptions(std::string_view& data) {
  auto byte = [&](std::size_t i) { return i < data.size() ? static_cast<unsigned char>(data[i]) : 0; };
  FormatterOptions o;
  o.braceStyle = static_cast<std::int16_t>(byte(0) & 3);
  o.spaceAssign = static_cast<std::int16_t>((byte(0) >> 2) & 1);
  o.joinStatements = static_cast<std::int16_t>((byte(0) >> 3) & 1);
  o.indentSpaces = static_cast<std::int16_t>((byte(0) >> 4) % 9);
  o.commentColumn = static_cast<std::int16_t>(byte(1) % 161);
  o.commentMargin = static_cast<std::int16_t>(1 + byte(2) % 160);
  o.tabWidth = static_cast<std::int16_t>(1 + byte(3) % 8);
  data.remove_prefix(std::min(data.size(), kOptionBytes));
  return o;
}

std::string optionBytes(const FormatterOptions& o) {
  std::string bytes(kOptionBytes, '\0');
  bytes[0] = static_cast<char>((o.braceStyle & 3) | (o.spaceAssign & 1) << 2 | (o.joinStatements & 1) << 3 |
                               (o.indentSpaces % 9) << 4);
  bytes[1] = static_cast<char>(o.commentColumn % 161);
  bytes[2] = static_cast<char>((o.commentMargin + 159) % 160);
  bytes[3] = static_cast<char>((o.tabWidth + 7) % 8);
  return bytes;
}

std::string compareKeptBytes(std::string_view rawSource, std::string_view output) {
  std::string source = asRead(rawSource);
  auto before = countKept(source);
  auto after = countKept(output);
  if (after['*'] == before['*'] + 1 && mayCloseCutComment(source)) --after['*'];
  for (std::size_t c = 0; c < 256; ++c) {
    if (before[c] != after[c]) {
      return "byte " + describeByte(static_cast<unsigned char>(c)) + " occurs " + std::to_string(before[c]) +
             " times in the source and " + std::to_string(after[c]) + " times in the output";
    }
  }
  if (source.find('/') == std::string::npos) {
    std::string a = keptSequence(source);
    std::string b = keptSequence(output);
    if (a != b) {
      auto diff = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
      return "without comments the bytes change order: from kept byte " + std::to_string(diff.first - a.begin()) +
             " on";
    }
  }
  return {};
}

namespace {

// The tokens around a difference, each cut to its ends when it is long (a
// fuzz input may hold a word or a literal of kilobytes).
std::string describeAround(const std::vector<PpToken>& tokens, std::size_t from, std::size_t to) {
  constexpr std::size_t kEnds = 24;
  std::string shown;
  for (std::size_t i = from; i < std::min(to, tokens.size()); ++i) {
    std::string one = describePpToken(tokens[i]);
    if (one.size() > 3 * kEnds) one = one.substr(0, kEnds) + "..." + one.substr(one.size() - kEnds);
    if (!shown.empty()) shown += ' ';
    shown += one;
  }
  return shown;
}

// Whether an output token keeps what a source token means. The one
// difference allowed: a blank after an object-like macro's name where the
// source had none ("#define r=1" under -e becomes "#define r = 1"). The macro
// stays object-like with the same body, and C99 asks for that blank; losing
// it is the fault, so the other way round is not allowed.
bool keeps(const PpToken& before, const PpToken& after) {
  if (before == after) return true;
  return before.kind == PpKind::kGluedMacroName && after.kind == PpKind::kObjectMacroName && before.text == after.text;
}

}  // namespace

// Where C++ reads a literal with the suffix of a raw string's prefix and a
// string right after it ('x'R"(...)", in C a literal and a raw string): the
// index of that literal, or the number of tokens when there is none.
std::size_t rawStringAfterASuffix(const std::vector<PpToken>& tokens) {
  for (std::size_t i = 0; i + 1 < tokens.size(); ++i) {
    const PpToken& t = tokens[i];
    if (t.kind != PpKind::kLiteral || tokens[i + 1].text.empty() || tokens[i + 1].text[0] != '"') continue;
    std::string_view text = t.text;
    const std::size_t quote = text.find_last_of("\"'");
    std::string_view suffix = text.substr(quote + 1);
    if (suffix == "R" || suffix == "LR" || suffix == "uR" || suffix == "UR" || suffix == "u8R") return i;
  }
  return tokens.size();
}

namespace {

// Every reading that some compiler or mode of one makes: C and C++, each with
// blank splices (gcc, clang) or without (the language), with trigraphs (the
// ISO modes up to C17 and C++14) or without, with digit separators (C23,
// C++14) or without; C++ also with module directives, which come with C++20
// and so with separators. The defaults come first and single departures
// before several, so that a failure names the plainest reading that shows it.
std::vector<Reading> compilerReadings() {
  std::vector<Reading> readings;
  for (Dialect dialect : {Dialect::kC, Dialect::kCxx}) {
    std::vector<Reading> ofDialect;
    for (int choices = 0; choices < 16; ++choices) {
      Reading r{.dialect = dialect,
                .blankSplices = (choices & 1) == 0,
                .trigraphs = (choices & 2) != 0,
                .digitSeparators = (choices & 4) == 0,
                .moduleDirectives = (choices & 8) != 0};
      if (r.moduleDirectives && (dialect == Dialect::kC || !r.digitSeparators)) continue;
      ofDialect.push_back(r);
    }
    auto departures = [](const Reading& r) {
      return !r.blankSplices + r.trigraphs + !r.digitSeparators + r.moduleDirectives;
    };
    std::stable_sort(ofDialect.begin(), ofDialect.end(),
                     [&](const Reading& a, const Reading& b) { return departures(a) < departures(b); });
    readings.insert(readings.end(), ofDialect.begin(), ofDialect.end());
  }
  return readings;
}

// A reading already compared, and the choices that its source and output gave
// occasion to.
struct ComparedReading {
  Reading reading;
  ReadingChoices met;

  // Whether other gives the same tokens of both texts: it departs from this
  // reading only in choices that neither text gave occasion to.
  bool coversTheSameTokens(const Reading& other) const {
    return other.dialect == reading.dialect && (other.blankSplices == reading.blankSplices || !met.blankSplices) &&
           (other.trigraphs == reading.trigraphs || !met.trigraphs) &&
           (other.digitSeparators == reading.digitSeparators || !met.digitSeparators) &&
           (other.moduleDirectives == reading.moduleDirectives || !met.moduleDirectives);
  }
};

}  // namespace

std::string compareTokens(std::string_view source, std::string_view output) {
  // A few tokens before the first difference and a few after, enough to find
  // the place in the source.
  constexpr std::size_t kBefore = 4;
  constexpr std::size_t kAfter = 4;
  static const std::vector<Reading> readings = compilerReadings();
  // Most texts give occasion to few of the choices, and each reading that
  // departs only in the others is one already compared.
  std::vector<ComparedReading> compared;
  PpSource sourceText(source);
  PpSource outputText(output);
  for (const Reading& reading : readings) {
    if (std::any_of(compared.begin(), compared.end(),
                    [&](const ComparedReading& c) { return c.coversTheSameTokens(reading); }))
      continue;
    ReadingChoices met;
    std::vector<PpToken> before = readPpTokens(sourceText, reading, &met);
    std::vector<PpToken> after = readPpTokens(outputText, reading, &met);
    compared.push_back({reading, met});
    if (reading.dialect == Dialect::kCxx) {
      const std::size_t cut = rawStringAfterASuffix(before);
      if (cut < before.size()) {
        before.resize(cut);
        after.resize(std::min(after.size(), cut));
      }
    }
    auto diff = std::mismatch(before.begin(), before.end(), after.begin(), after.end(), keeps);
    if (diff.first == before.end() && diff.second == after.end()) continue;
    auto k = static_cast<std::size_t>(diff.first - before.begin());
    std::size_t from = k - std::min(k, kBefore);
    return "read as " + describeReading(reading) + ", the tokens differ from token " + std::to_string(k) +
           " on: source \"" + describeAround(before, from, k + kAfter) + "\", output \"" +
           describeAround(after, from, k + kAfter) + "\"";
  }
  return {};
}

std::string checkFormatting(std::string_view data) {
  FormatterOptions options = takeOptions(data);
  std::string first = formatOnce(data, options);
  if (std::string failure = compareKeptBytes(data, first); !failure.empty()) return failure;
  if (std::string failure = compareTokens(data, first); !failure.empty()) return failure;
  if (formatOnce(data, options) != first) return "formatting the same source twice gives different bytes";
  // The text streams convert line ends on more than one path: every path
  // this machine can run must give the same bytes.
  for (auto path : {platform::LineEndPath::kPortable, platform::LineEndPath::kSse2, platform::LineEndPath::kAvx2}) {
    if (path == platform::fastestLineEndPath() || !platform::isAvailable(path)) continue;
    if (formatOnce(data, options, path) != first)
      return std::string("through the ") + platform::pathName(path) + " text-stream path the output differs";
  }
  if (std::string failure = compareScanPaths(data); !failure.empty()) return failure;
  // Byte by byte, the lexer's window grows and its tokens are read again
  // far more often: the output must not change.
  return formatSampled(data, options, first);
}

}  // namespace kivra::fuzz
