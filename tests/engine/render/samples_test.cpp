// How many samples per pixel the frame's target gets on each kind of renderer.
#include <gtest/gtest.h>

#include "engine/render/render_backend.h"

namespace engine {
namespace {

// Each row pairs a renderer name with a setting. Without a setting the name decides, 1 sample for
// software and 4 for hardware; a number overrides that either way, and "0" or unreadable text
// gives 1.
TEST(SamplesTest, SoftwareRenderersDrawWithoutMultisamplingUnlessAsked) {
    const struct {
        const char* renderer;
        const char* setting;
        int samples;
    } cases[] = {
        {"llvmpipe (LLVM 15.0.7, 256 bits)", nullptr, 1},
        {"softpipe", nullptr, 1},
        {"Google SwiftShader", nullptr, 1},
        {"Mali-G57 MC2", nullptr, 4},
        {"Adreno (TM) 610", "", 4},
        {"llvmpipe (LLVM 15.0.7, 256 bits)", "4", 4},
        {"Mali-G57 MC2", "1", 1},
        {"Mali-G57 MC2", "0", 1},
        {"Mali-G57 MC2", "nonsense", 1},
    };
    // EXPECT lets the remaining rows run after a mismatch, and the message names the failing pair.
    for (const auto& c : cases)
        EXPECT_EQ(ChooseSamples(c.renderer, c.setting), c.samples)
            << c.renderer << " with LEGRACE_MSAA=" << (c.setting ? c.setting : "(unset)");
}

}  // namespace
}  // namespace engine
