// The real skin templates: every skin of the catalogue builds cleanly, carries a foot model as
// its second child, and comes out at a size that fits the runner's body.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>

#include "engine/render/mesh_renderer.h"
#include "game/core/configs.h"
#include "game/runner/mesh_helper.h"
#include "game/runner/mesh_offset.h"
#include "tests/game/support/game_fixture.h"

namespace game {
namespace {

using engine::Bounds;
using engine::SceneObject;

class SkinsTest : public testing::GameFixture {
  protected:
    SkinConfig Catalogue() {
        SkinConfig config;
        const auto text = world_.Resources().LoadText("SkinConfig");
        EXPECT_TRUE(text && config.Read(*text));
        return config;
    }
    // The first warning or error logged since the last clear; empty when there was none.
    std::string Trouble() const {
        for (const auto& m : log_.messages)
            if (m.kind != engine::LogKind::Log) return m.text;
        return {};
    }
};

TEST_F(SkinsTest, EverySkinBuildsWithAFootAndFitsTheBodyAssetGuard) {
    const SkinConfig config = Catalogue();
    ASSERT_EQ(config.SkinList.size(), 18u);
    std::set<std::string> seen;
    for (const SkinInfo& skin : config.SkinList) {
        SCOPED_TRACE(skin.Id);
        EXPECT_TRUE(seen.insert(skin.Id).second) << "listed twice";
        log_.messages.clear();
        auto tmpl = world_.Resources().LoadTemplate(skin.Id);
        ASSERT_NE(tmpl, nullptr);
        EXPECT_EQ(tmpl->data.value("name", ""), skin.Id);
        SceneObject* model = world_.Instantiate(skin.Id);
        ASSERT_NE(model, nullptr);
        EXPECT_EQ(Trouble(), "");
        ASSERT_GE(model->ChildCount(), 2u);

        // The foot: measured in its own frame, it rises from its sole at the attach point.
        SceneObject* foot = model->Child(1);
        EXPECT_NE(foot->GetComponentInChildren<engine::MeshRenderer>(), nullptr);
        const Bounds f = MeshHelper::GetBounds(foot);
        ASSERT_FALSE(f.empty);
        const float footLongest = std::max({f.Size().x, f.Size().y, f.Size().z});
        EXPECT_GT(footLongest, 0.2f);
        EXPECT_LT(footLongest, 0.6f);
        EXPECT_GT(f.min.y, -0.1f) << "the sole hangs far below the leg end";
        EXPECT_LT(f.min.y, 0.02f) << "the sole floats above the leg end";
        EXPECT_GT(f.max.y, 0.08f) << "the foot does not rise up the leg";

        // The model as the runner shows it: foot hidden, fitted to 1.1 deep unless it fixes its size.
        foot->SetActive(false);
        const Bounds b = MeshHelper::GetBounds(model);
        ASSERT_FALSE(b.empty);
        ASSERT_GT(b.Size().z, 0.f);
        const auto* offset = model->GetComponent<MeshOffset>();
        const float scale = offset ? offset->Size : 1.1f / b.Size().z;
        EXPECT_GT(scale * b.Size().z, 0.7f);
        EXPECT_LT(scale * b.Size().z, 1.3f);
        EXPECT_GT(scale * b.Size().y, 0.8f);
        EXPECT_LT(scale * b.Size().y, 1.7f);
        EXPECT_GT(scale * b.Size().x, 0.8f);
        EXPECT_LT(scale * b.Size().x, 2.0f);
        EXPECT_LT(std::abs(scale * b.Center().x), 0.3f);
        EXPECT_LT(std::abs(scale * b.Center().y), 0.3f) << "the body sits off the leg hub";
        EXPECT_LT(std::abs(scale * b.Center().z), 0.2f);
    }
}

}  // namespace
}  // namespace game
