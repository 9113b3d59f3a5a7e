#pragma once
// What the toolkit's tests start from: a world whose resources hold the small packages under
// tests/engine/ui/packages, a screen of a chosen size, and frames that feed the engine's
// pointer the way the platform does (origin at the bottom left).
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/resources.h"
#include "engine/ui/ui.h"
#include "engine/ui/ui_stage.h"
#include "tests/engine/support/world_fixture.h"
#include "tests/support/tests_source_dir.h"

namespace engine::ui::testing {

inline std::filesystem::path PackagesDir() {
    return TestsSourceDir() / "engine" / "ui" / "packages";
}

class UiTest : public engine::testing::WorldTest {
  protected:
    static constexpr double kFrame = 1.0 / 60.0;

    UiTest() {
        world.Resources().AddRoot(PackagesDir());
        SetScreen(1080, 1920);
    }

    void SetScreen(int w, int h) {
        world.Input().SetScreenSize(w, h);
        root()->SetScreenSize(Vec2(float(w), float(h)));
    }
    GRoot* root() { return World::Current().Service<UIStage>().Root(); }

    // A package component added on top of the root.
    GComponentPtr Show(const std::string& package, const std::string& component) {
        if (!UIPackage::GetByName(package)) UIPackage::AddPackage(package);
        auto c = std::dynamic_pointer_cast<GComponent>(UIPackage::CreateObject(package, component));
        if (c) root()->AddChild(c);
        return c;
    }

    void Frame(double dt = kFrame) {
        world.Input().BeginFrame();
        world.Tick(dt);
    }
    void Frames(double seconds) {
        for (int i = 0, n = int(seconds / kFrame + 0.5); i < n; ++i)
            Frame();
    }
    Vec2 ToEngine(Vec2 topLeft) { return Vec2(topLeft.x, float(world.Input().ScreenHeight()) - topLeft.y); }
    // Pointer events in screen pixels from the top left, one frame each.
    void Down(Vec2 p) {
        world.Input().QueuePointerDown(ToEngine(p));
        Frame();
    }
    void Move(Vec2 p) {
        world.Input().QueuePointerMove(ToEngine(p));
        Frame();
    }
    void Up(Vec2 p) {
        world.Input().QueuePointerUp(ToEngine(p));
        Frame();
    }
    void Tap(Vec2 p) {
        Down(p);
        Up(p);
    }
    // The screen point in the middle of an element.
    static Vec2 Middle(const GObject* o) { return o->LocalToGlobal(o->Size() * 0.5f); }

    DrawList Draw() {
        DrawList list;
        root()->BuildDrawList(list);
        return list;
    }
};

// The commands a named element emitted.
inline std::vector<DrawCommand> CommandsOf(const DrawList& list, const std::string& element) {
    std::vector<DrawCommand> out;
    for (const auto& c : list.Commands())
        if (c.element == element) out.push_back(c);
    return out;
}

}  // namespace engine::ui::testing
