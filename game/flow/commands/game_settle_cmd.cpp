#include <cmath>
#include <memory>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/flow/timers.h"
#include "engine/flow/tweens.h"
#include "engine/render/camera.h"
#include "game/core/game_mgr.h"
#include "game/flow/commands/commands.h"
#include "game/presentation/audio_manager.h"
#include "game/presentation/consts.h"
#include "game/screens/ui_manager.h"
#include "game/screens/ui_reward.h"

namespace game {

namespace {

using engine::SceneObject;
using engine::Vec3;

constexpr int kCoins = 50;
constexpr float kCoinScale = 0.3f;
constexpr float kBurstRadius = 300.f;  // pixels around the screen's centre
constexpr float kFullTurn = 6.2831855f;
constexpr double kFlightAfter = 1.0;  // s of real time, while the burst is seen
constexpr float kShortestFlight = 0.7f, kLongestFlight = 2.1f;
// Depths along the UI camera's view: the burst starts just behind its plane, so the coins come
// into view as they fly in to the label.
constexpr float kBurstDepth = -1.f, kLabelDepth = 10.f;

// The coins belong to the UI camera's view; without one they fly in the main camera's, so the
// payout still completes.
engine::Camera* CoinCamera() {
    if (engine::Camera* ui = engine::Camera::UI()) return ui;
    engine::Log::Warning("GameSettle: no camera tagged UICamera; the coins fly in the main camera's view");
    return engine::Camera::Main();
}

void Pay(int32_t multiplier) {
    UIManager::Instance()->HidePanel<UIReward>();
    GameMgr* mgr = GameMgr::Instance();
    // Saved as one: a kill between the two must not keep the gold and replay the level.
    const GameMgr::SaveScope together(*mgr);
    // The chest's gold is paid with the race's, as the chest window promised; the rush board's
    // bonus counts twice. The window showed this same figure.
    mgr->AddGold(mgr->Payout(multiplier));
    mgr->ChangeLevel(mgr->GetPlayerData().Level() + 1, true);
}

}  // namespace

// The payout: fifty coins burst around the screen's centre and fly to the result screen's gold
// label; when the last has landed, the gold is paid and the next level is laid out.
void GameSettleCmd::Excute(int32_t, const engine::EventArgs& args) {
    engine::World& world = engine::World::Current();
    UIReward* reward = UIManager::Instance()->GetPanel<UIReward>();
    if (reward) reward->Show();
    const int32_t multiplier = args.Int(0).value_or(1);

    engine::Camera* camera = CoinCamera();
    Vec3 target(0.f);
    const engine::Vec2 screen = camera ? camera->ScreenSize() : engine::Vec2(0.f);
    if (camera && reward) {
        const Vec3 label = reward->GetLabelPos();
        target = camera->ScreenToWorldPoint({label.x, label.y, kLabelDepth});
    }

    AudioManager::Instance()->PlaySound(Consts::AS_Gold);
    auto landed = std::make_shared<int>(0);
    auto& random = world.Random();
    const int halfWidth = int(screen.x) / 2, halfHeight = int(screen.y) / 2;
    for (int i = 0; i < kCoins; ++i) {
        SceneObject* coin = world.Instantiate("UIGold");
        if (coin) coin->GetTransform().SetLocalScale(Vec3(kCoinScale));
        const float r = random.Range(0.f, kBurstRadius);
        const float a = random.Range(0.f, kFullTurn);
        Vec3 start(0.f);
        if (camera)
            start = camera->ScreenToWorldPoint(
                {float(halfWidth) + r * std::cos(a), float(halfHeight) + r * std::sin(a), kBurstDepth});
        if (coin) coin->GetTransform().SetPosition(start);
        const float flight = random.Range(kShortestFlight, kLongestFlight);
        engine::Ref<SceneObject> held = coin;
        // A coin that something else removes still counts as landed, so the payout never stalls.
        world.Service<engine::Timers>().After(
            kFlightAfter,
            [&world, held, start, target, flight, landed, multiplier] {
                world.Service<engine::Tweens>()
                    .Vector3(start, target, flight)
                    .SetClock(engine::Clock::Real)
                    .OnUpdate([held](const Vec3& at) {
                        if (SceneObject* c = held.Get()) c->GetTransform().SetPosition(at);
                    })
                    .OnComplete([&world, held, landed, multiplier] {
                        if (SceneObject* c = held.Get()) world.Destroy(c);
                        if (++*landed == kCoins) Pay(multiplier);
                    });
            },
            engine::Clock::Real);
    }
}

}  // namespace game
