// Test entry point: the engine log stays quiet on stderr unless LEGRACE_TEST_LOG is set,
// so expected errors do not drown real failures.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "engine/core/log.h"
#include "tests/support/tests_source_dir.h"

std::filesystem::path TestsSourceDir() {
    return LEGRACE_TESTS_SOURCE_DIR;
}

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
#ifdef LEGRACE_TEST_TMPDIR
    // Tests name their scratch folders after themselves; a temporary folder per build tree keeps
    // two checkouts testing at once on one machine out of each other's folders. The game
    // binaries the tests start inherit it.
    std::error_code ec;
    std::filesystem::create_directories(LEGRACE_TEST_TMPDIR, ec);
    if (!ec) setenv("TMPDIR", LEGRACE_TEST_TMPDIR, 1);
#endif
    engine::Log::SetEchoToStderr(std::getenv("LEGRACE_TEST_LOG") != nullptr);
    return RUN_ALL_TESTS();
}
