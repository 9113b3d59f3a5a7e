#include "game/diagnostics/track_preview.h"

#include <algorithm>
#include <string>

#include "engine/core/log.h"
#include "engine/core/resources.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "game/core/game_mgr.h"
#include "game/core/level_override.h"
#include "game/track/level_create.h"

namespace game {

namespace {
constexpr float kComputerLaneZ = 10;  // where the match set-up lays the computer's lane
}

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
    std::string pieces;
    for (const auto& prefab : builder.levelGOs)
        pieces += (pieces.empty() ? "" : ", ") + (prefab ? prefab->name : std::string("?"));
    engine::Log::Info("track preview: level " + std::to_string(levelNum) + ": " + pieces);
    builder.CreateLevel("Player1", 0);
    const bool goldLevel = levelNum % 10 == 0;
    if (!goldLevel) builder.CreateLevel("Player2", kComputerLaneZ);
    const engine::Vec3 start = builder.GetStartPos("Player1");
    const engine::Vec3 end = builder.GetEndPos("Player1");
    if (goldLevel) builder.CreateGold(start, end, 2);
    startX_ = start.x;
    endX_ = std::max(end.x, start.x + 1);
    trackY_ = start.y;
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
    } else {
        const float f = flySeconds > 0 ? float(std::min(1.0, elapsed_ / flySeconds)) : 1.f;
        const float x = startX_ + (endX_ - startX_) * f;
        t.SetPosition({x, trackY_ + cameraHeight, middleZ - cameraDistance});
    }
    t.LookAt(engine::Vec3(t.Position().x, trackY_, middleZ));
}

}  // namespace game
