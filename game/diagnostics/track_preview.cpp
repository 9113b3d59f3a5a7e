#include "game/diagnostics/track_preview.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/layers.h"
#include "engine/core/log.h"
#include "engine/core/resources.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/physics/physics.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_renderer.h"
#include "game/core/game_mgr.h"
#include "game/core/level_override.h"
#include "game/core/rules.h"
#include "game/diagnostics/piece_legs.h"
#include "game/diagnostics/stroke_shapes.h"
#include "game/track/level_create.h"

namespace game {

namespace {
constexpr float kHumanZ = -1;          // the human runner's z: its start position's
constexpr float kRunnerHeight = 1.5f;  // a runner's hub over the floor, on average
// The race camera's offset from the human runner and its turn (CameraFollow's defaults).
const engine::Vec3 kRaceCameraOffset{-3.6f, 3.f, -16.f};
const engine::Vec3 kRaceCameraAngles{11.f, 17.f, 0.f};

// The sign: a board over the piece's start, in front of the human lane, with the stroke on it.
constexpr float kSignHeight = 9.5f;  // above the piece's left port
constexpr float kSignInto = 4.f;     // along the piece
constexpr float kSignZ = -2.8f;      // in front of the lane, towards the camera
constexpr float kSignWidth = 5.f;    // the pad's width on the board; its height follows the pad
constexpr float kPadAspect = 0.64f;  // the drawing pad's height over its width
constexpr float kStrokeWidth = 0.18f;

engine::Color ShapeColour(std::string_view key) {
    if (key == "flat") return engine::Color::FromHex(0x2E86DE);
    if (key == "short") return engine::Color::FromHex(0x10AC84);
    if (key == "diagonal") return engine::Color::FromHex(0xEE5253);
    if (key == "v") return engine::Color::FromHex(0x8E44AD);
    if (key == "zigzag") return engine::Color::FromHex(0xF39C12);
    if (key == "ring") return engine::Color::FromHex(0x222F3E);
    return engine::Color::FromHex(0x8395A7);
}

std::string PieceName(const engine::SceneObject& piece) {
    std::string name = piece.Name();
    if (const size_t clone = name.find("(Clone)"); clone != std::string::npos) name.resize(clone);
    return name;
}

engine::SceneObject* Box(engine::World& world, engine::SceneObject* parent, const std::string& name,
                         engine::Vec3 at, engine::Vec3 size, engine::Color colour, float turn = 0) {
    engine::SceneObject* box = world.CreateObject(name, parent);
    box->GetTransform().SetLocalPosition(at);
    box->GetTransform().SetLocalEulerAngles({0, 0, turn});
    box->GetTransform().SetLocalScale(size);
    auto* renderer = box->AddComponent<engine::MeshRenderer>();
    renderer->mesh = "Cube";
    renderer->color = colour;
    renderer->lit = false;
    return box;
}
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
    builder.CreateLevel(rules::kHuman, rules::kHumanLaneZ);
    const bool goldLevel = rules::IsGoldLevel(levelNum);
    if (!goldLevel) builder.CreateLevel(rules::kComputer, rules::kComputerLaneZ);
    const engine::Vec3 start = builder.GetStartPos(rules::kHuman);
    const engine::Vec3 end = builder.GetEndPos(rules::kHuman);
    if (goldLevel) builder.CreateGold(start, end, 2);
    startX_ = start.x;
    endX_ = std::max(end.x, start.x + 1);
    runOutX_ = endX_;
    if (engine::SceneObject* lane = builder.LevelRoot()->FindChild(rules::kHuman);
        lane && lane->ChildCount() > 0) {
        auto last = builder.levelIndoDic.find(int32_t(builder.levelGOs.size()) - 1);
        if (last != builder.levelIndoDic.end() && last->second)
            runOutX_ = std::max(endX_, lane->Child(lane->ChildCount() - 1)->GetTransform().Position().x +
                                           last->second->RightLocalPos.x);
    }
    if (showAsks)
        if (engine::SceneObject* lane = builder.LevelRoot()->FindChild(rules::kHuman)) ShowAsks(*lane);
    trackY_ = start.y;
    groundY_ = start.y - 2;  // the start position is two above the floor
    built_ = true;
}

void TrackPreview::ShowAsks(engine::SceneObject& lane) {
    engine::World& world = GetWorld();
    const PieceLegs& table = PieceLegs::Of(world);
    engine::SceneObject* signs = nullptr;
    for (size_t i = 0; i < lane.ChildCount(); ++i) {
        engine::SceneObject* piece = lane.Child(i);
        const std::string name = PieceName(*piece);
        const PieceLegs::Piece* asks = table.Find(name);
        if (!asks) continue;
        const std::optional<StrokeShape> shape = StrokeShapeByKey(asks->asks);
        if (!shape) continue;
        engine::Log::Info("track preview: " + name + " asks for the " +
                          std::string(StrokeShapeOf(*shape).name) + ": " + asks->why);
        // The signs hang apart from the lanes, whose children are the pieces in order and nothing else.
        if (!signs) signs = world.CreateObject("PieceAsks");
        engine::SceneObject* sign = world.CreateObject("Asks" + name, signs);
        const engine::Vec3 at = piece->GetTransform().Position();
        sign->GetTransform().SetPosition(at +
                                         engine::Vec3(kSignInto + kSignWidth * 0.5f, kSignHeight, kSignZ));
        const engine::Color colour = ShapeColour(asks->asks);
        const float height = kSignWidth * kPadAspect;
        Box(world, sign, "Board", {0, 0, 0.12f}, {kSignWidth + 0.6f, height + 0.6f, 0.1f},
            engine::Color(1, 1, 1, 1));
        Box(world, sign, "Edge", {0, 0, 0.16f}, {kSignWidth + 0.9f, height + 0.9f, 0.05f}, colour);
        // The pad's top left at the board's top left; its y grows downwards.
        const std::vector<engine::Vec2> points = StrokeShapePoints(*shape);
        const auto onBoard = [&](engine::Vec2 f) {
            return engine::Vec3((f.x - 0.5f) * kSignWidth, (0.5f - f.y) * height, 0);
        };
        for (size_t k = 1; k < points.size(); ++k) {
            const engine::Vec3 a = onBoard(points[k - 1]), b = onBoard(points[k]);
            const engine::Vec3 d = b - a;
            const float length = glm::length(d);
            if (length <= 0) continue;
            Box(world, sign, "Stroke" + std::to_string(k), (a + b) * 0.5f,
                {length + kStrokeWidth, kStrokeWidth, 0.1f}, colour, glm::degrees(std::atan2(d.y, d.x)));
        }
        // Where the finger goes down: the hub of the legs.
        Box(world, sign, "Hub", onBoard(points[0]) + engine::Vec3(0, 0, -0.05f), engine::Vec3(0.4f), colour);
    }
}

void TrackPreview::LateUpdate() {
    if (!built_) return;
    engine::Camera* camera = engine::Camera::Main();
    if (!camera) return;
    elapsed_ += GetWorld().Time().UnscaledDeltaTime();
    engine::Transform& t = camera->GetTransform();
    const float middleZ = (rules::kHumanLaneZ + rules::kComputerLaneZ) * 0.5f;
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
