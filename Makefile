# Thin wrapper over CMake and CTest.
BUILD ?= build
TEST_BUILD ?= build/debug
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: all run test bench clean

all:
	cmake -S . -B $(BUILD)/release -DCMAKE_BUILD_TYPE=Release -DKIVRA_TESTS=OFF
	cmake --build $(BUILD)/release -j $(JOBS)

# Formats the bundled sample in a scratch folder and shows the console text
# (code page 866, converted for a UTF-8 terminal) and the formatted file.
run: all
	rm -rf $(BUILD)/run && mkdir -p $(BUILD)/run && cp samples/demo.cpp $(BUILD)/run/
	cd $(BUILD)/run && ../release/formatter/kivra -n2 -t4 demo.cpp | iconv -f CP866 -t UTF-8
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

clean:
	rm -rf $(BUILD)
