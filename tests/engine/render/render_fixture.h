#pragma once
// What render tests start from: a world that knows the render components, a log recorder,
// helpers to build objects with components in code, and (for tests that draw) a small
// off-screen window with the OpenGL back end.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/app/sdl_platform.h"
#include "engine/core/component_registry.h"
#include "engine/core/log.h"
#include "engine/core/resources.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/render/picture.h"
#include "engine/render/render_system.h"
#include "tests/support/flat_name.h"

namespace engine::testing {

class RenderLog {
  public:
    RenderLog() {
        id_ = Log::Subscribe([this](const LogMessage& m) { messages.push_back(m); });
    }
    ~RenderLog() { Log::Unsubscribe(id_); }
    bool Contains(LogKind kind, const std::string& text) const {
        for (const auto& m : messages)
            if (m.kind == kind && m.text.find(text) != std::string::npos) return true;
        return false;
    }
    std::vector<LogMessage> messages;

  private:
    int id_;
};

class RenderFixture : public ::testing::Test {
  protected:
    RenderFixture() {
        RegisterRenderComponents(world_.Registry());
        world_.Input().SetScreenSize(kWidth, kHeight);
    }
    // Pictures are cached by name for the whole process; tests reuse names with new content.
    ~RenderFixture() override { Pictures::Clear(); }

    template <class T>
    T* Add(const std::string& name, Vec3 position = Vec3(0.f), SceneObject* parent = nullptr) {
        SceneObject* object = world_.CreateObject(name, parent);
        object->GetTransform().SetLocalPosition(position);
        return object->AddComponent<T>();
    }

    static constexpr int kWidth = 90;
    static constexpr int kHeight = 160;
    World world_;
    RenderLog log_;
};

// Draws with OpenGL into a window of kWidth x kHeight on SDL's offscreen driver (or on the
// display the test runs under), so tests can read back exact pixels.
class GlRenderFixture : public RenderFixture {
  protected:
    void SetUp() override {
        // Run by hand without a display, the test still finds a driver.
        if (!std::getenv("SDL_VIDEODRIVER") && !std::getenv("DISPLAY"))
            setenv("SDL_VIDEODRIVER", "offscreen", 1);
        AppOptions options;
        options.windowWidth = kWidth;
        options.windowHeight = kHeight;
        std::string error;
        platform_ = SdlPlatform::Create(options, &error);
        ASSERT_NE(platform_, nullptr) << error;
        auto backend = CreateGlBackend();
        ASSERT_NE(backend, nullptr);
        renderer_ = &world_.Service<RenderSystem>();
        renderer_->SetBackend(std::move(backend));
    }
    void TearDown() override {
        // GL objects go while their context is still there.
        if (renderer_) renderer_->SetBackend(nullptr);
        platform_.reset();
    }

    // Renders one frame and reads it back.
    std::shared_ptr<Picture> Frame() {
        renderer_->RenderFrame();
        return renderer_->Capture();
    }

    std::unique_ptr<SdlPlatform> platform_;
    RenderSystem* renderer_ = nullptr;
};

// A folder of resources private to one test, removed afterwards.
class TempAssets {
  public:
    TempAssets() {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        root = std::filesystem::temp_directory_path() /
               legrace::testing::FlatName("legrace-render-" + std::string(info->test_suite_name()) + "-" +
                                          info->name());
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root / "pictures");
    }
    ~TempAssets() { std::filesystem::remove_all(root); }
    // A picture of one colour, optionally with the top half another colour.
    void AddPicture(const std::string& name, int w, int h, Color fill, std::optional<Color> topHalf = {}) {
        Picture p(w, h, fill);
        if (topHalf) {
            const uint32_t packed = topHalf->PackRgba8();
            for (int y = 0; y < h / 2; ++y)
                for (int x = 0; x < w; ++x)
                    std::memcpy(&p.MutableRgba()[(size_t(y) * size_t(w) + size_t(x)) * 4], &packed, 4);
        }
        ASSERT_TRUE(p.SavePng(root / "pictures" / (name + ".png")));
    }
    std::filesystem::path root;
};

}  // namespace engine::testing
