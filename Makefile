# The two set-up commands of the README: `make run` and `make test`.
# Both install missing Debian packages first (scripts/install-deps).

BUILD      ?= build
ASAN_BUILD ?= build-asan
RELEASE_BUILD ?= build-release
JOBS       ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS = -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCITEWELD_WERROR=ON

.PHONY: all deps build run test unit-asan release-build bench fuzz clean

all: build

deps:
	@scripts/install-deps

build: deps
	@cmake -S . -B $(BUILD) $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)

run: build
	@./$(BUILD)/citeweld

# Every test, then the unit tests once more under ASan and UBSan, and the
# whole tree compiled as a Release build.
test: build unit-asan release-build
	@ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

unit-asan: deps
	@cmake -S . -B $(ASAN_BUILD) $(CMAKE_FLAGS) -DCITEWELD_SANITIZE=ON -DCITEWELD_PROGRAM=OFF >/dev/null
	@cmake --build $(ASAN_BUILD) -j $(JOBS)
	@ctest --test-dir $(ASAN_BUILD) --output-on-failure -j $(JOBS) -L unit

# The Release build (-O3), at which GCC warns of more than at -O2: the whole
# tree compiled with warnings as errors (the other builds run the tests).
release-build: deps
	@cmake -S . -B $(RELEASE_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DCITEWELD_WERROR=ON >/dev/null
	@cmake --build $(RELEASE_BUILD) -j $(JOBS)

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
	rm -rf $(BUILD) $(ASAN_BUILD) $(RELEASE_BUILD)
