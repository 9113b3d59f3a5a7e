#pragma once
// The race screen over the pieces of the "GameMain" scene it works with, taken from the scene
// file itself: the UI camera and the root object's stroke preview and pad settings (without
// the start-up component, so that nothing else of the game runs). Pointer positions are
// screen pixels from the top left, as the harness counts them.
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/audio/audio_source.h"
#include "engine/core/resources.h"
#include "engine/flow/event_bus.h"
#include "engine/render/camera.h"
#include "engine/render/line_renderer.h"
#include "engine/ui/g_root.h"
#include "game/core/events.h"
#include "game/core/game_mgr.h"
#include "game/core/game_root.h"
#include "game/runner/draw_line.h"
#include "game/screens/ui_game.h"
#include "tests/game/screens/screens_fixture.h"

namespace game::testing {

struct SentEvent {
    int32_t id;
    engine::EventArgs args;
    double realTime;
};

class RaceScreenTest : public ScreensTest {
  protected:
    static constexpr float kScreenH = 1920;

    RaceScreenTest() {
        world_.Resources().AddRoot(LEGRACE_GENERATED_DIR);  // the sounds
        GameMgr::Instance()->InitData();
        for (nlohmann::json object : SceneObjects()) {
            const std::string name = object.value("name", "");
            if (name != "GameRoot") continue;
            {
                // The UI camera lives under the root, so that the race scene's load keeps it.
                nlohmann::json children = nlohmann::json::array();
                for (const auto& c : object.value("children", nlohmann::json::array()))
                    if (c.value("name", "") == "UICamera") children.push_back(c);
                object["children"] = children;
                nlohmann::json kept = nlohmann::json::array();
                for (const auto& c : object["components"])
                    if (c.value("type", "") != "GameMain") kept.push_back(c);
                object["components"] = kept;
            }
            world_.Resources().AddTemplate("Scene" + name, object);
            engine::SceneObject* made = world_.Instantiate("Scene" + name);
            EXPECT_NE(made, nullptr) << name;
            if (made) made->SetName(name);
        }
        Manager();
        game = UIManager::Instance()->OpenPanel<UIGame>("UIGame");
        world_.Service<engine::EventBus>().SetSendObserver([this](int32_t id, const engine::EventArgs& args) {
            sends.push_back({id, args, world_.Time().RealtimeSinceStartup()});
        });
        RunFrames(1);
    }

    static std::vector<nlohmann::json> SceneObjects() {
        std::ifstream file(std::string(LEGRACE_ASSETS_DIR) + "/scenes/GameMain.json");
        std::stringstream text;
        text << file.rdbuf();
        return nlohmann::json::parse(text.str()).get<std::vector<nlohmann::json>>();
    }

    engine::LineRenderer* Line() { return GameRoot()->GetComponent<engine::LineRenderer>(); }
    DrawLine* Settings() { return GameRoot()->GetComponent<DrawLine>(); }
    engine::Camera* Camera() { return engine::Camera::UI(); }

    // Frames as the app runs them: the queued input first.
    void RunFrames(int frames, double dt = 1.0 / 60.0) {
        for (int i = 0; i < frames; ++i) {
            world_.Input().BeginFrame();
            world_.Tick(dt);
        }
    }
    void RunSeconds(double seconds, double dt = 1.0 / 60.0) { RunFrames(int(seconds / dt + 0.5), dt); }

    // One frame each.
    void Down(float x, float y) {
        world_.Input().QueuePointerDown({x, kScreenH - y});
        RunFrames(1);
    }
    void Move(float x, float y) {
        world_.Input().QueuePointerMove({x, kScreenH - y});
        RunFrames(1);
    }
    void Up(float x, float y) {
        world_.Input().QueuePointerUp({x, kScreenH - y});
        RunFrames(1);
    }
    // A drag from one point to another in this many frames, one move a frame.
    void DragTo(engine::Vec2 from, engine::Vec2 to, int frames) {
        for (int i = 1; i <= frames; ++i) {
            const engine::Vec2 p = from + (to - from) * (float(i) / float(frames));
            Move(p.x, p.y);
        }
    }

    // A stroke point back on the screen, from the top left.
    engine::Vec2 OnScreen(const engine::Vec3& strokePoint) {
        const engine::Vec3 s = Camera()->WorldToScreenPoint(strokePoint);
        return {s.x, kScreenH - s.y};
    }
    // The pad's rectangle on the screen, from the top left.
    engine::ui::Rect Pad() { return game->uiBoard->GlobalBounds(); }

    std::vector<const SentEvent*> SendsOf(EventID id) const {
        std::vector<const SentEvent*> found;
        for (const SentEvent& s : sends)
            if (s.id == int32_t(id)) found.push_back(&s);
        return found;
    }
    // The strokes sent so far.
    std::vector<engine::Points> Strokes() const {
        std::vector<engine::Points> strokes;
        for (const SentEvent* s : SendsOf(EventID::SetLegs)) {
            EXPECT_EQ(s->args.Size(), 1u);
            if (const engine::Points* p = s->args.PointList(0)) strokes.push_back(*p);
        }
        return strokes;
    }
    std::vector<std::string> PlayingClips() const {
        std::vector<std::string> names;
        std::vector<engine::SceneObject*> stack = world_.RootObjects();
        while (!stack.empty()) {
            engine::SceneObject* o = stack.back();
            stack.pop_back();
            if (auto* s = o->GetComponent<engine::AudioSource>(); s && s->IsPlaying() && s->Clip())
                names.push_back(s->Clip()->Name());
            for (size_t i = 0; i < o->ChildCount(); ++i)
                stack.push_back(o->Child(i));
        }
        return names;
    }

    UIGame* game = nullptr;
    std::vector<SentEvent> sends;
};

}  // namespace game::testing
