#include "game/elements/gold.h"

#include <cmath>
#include <vector>

#include "engine/core/world.h"
#include "game/core/events.h"
#include "game/elements/runner_lookup.h"
#include "game/presentation/audio_manager.h"
#include "game/presentation/consts.h"

namespace game {

// What the coins of a world share. Every coin of a speed shows the same turn in a frame: one
// angle and one rotation a frame, not one per coin (a track holds dozens). Coins are built
// together with their track, so they turned in step already.
class CoinSpin final : public engine::WorldService {
  public:
    explicit CoinSpin(engine::World& world) : time_(world.Time()) {}

    const engine::Quat& Turn(float speed) {
        Spin* spin = nullptr;
        for (Spin& s : spins_)
            if (s.speed == speed) spin = &s;
        if (!spin) spin = &spins_.emplace_back(Spin{speed, time_.FrameCount() - 1});
        if (spin->frame != time_.FrameCount()) {
            spin->frame = time_.FrameCount();
            spin->degrees = std::fmod(spin->degrees + double(speed) * time_.DeltaTime(), 360.0);
            spin->turn = engine::AngleAxis(float(spin->degrees), engine::Vec3(0, 1, 0));
        }
        return spin->turn;
    }

  private:
    struct Spin {
        float speed;
        long frame;
        double degrees = 0;
        engine::Quat turn{1, 0, 0, 0};
    };
    const engine::GameTime& time_;
    std::vector<Spin> spins_;  // by speed; one in practice
};

void Gold::Start() {
    spin_ = &GetWorld().Service<CoinSpin>();
    engine::SceneObject* pictures = Owner()->FindChild("Spin");
    turning_ = pictures ? &pictures->GetTransform() : &GetTransform();
    rotation_ = turning_->LocalRotation();
}

// The turn is set, not added: no drift, and one rotation a frame serves every coin.
void Gold::Update() {
    turning_->SetLocalRotation(rotation_ * spin_->Turn(speed));
}

void Gold::OnTriggerEnter(engine::Collider& other) {
    if (!RunnerViewAbove(other)) return;
    AudioManager::Instance()->PlaySound(Consts::AS_EatGold);
    SendArgs(EventID::PlayerGetGold, int32_t(1));
    GetWorld().Destroy(Owner());
}

}  // namespace game
