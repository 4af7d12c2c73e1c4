# Two commands: `make run` builds and starts Sonnelo, `make test` builds and runs every test.
BUILD_DIR  ?= build
ASAN_DIR   ?= build-asan
FUZZ_DIR   ?= build-fuzz
JOBS       ?= $(shell n=$$(nproc 2>/dev/null || echo 2); [ $$n -gt 8 ] && n=8; echo $$n)

.PHONY: all deps configure build run test test-sanitize test-fuzz bench package clean

all: build

deps:
	@scripts/install-deps.sh

configure: deps
	@cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null

build: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS) -- --no-print-directory

run: build
	@scripts/run.sh

test: build
	@cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS)

# The same tests built with AddressSanitizer and UndefinedBehaviorSanitizer.
test-sanitize: deps
	@cmake -S . -B $(ASAN_DIR) -DCMAKE_BUILD_TYPE=Debug -DSONNELO_SANITIZE=ON -DSONNELO_BUILD_BENCH=OFF >/dev/null
	@cmake --build $(ASAN_DIR) -j $(JOBS) -- --no-print-directory
	@cd $(ASAN_DIR) && ctest --output-on-failure -j $(JOBS)

# The ADL reader's libFuzzer target built with clang, and each of its seeds run once.
test-fuzz: deps
	@cmake -S . -B $(FUZZ_DIR) -DCMAKE_CXX_COMPILER=clang++ -DSONNELO_FUZZ=ON -DSONNELO_BUILD_GUI=OFF -DSONNELO_BUILD_BENCH=OFF >/dev/null
	@cmake --build $(FUZZ_DIR) --target adl_fuzz -j $(JOBS) -- --no-print-directory
	@$(FUZZ_DIR)/bin/adl_fuzz -artifact_prefix=$(FUZZ_DIR)/ tests/core/adl/fuzz/corpus/*

bench: build
	@scripts/run-benchmarks.sh $(BUILD_DIR)

# A Debian package of both programs with the menu entry and icons (build/sonnelo_*.deb).
package: build
	@cd $(BUILD_DIR) && cpack -G DEB

clean:
	@rm -rf $(BUILD_DIR) $(ASAN_DIR) $(FUZZ_DIR)
