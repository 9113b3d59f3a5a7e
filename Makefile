# Two entry points for a fresh machine: `make play` and `make test`.
# Both install the Debian packages first (a no-op when present), then configure and build incrementally.
BUILD_DIR ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: play test deps configure build bench clean format

deps:
	@bash scripts/install-deps.sh

$(BUILD_DIR)/CMakeCache.txt:
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS)

configure: deps $(BUILD_DIR)/CMakeCache.txt

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

play: build
	$(BUILD_DIR)/apps/legrace/legrace $(ARGS)

test: build
	ctest --test-dir $(BUILD_DIR) --output-on-failure -j $(JOBS)

bench: build
	cmake --build $(BUILD_DIR) --target benches -j $(JOBS)
	@for b in $(BUILD_DIR)/bench/*_bench; do [ -x "$$b" ] && "$$b"; done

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
