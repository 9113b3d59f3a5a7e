// Test entry point: the engine log stays quiet on stderr unless LEGRACE_TEST_LOG is set,
// so expected errors do not drown real failures.
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/core/log.h"

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    engine::Log::SetEchoToStderr(std::getenv("LEGRACE_TEST_LOG") != nullptr);
    return RUN_ALL_TESTS();
}
