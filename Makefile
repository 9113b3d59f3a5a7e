# Two entry points for a fresh machine: `make play` and `make test`.
# Both install the Debian packages first (a no-op when present), then configure and build incrementally.
BUILD_DIR ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: play test deps configure build bench clean format shape-table fuzz

deps:
	@bash scripts/install-deps.sh

$(BUILD_DIR)/CMakeCache.txt:
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS)

configure: deps $(BUILD_DIR)/CMakeCache.txt

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

play: configure
	@echo "make play: building the game alone (its log: $(BUILD_DIR)/play-build.log)"
	@cmake --build $(BUILD_DIR) --target legrace -j $(JOBS) >$(BUILD_DIR)/play-build.log 2>&1 || { cat $(BUILD_DIR)/play-build.log; exit 1; }
	$(BUILD_DIR)/apps/legrace/legrace $(ARGS)

test: build
	ctest --test-dir $(BUILD_DIR) --output-on-failure -j $(JOBS)

# The seven drawn shapes over every piece and the sample levels; WRITE=1 updates the piece table.
shape-table: build
	BUILD_DIR=$(BUILD_DIR) python3 scripts/shape_table.py $(if $(WRITE),--write)

bench: build
	cmake --build $(BUILD_DIR) --target benches -j $(JOBS)
	@for b in $(BUILD_DIR)/bench/*_bench; do [ -x "$$b" ] && "$$b"; done

# Every fuzz target for FUZZ_SECONDS each (the test command gives them 3), from the seeds in
# tests/fuzz/corpus; what they find is kept under $(BUILD_DIR)/fuzz/corpus for the next run.
FUZZ_SECONDS ?= 300
FUZZ_TARGETS = progress input_script template ui_package crash_message
fuzz: build
	@for t in $(FUZZ_TARGETS); do \
	  echo "fuzz: $$t for $(FUZZ_SECONDS) s"; \
	  ASAN_OPTIONS=detect_leaks=0 bash tests/fuzz/run_fuzzer.sh $(BUILD_DIR)/fuzz/tests/fuzz/$${t}_fuzz \
	    $(FUZZ_SECONDS) $(BUILD_DIR)/fuzz/corpus/$$t tests/fuzz/corpus/$$t || exit 1; \
	done

format:
	@git ls-files '*.h' '*.cpp' | xargs clang-format -i

clean:
	rm -rf $(BUILD_DIR)

# ---- 64-bit ARM: cross-built with Clang, run under qemu-user -------------------------------
# `make arm64` builds the game and its tests for aarch64 into build-arm64/ against Debian's arm64
# packages; `make test-arm64` runs the suites there under emulation (not part of `make test`).
ARM64_BUILD_DIR ?= build-arm64
ARM64_TOOLCHAIN := cmake/aarch64-linux-gnu-clang.cmake
# The tests in a real X window (xvfb) pass under emulation too, but run in real time on slow
# emulated frames: `make test-arm64 ARM64_CTEST_ARGS=` includes them.
ARM64_CTEST_ARGS ?= -LE xvfb

.PHONY: arm64 test-arm64 deps-arm64

deps-arm64: deps
	@bash scripts/install-deps-arm64.sh

$(ARM64_BUILD_DIR)/CMakeCache.txt:
	cmake -S . -B $(ARM64_BUILD_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DCMAKE_TOOLCHAIN_FILE=$(ARM64_TOOLCHAIN) -DLEGRACE_NATIVE_BUILD_DIR=$(CURDIR)/$(BUILD_DIR) $(CMAKE_FLAGS)

arm64: deps-arm64 $(ARM64_BUILD_DIR)/CMakeCache.txt
	cmake --build $(ARM64_BUILD_DIR) -j $(JOBS)

# The native build too: the cross build's generated files are compared with its own.
test-arm64: arm64 build
	ctest --test-dir $(ARM64_BUILD_DIR) --output-on-failure -j $(JOBS) $(ARM64_CTEST_ARGS)
