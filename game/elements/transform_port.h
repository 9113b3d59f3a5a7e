#pragma once
// A conveyor: its children travel towards RightPos and, on arrival, join the back of the queue.
// Far from every runner, with nothing drawn, its moves wait (engine::Physics::MayWait).
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/core/child_slide.h"
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/physics/physics.h"

namespace engine {
class Transform;
}

namespace game {

class TransformPort : public engine::Component, public engine::WaitingMotion {
  public:
    engine::Vec3 LeftPos{0.f};
    engine::Vec3 RightPos{0.f};
    engine::Vec3 Offset{0.f};
    float Speed = 1;

    // The child farthest from RightPos; the later child on a tie. Null without children.
    engine::Transform* GetLastChild() const;

    void CatchUp() override;

  protected:
    void Start() override;
    void Update() override;

  private:
    // `count` moves of `dt`, each as a Translate of every child in turn would make it, made on
    // copies and written back once: the conveyor stays where it is through them, and so does
    // each child's turn (engine::ChildSlide).
    void Move(float dt, uint64_t count);
    struct Slat {
        engine::Transform* transform;
        engine::ChildSlide::Lanes local;
        engine::ChildSlide::Turn turn;
    };
    const Slat& LastOf(const std::vector<Slat>& slats) const;
    engine::Physics* physics_ = nullptr;
    float margin_ = -1;
    // The moves kept waiting, all of one frame time (another catches them up first).
    float keptDt_ = 0;
    uint64_t kept_ = 0;
    std::vector<Slat> slats_;  // grows only with the number of children
};

}  // namespace game
