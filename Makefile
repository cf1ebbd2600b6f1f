# The two set-up commands of the README: `make run` and `make test`.
# Both install missing Debian packages first (scripts/install-deps).

BUILD      ?= build
ASAN_BUILD ?= build-asan
JOBS       ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS = -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCITEWELD_WERROR=ON

.PHONY: all deps build run test unit-asan bench fuzz clean

all: build

deps:
	@scripts/install-deps

build: deps
	@cmake -S . -B $(BUILD) $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)

run: build
	@./$(BUILD)/citeweld

# Every test, then the unit tests once more under ASan and UBSan.
test: build unit-asan
	@ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

unit-asan: deps
	@cmake -S . -B $(ASAN_BUILD) $(CMAKE_FLAGS) -DCITEWELD_SANITIZE=ON -DCITEWELD_PROGRAM=OFF >/dev/null
	@cmake --build $(ASAN_BUILD) -j $(JOBS)
	@ctest --test-dir $(ASAN_BUILD) --output-on-failure -j $(JOBS) -L unit

# Speed and memory of the conversion and the viewer, then a whole
# conversion through the program in tmux, then the command line as whole
# processes against cp, wc and Biopython (not part of `make test`).
bench: build
	@scripts/bench
	@scripts/bench-program
	@scripts/bench-cli

# The fuzz targets (the engine, the reading by tag, the survey) under
# libFuzzer (clang), for a bounded time each.
fuzz:
	@scripts/fuzz

clean:
	rm -rf $(BUILD) $(ASAN_BUILD)
