#include "game/elements/transform_port.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "engine/core/child_slide.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"

namespace game {

engine::Transform* TransformPort::GetLastChild() const {
    if (Owner()->ChildCount() == 0) return nullptr;
    engine::Transform* last = &Owner()->Child(0)->GetTransform();
    float farthest = glm::distance(RightPos, last->LocalPosition());
    for (size_t i = 1; i < Owner()->ChildCount(); ++i) {
        engine::Transform& t = Owner()->Child(i)->GetTransform();
        const float d = glm::distance(RightPos, t.LocalPosition());
        if (d >= farthest) {
            last = &t;
            farthest = d;
        }
    }
    return last;
}

void TransformPort::Start() {
    physics_ = GetWorld().FindService<engine::Physics>();
}

void TransformPort::Update() {
    const float dt = GetWorld().Time().DeltaTime();
    // The slats slide at most from one end of the run to the other; the conveyor itself stays.
    if (margin_ < 0) {
        const engine::Transform& t = GetTransform();
        const engine::Vec3 s = glm::abs(t.LossyScale());
        margin_ = glm::distance(t.TransformPoint(LeftPos), t.TransformPoint(RightPos)) +
                  glm::length(Offset) * std::max({s.x, s.y, s.z});
    }
    const engine::WaitAnswer answer =
        physics_ ? physics_->MayWait(*this, *Owner(), margin_) : engine::WaitAnswer::Move;
    if (answer != engine::WaitAnswer::Move) {
        if (kept_ > 0 && std::bit_cast<uint32_t>(keptDt_) != std::bit_cast<uint32_t>(dt)) CatchUp();
        keptDt_ = dt;
        ++kept_;
        // A runner is getting near: a few kept moves a frame, so that the last of them are few.
        if (answer == engine::WaitAnswer::Hurry) {
            const uint64_t n = std::min(kept_, 1 + kept_ / 32);
            Move(keptDt_, n);
            kept_ -= n;
        }
        return;
    }
    CatchUp();
    Move(dt, 1);
}

// Frame by frame, as they would have been made: each move depends on where the last left them.
void TransformPort::CatchUp() {
    Move(keptDt_, kept_);
    kept_ = 0;
}

void TransformPort::Move(float dt, uint64_t count) {
    using Slide = engine::ChildSlide;
    const size_t n = Owner()->ChildCount();
    if (count == 0 || n == 0) return;
    const Slide slide(GetTransform());
    slats_.resize(n);
    for (size_t i = 0; i < n; ++i) {
        engine::Transform& t = Owner()->Child(i)->GetTransform();
        slats_[i] = {&t, Slide::Load(t.LocalPosition()), Slide::TurnOf(t.PeekRotation())};
    }
    // The same operations as glm's on vectors (a difference, a length, a division, two products).
    const Slide::Lanes right = Slide::Load(RightPos), speed = Slide::All(Speed), step = Slide::All(dt);
    for (; count > 0; --count) {
        for (Slat& s : slats_) {
            const Slide::Lanes toEnd = right - s.local;
            const float d = Slide::Length(toEnd);
            const Slide::Lanes dir = d > 0 ? toEnd / Slide::All(d) : Slide::All(0.f);
            if (-0.1f < d && d < 0.1f) s.local = Slide::Load(Slide::Store(LastOf(slats_).local) + Offset);
            // The step keeps the direction taken before the wrap, so a wrapped child first moves
            // on from its new place by the last bit of its old run.
            s.local = slide.Slide(s.local, s.turn, dir * speed * step);
        }
    }
    for (const Slat& s : slats_)
        s.transform->SetLocalPosition(Slide::Store(s.local));
}

// GetLastChild among the copies.
const TransformPort::Slat& TransformPort::LastOf(const std::vector<Slat>& slats) const {
    const Slat* last = &slats[0];
    float farthest = glm::distance(RightPos, engine::ChildSlide::Store(last->local));
    for (size_t j = 1; j < slats.size(); ++j) {
        const float d = glm::distance(RightPos, engine::ChildSlide::Store(slats[j].local));
        if (d >= farthest) {
            last = &slats[j];
            farthest = d;
        }
    }
    return *last;
}

}  // namespace game
