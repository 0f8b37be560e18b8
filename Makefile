# Thin wrapper over CMake and CTest.
BUILD ?= build
TEST_BUILD ?= build/debug
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: all run test compile-check clean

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

# Formats real system headers under every brace style and a few other option
# sets, compiles each formatted copy in place of the original and compares its
# preprocessed tokens with the original's.
compile-check:
	cmake -S . -B $(TEST_BUILD) -DCMAKE_BUILD_TYPE=Debug
	cmake --build $(TEST_BUILD) -j $(JOBS) --target kivra
	python3 tests/compile_check/compile_check.py --kivra $(TEST_BUILD)/formatter/kivra -j $(JOBS)

clean:
	rm -rf $(BUILD)
