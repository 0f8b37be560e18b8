# Thin wrapper over CMake and CTest. Each target first installs what it
# needs and the machine lacks (scripts/install-deps.sh; INSTALL_DEPS=: skips
# that). KIVRA_WERROR=ON makes every compiler warning an error.
BUILD ?= build
TEST_BUILD ?= build/debug
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
SANITIZE_BUILD ?= build/sanitize
WINDOWS_BUILD ?= $(BUILD)/windows
FUZZ_BUILD ?= build/fuzz
FUZZ_SECONDS ?= 600
FUZZ_JOBS ?= 1
# The sanitizer build's compiler, e.g. clang++; empty: CMake's default.
SANITIZE_CXX ?=
PREFIX ?= /usr/local
KIVRA_WERROR ?= OFF
INSTALL_DEPS ?= scripts/install-deps.sh
CONFIGURE = cmake -S . -DKIVRA_WERROR=$(KIVRA_WERROR)

.PHONY: all run test install uninstall package package-check bench sanitize fuzz fuzz-build large-input \
	compile-check windows windows-test clean

all:
	$(INSTALL_DEPS) build
	$(CONFIGURE) -B $(BUILD)/release -DCMAKE_BUILD_TYPE=Release -DKIVRA_TESTS=OFF
	cmake --build $(BUILD)/release -j $(JOBS)

# Formats the bundled sample in a scratch folder and shows the console text
# (in the terminal's own encoding) and the formatted file.
run: all
	rm -rf $(BUILD)/run && mkdir -p $(BUILD)/run && cp samples/demo.cpp $(BUILD)/run/
	cd $(BUILD)/run && ../release/formatter/kivra -n2 -t4 demo.cpp
	@echo "----- $(BUILD)/run/dem~.cpp -----"
	@tr -d '\r' < $(BUILD)/run/dem~.cpp

test:
	$(INSTALL_DEPS) build test
	$(CONFIGURE) -B $(TEST_BUILD) -DCMAKE_BUILD_TYPE=Debug
	cmake --build $(TEST_BUILD) -j $(JOBS)
	cd $(TEST_BUILD) && ctest --output-on-failure -j $(JOBS)

# The programs in PREFIX/bin, their man pages in PREFIX/share/man.
install: all
	cmake --install $(BUILD)/release --prefix $(PREFIX)

# Removes what the last `make install` from $(BUILD)/release put in place
# (CMake's install manifest lists it); PREFIX must be the one installed into.
uninstall:
	scripts/uninstall.sh $(BUILD)/release/install_manifest.txt $(PREFIX)

# A Debian package and a .tar.gz of the Release build, in $(BUILD)/release.
package: all
	$(INSTALL_DEPS) package
	cd $(BUILD)/release && cpack

# lintian on the package (an error fails), then the package unpacked into a
# scratch root: its programs run on a sample, its man pages rendered.
package-check: package
	version=$$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' $(BUILD)/release/CMakeCache.txt) && \
	  deb=$$(ls $(BUILD)/release/kivra-pelso_$${version}_*.deb) && \
	  lintian --fail-on error --display-info "$$deb" && \
	  bash tests/package/installed_test.sh deb $(BUILD)/release "$$version" "$$deb"

# End-to-end and micro benchmarks in a Release build of their own (needs Google
# Benchmark); BENCH_SIZES="1M 100M 1G" adds the 1 GB source. Not part of `test`.
bench:
	$(INSTALL_DEPS) build bench
	$(CONFIGURE) -B $(BUILD)/bench -DCMAKE_BUILD_TYPE=Release -DKIVRA_TESTS=OFF -DKIVRA_BENCH=ON
	cmake --build $(BUILD)/bench -j $(JOBS)
	bash bench/run.sh $(BUILD)/bench
	$(BUILD)/bench/bench/format_bench --benchmark_min_time=0.5

# Every test again, built with AddressSanitizer and UndefinedBehaviorSanitizer;
# the first report stops the test that made it, and the test fails.
sanitize:
	$(INSTALL_DEPS) build test $(if $(findstring clang,$(SANITIZE_CXX)),clang)
	$(CONFIGURE) -B $(SANITIZE_BUILD) -DCMAKE_BUILD_TYPE=Debug -DKIVRA_SANITIZE=ON \
	  $(if $(SANITIZE_CXX),-DCMAKE_CXX_COMPILER=$(SANITIZE_CXX))
	cmake --build $(SANITIZE_BUILD) -j $(JOBS)
	cd $(SANITIZE_BUILD) && ASAN_OPTIONS=halt_on_error=1:detect_leaks=1:abort_on_error=1 \
	  UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 ctest --output-on-failure -j $(JOBS)

fuzz-build:
	$(INSTALL_DEPS) build clang
	$(CONFIGURE) -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
	  -DKIVRA_FUZZ=ON -DKIVRA_TESTS=OFF
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target format_fuzzer command_line_fuzzer

# Runs both fuzz targets, FUZZ_SECONDS each, in FUZZ_JOBS parallel processes;
# with FUZZ_RUNS, that many inputs each from the seed FUZZ_SEED, repeatably.
fuzz: fuzz-build
	FUZZ_RUNS=$(FUZZ_RUNS) FUZZ_SEED=$(FUZZ_SEED) fuzz/run_fuzzers.sh $(FUZZ_BUILD) $(FUZZ_SECONDS) $(FUZZ_JOBS)

# Formats generated inputs of 1 MB, 10 MB, 100 MB and 1 GiB and one 100 MB
# bracketed group, streamed from disk, and reports time and peak memory (not a
# test: figures to read; it fails when memory grows past its bound).
large-input: all
	bench/large_input.sh $(BUILD)/release/formatter/kivra $(BUILD)/large-input

# Output identity: formats generated sources, the compile check's headers, the
# fuzz corpus, the samples and golden files with this tree's kivra and with an
# earlier commit's (IDENTITY_COMMIT, default the one in bench/reference_commit)
# and fails on any byte that differs. Not part of `test`.
.PHONY: identity
identity:
	$(INSTALL_DEPS) build test bench
	JOBS=$(JOBS) IDENTITY_DIR=$(BUILD)/identity bash bench/compare_outputs.sh $(IDENTITY_COMMIT)

# Formats real system headers under every brace style and a few other option
# sets, compiles each formatted copy in place of the original and compares its
# preprocessed tokens with the original's.
compile-check:
	$(INSTALL_DEPS) build test
	$(CONFIGURE) -B $(TEST_BUILD) -DCMAKE_BUILD_TYPE=Debug
	cmake --build $(TEST_BUILD) -j $(JOBS) --target kivra
	python3 tests/compile_check/compile_check.py --kivra $(TEST_BUILD)/formatter/kivra -j $(JOBS)

# The Windows programs, cross-built with MinGW-w64 and linked statically:
# $(WINDOWS_BUILD)/bin/kivra.exe, kivra-filter.exe, pelso1.exe and pelso2.exe.
windows:
	$(INSTALL_DEPS) windows-build
	$(CONFIGURE) -B $(WINDOWS_BUILD) -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
	  -DCMAKE_BUILD_TYPE=Release -DKIVRA_TESTS=OFF -DCMAKE_RUNTIME_OUTPUT_DIRECTORY=$(abspath $(WINDOWS_BUILD))/bin
	cmake --build $(WINDOWS_BUILD) -j $(JOBS)

# The whole-program tests against the Windows programs under wine, and the
# byte-for-byte comparison of both builds' outputs.
windows-test:
	JOBS=$(JOBS) INSTALL_DEPS=$(INSTALL_DEPS) KIVRA_WERROR=$(KIVRA_WERROR) \
	  tests/windows/run.sh $(TEST_BUILD) $(WINDOWS_BUILD)

clean:
	rm -rf $(BUILD)
