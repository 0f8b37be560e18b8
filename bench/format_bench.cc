// Microbenchmarks of the formatter in memory, in bytes of source per second:
// the lexer and its layout tokens alone, the whole formatter under the benchmark's option sets,
// and for scale a plain copy through the same in-memory streams.
#include <benchmark/benchmark.h>

#include <string>
#include <string_view>
#include <vector>

#include "bench/source_gen.h"
#include "formatter/command_line.h"
#include "formatter/layout.h"
#include "formatter/layout_tokens.h"
#include "platform/text_stream.h"

namespace {

// Large enough that the per-call setup does not count, small enough to stay
// in the last-level cache of most machines no more than the real run would.
constexpr std::size_t kSourceSize = 4u << 20;

const std::string& source() {
  static const std::string text = bench::makeSource(kSourceSize);
  return text;
}

kivra::FormatterOptions optionsFrom(const std::vector<std::string_view>& args) {
  kivra::FormatterOptions options;
  for (std::string_view arg : args) kivra::applyOption(arg, options);
  return options;
}

void BM_LayoutTokens(benchmark::State& state) {
  const std::string& text = source();
  kivra::FormatterOptions options;
  std::size_t tokens = 0;
  for (auto _ : state) {
    platform::StringInput in(text);
    kivra::TokenState tokenState;
    kivra::LayoutTokens tokens_(in, options, tokenState);
    while (tokens_.nextToken() != kivra::TK_EOF) {
      ++tokens;
      // Comments pile up until the engine's next line break; without an
      // engine, empty them here as that break would.
      tokenState.pendingComments.clear();
    }
    benchmark::DoNotOptimize(tokens);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(text.size()));
  state.counters["tokens"] = benchmark::Counter(static_cast<double>(tokens), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_LayoutTokens)->Unit(benchmark::kMillisecond);

void formatWith(benchmark::State& state, const std::vector<std::string_view>& args) {
  const std::string& text = source();
  kivra::FormatterOptions options = optionsFrom(args);
  for (auto _ : state) {
    platform::StringInput in(text);
    platform::StringOutput out;
    kivra::formatFile(in, out, options);
    benchmark::DoNotOptimize(out.text().data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(text.size()));
}

void BM_FormatDefaults(benchmark::State& state) { formatWith(state, {}); }
void BM_FormatN3T4SE(benchmark::State& state) { formatWith(state, {"-n3", "-t4", "-s", "-e"}); }
void BM_FormatN2F30_60_4(benchmark::State& state) { formatWith(state, {"-n2", "-f30:60:4"}); }
BENCHMARK(BM_FormatDefaults)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FormatN3T4SE)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FormatN2F30_60_4)->Unit(benchmark::kMillisecond);

// The floor in memory: the same streams, whole buffers at a time.
void BM_StreamCopy(benchmark::State& state) {
  const std::string& text = source();
  for (auto _ : state) {
    platform::StringInput in(text);
    platform::StringOutput out;
    platform::copyAll(in, out);
    benchmark::DoNotOptimize(out.text().data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_StreamCopy)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
