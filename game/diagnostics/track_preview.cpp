#include "game/diagnostics/track_preview.h"

#include <algorithm>
#include <string>

#include "engine/core/layers.h"
#include "engine/core/log.h"
#include "engine/core/resources.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/physics/physics.h"
#include "engine/render/camera.h"
#include "game/core/game_mgr.h"
#include "game/core/level_override.h"
#include "game/track/level_create.h"

namespace game {

namespace {
constexpr float kComputerLaneZ = 10;   // where the match set-up lays the computer's lane
constexpr float kHumanZ = -1;          // the human runner's z: its start position's
constexpr float kRunnerHeight = 1.5f;  // a runner's hub over the floor, on average
// The race camera's offset from the human runner and its turn (CameraFollow's defaults).
const engine::Vec3 kRaceCameraOffset{-3.6f, 3.f, -16.f};
const engine::Vec3 kRaceCameraAngles{11.f, 17.f, 0.f};
}  // namespace

void TrackPreview::Start() {
    engine::World& world = GetWorld();
    auto* builder = Owner()->GetComponent<LevelCreate>();
    if (!builder) builder = Owner()->AddComponent<LevelCreate>();
    const auto* override = world.FindService<LevelOverride>();
    const int32_t levelNum = override && override->level ? *override->level : level;
    // The builder reads the tiers from the game's configuration, as in a race.
    GameMgr::Instance();
    builder->LoadAllLevels();
    BuildLanes(*builder, levelNum);
}

void TrackPreview::BuildLanes(LevelCreate& builder, int32_t levelNum) {
    builder.CreaLevelInfo(levelNum);
    engine::Log::Info("track preview: level " + std::to_string(levelNum) + ": " + builder.SequenceText());
    builder.CreateLevel("Player1", 0);
    const bool goldLevel = levelNum % 10 == 0;
    if (!goldLevel) builder.CreateLevel("Player2", kComputerLaneZ);
    const engine::Vec3 start = builder.GetStartPos("Player1");
    const engine::Vec3 end = builder.GetEndPos("Player1");
    if (goldLevel) builder.CreateGold(start, end, 2);
    startX_ = start.x;
    endX_ = std::max(end.x, start.x + 1);
    runOutX_ = endX_;
    if (engine::SceneObject* lane = builder.LevelRoot()->FindChild("Player1");
        lane && lane->ChildCount() > 0) {
        auto last = builder.levelIndoDic.find(int32_t(builder.levelGOs.size()) - 1);
        if (last != builder.levelIndoDic.end() && last->second)
            runOutX_ = std::max(endX_, lane->Child(lane->ChildCount() - 1)->GetTransform().Position().x +
                                           last->second->RightLocalPos.x);
    }
    trackY_ = start.y;
    groundY_ = start.y - 2;  // the start position is two above the floor
    built_ = true;
}

void TrackPreview::LateUpdate() {
    if (!built_) return;
    engine::Camera* camera = engine::Camera::Main();
    if (!camera) return;
    elapsed_ += GetWorld().Time().UnscaledDeltaTime();
    engine::Transform& t = camera->GetTransform();
    const float middleZ = kComputerLaneZ * 0.5f;
    if (sideView) {
        // Far enough back to hold the whole track in a portrait frame.
        const float length = endX_ - startX_;
        const float back = std::max(cameraDistance, length * 1.1f);
        t.SetPosition({(startX_ + endX_) * 0.5f, trackY_ + cameraHeight + length * 0.15f, middleZ - back});
        t.LookAt(engine::Vec3(t.Position().x, trackY_, middleZ));
        return;
    }
    const float f = flySeconds > 0 ? float(std::min(1.0, elapsed_ / flySeconds)) : 1.f;
    const float x = startX_ + (runOutX_ - startX_) * f;
    if (raceView) {
        // The floor under the human lane, found as the gold is: past triggers and runners.
        uint32_t layers = engine::kDefaultRaycastLayers;
        if (const int player = GetWorld().Layers().IndexOf("Player"); player >= 0)
            layers &= ~(1u << uint32_t(player));
        engine::RaycastHit hit;
        if (GetWorld().Service<engine::Physics>().Raycast({x, 100.f, kHumanZ}, {0, -1, 0}, &hit,
                                                          engine::kUnlimited, layers,
                                                          engine::TriggerQuery::Ignore))
            groundY_ = hit.point.y;
        t.SetPosition(engine::Vec3(x, groundY_ + kRunnerHeight, kHumanZ) + kRaceCameraOffset);
        t.SetEulerAngles(kRaceCameraAngles);
        return;
    }
    t.SetPosition({x, trackY_ + cameraHeight, middleZ - cameraDistance});
    t.LookAt(engine::Vec3(t.Position().x, trackY_, middleZ));
}

}  // namespace game
