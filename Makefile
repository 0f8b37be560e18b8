# Thin wrapper over CMake and CTest.
BUILD ?= build
TEST_BUILD ?= build/debug
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
SANITIZE_BUILD ?= build/sanitize
WINDOWS_BUILD ?= $(BUILD)/windows
FUZZ_BUILD ?= build/fuzz
FUZZ_SECONDS ?= 600
FUZZ_JOBS ?= 1

.PHONY: all run test bench sanitize fuzz fuzz-build large-input compile-check windows windows-test clean

all:
	cmake -S . -B $(BUILD)/release -DCMAKE_BUILD_TYPE=Release -DKIVRA_TESTS=OFF
	cmake --build $(BUILD)/release -j $(JOBS)

# Formats the bundled sample in a scratch folder and shows the console text
# (in the terminal's own encoding) and the formatted file.
run: all
	rm -rf $(BUILD)/run && mkdir -p $(BUILD)/run && cp samples/demo.cpp $(BUILD)/run/
	cd $(BUILD)/run && ../release/formatter/kivra -n2 -t4 demo.cpp
	@echo "----- $(BUILD)/run/dem~.cpp -----"
	@tr -d '\r' < $(BUILD)/run/dem~.cpp

test:
	cmake -S . -B $(TEST_BUILD) -DCMAKE_BUILD_TYPE=Debug
	cmake --build $(TEST_BUILD) -j $(JOBS)
	cd $(TEST_BUILD) && ctest --output-on-failure -j $(JOBS)

# End-to-end and micro benchmarks in a Release build of their own (needs Google
# Benchmark); BENCH_SIZES="1M 100M 1G" adds the 1 GB source. Not part of `test`.
bench:
	cmake -S . -B $(BUILD)/bench -DCMAKE_BUILD_TYPE=Release -DKIVRA_TESTS=OFF -DKIVRA_BENCH=ON
	cmake --build $(BUILD)/bench -j $(JOBS)
	bash bench/run.sh $(BUILD)/bench
	$(BUILD)/bench/bench/format_bench --benchmark_min_time=0.5

# Every test again, built with AddressSanitizer and UndefinedBehaviorSanitizer;
# the first report stops the test that made it, and the test fails.
sanitize:
	cmake -S . -B $(SANITIZE_BUILD) -DCMAKE_BUILD_TYPE=Debug -DKIVRA_SANITIZE=ON
	cmake --build $(SANITIZE_BUILD) -j $(JOBS)
	cd $(SANITIZE_BUILD) && ASAN_OPTIONS=halt_on_error=1:detect_leaks=1:abort_on_error=1 \
	  UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 ctest --output-on-failure -j $(JOBS)

fuzz-build:
	cmake -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
	  -DKIVRA_FUZZ=ON -DKIVRA_TESTS=OFF
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target format_fuzzer command_line_fuzzer

# Runs both fuzz targets, FUZZ_SECONDS each, in FUZZ_JOBS parallel processes.
fuzz: fuzz-build
	fuzz/run_fuzzers.sh $(FUZZ_BUILD) $(FUZZ_SECONDS) $(FUZZ_JOBS)

# Formats a generated 1 GiB input and one 100 MB bracketed group, streamed
# from disk, and reports time and peak memory (not a test: figures to read).
large-input: all
	bench/large_input.sh $(BUILD)/release/formatter/kivra $(BUILD)/large-input

# Formats real system headers under every brace style and a few other option
# sets, compiles each formatted copy in place of the original and compares its
# preprocessed tokens with the original's.
compile-check:
	cmake -S . -B $(TEST_BUILD) -DCMAKE_BUILD_TYPE=Debug
	cmake --build $(TEST_BUILD) -j $(JOBS) --target kivra
	python3 tests/compile_check/compile_check.py --kivra $(TEST_BUILD)/formatter/kivra -j $(JOBS)

# The Windows programs, cross-built with MinGW-w64 and linked statically:
# $(WINDOWS_BUILD)/bin/kivra.exe, pelso1.exe and pelso2.exe.
windows:
	tests/windows/install-deps.sh build
	cmake -S . -B $(WINDOWS_BUILD) -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
	  -DCMAKE_BUILD_TYPE=Release -DKIVRA_TESTS=OFF -DCMAKE_RUNTIME_OUTPUT_DIRECTORY=$(abspath $(WINDOWS_BUILD))/bin
	cmake --build $(WINDOWS_BUILD) -j $(JOBS)

# The whole-program tests against the Windows programs under wine, and the
# byte-for-byte comparison of both builds' outputs.
windows-test:
	JOBS=$(JOBS) tests/windows/run.sh $(TEST_BUILD) $(WINDOWS_BUILD)

clean:
	rm -rf $(BUILD)
