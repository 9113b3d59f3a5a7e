# 64-bit ARM Linux with Clang, against Debian's arm64 packages installed beside the amd64 ones
# (dpkg's second architecture: scripts/install-deps-arm64.sh), run under qemu-user.
#   cmake -S . -B build-arm64 -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu-clang.cmake
# The sysroot is the machine itself: Debian keeps each architecture's libraries in its own
# folder (/usr/lib/aarch64-linux-gnu) and headers that differ in /usr/include/aarch64-linux-gnu.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)

set(CMAKE_C_COMPILER clang)
set(CMAKE_CXX_COMPILER clang++)
set(CMAKE_C_COMPILER_TARGET aarch64-linux-gnu)
set(CMAKE_CXX_COMPILER_TARGET aarch64-linux-gnu)
# GNU ld here links only x86-64.
set(CMAKE_EXE_LINKER_FLAGS_INIT -fuse-ld=lld)
set(CMAKE_SHARED_LINKER_FLAGS_INIT -fuse-ld=lld)
set(CMAKE_MODULE_LINKER_FLAGS_INIT -fuse-ld=lld)
# ARM has fused multiply-add in every core and Clang fuses a*b+c within an expression by
# default; x86-64 without -march has no such instruction. Fusing rounds once instead of twice,
# so physics, layout and generated pictures would drift from the x86-64 results bit by bit.
set(CMAKE_C_FLAGS_INIT -ffp-contract=off)
set(CMAKE_CXX_FLAGS_INIT -ffp-contract=off)

# Programs built here (generators, tests, the test discovery) run through the emulator.
find_program(LEGRACE_QEMU_AARCH64 qemu-aarch64 REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${LEGRACE_QEMU_AARCH64})

# Libraries, headers and packages of the target only; programs of the machine.
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/aarch64-linux-gnu/pkgconfig:/usr/share/pkgconfig)
set(ENV{PKG_CONFIG_PATH} "")

# SDL2_mixer's arm64 development package cannot be installed beside the amd64 one; its arm64
# runtime library can, and its header is the same file for both.
set(SDL2_mixer_DIR ${CMAKE_CURRENT_LIST_DIR}/arm64/SDL2_mixer CACHE PATH "" FORCE)
