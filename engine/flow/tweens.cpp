#include "engine/flow/tweens.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"

namespace engine {

void Tweens::Tick() {
    // Tweens made by a callback join the list; none leaves it before the walk ends, so a plain
    // pointer keeps each alive without a count per frame.
    for (size_t i = 0; i < tweens_.size(); ++i) {
        detail::TweenState* t = tweens_[i].get();
        if (t->killed) continue;
        if (t->hasOwner && !t->owner) {
            t->killed = true;
            continue;
        }
        const double now = Now(time_, t->clock);
        const double start = t->created[int(t->clock)];
        const double elapsed = now - start - t->delay;
        if (elapsed < 0) continue;
        // The last update may kill its own tween; a killed tween never completes.
        auto finish = [&t] {
            t->Apply(1);
            if (t->killed) return;
            t->killed = true;
            if (t->onComplete) t->onComplete();
        };
        try {
            if (t->duration <= 0) {
                finish();
            } else if (t->pingPong) {
                const double phase = elapsed / t->duration;
                const double cycle = std::floor(phase);
                float frac = float(phase - cycle);
                if (long(cycle) % 2 == 1) frac = 1 - frac;
                t->Apply(ApplyEase(t->ease, frac));
            } else if (elapsed + 1e-9 >= t->duration) {
                finish();
            } else {
                t->Apply(ApplyEase(t->ease, float(elapsed / t->duration)));
            }
        } catch (const std::exception& e) {
            t->killed = true;
            Log::Exception(std::string("tween: ") + e.what());
        } catch (...) {
            t->killed = true;
            Log::Exception("tween: unknown exception");
        }
    }
    std::erase_if(tweens_, [](const auto& t) { return t->killed; });
}

}  // namespace engine
