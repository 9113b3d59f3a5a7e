#pragma once
// A runner's looks: the skin on its body, the two legs built from a stroke or a ready-made
// group, the grow animation of new legs, their shrink at the finish and the wind effect.
#include <array>
#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/scene_object.h"
#include "engine/flow/event_args.h"
#include "engine/flow/tweens.h"

namespace engine {
struct Template;
}

namespace game {

class PlayerView : public engine::Component {
  public:
    static constexpr int kLegGroups = 8;

    engine::SceneObject* Body = nullptr;
    engine::SceneObject* LegCenter = nullptr;
    engine::SceneObject* RightPoint = nullptr;
    engine::SceneObject* LeftPoint = nullptr;
    float LegWidth = 0.1f;
    float scale = 0.5f;

    // Whether the runner template had its whole rig (Body, LegCenter, RightPoint, LeftPoint):
    // without it the view does nothing, and the game does not race with that runner.
    bool Rigged() const { return LegCenter != nullptr; }

    void SetLegs(const engine::Points* positions);
    void SetRamdomLeg();
    void SetBody(engine::SceneObject* body);
    void ClearBody();
    void ClearLeg();
    void SetWindEffect(bool show);

    // Rebuilds one leg on legPoint from a stroke; the left leg is the stroke turned half a turn.
    // False when the stroke has too few points to make a leg, and the old one stays.
    bool SetAllLegs(const engine::Template& leg, const engine::Points& positions,
                    engine::SceneObject* legPoint, bool isInverse);
    static engine::Vec3 ToLocalSpace(const engine::Vec3& pos, bool isInverse);
    void SetFoot();

    void MatchEnd(int32_t id, const engine::EventArgs& args);
    void PlayerWin(int32_t id, const engine::EventArgs& args);
    void LoadScene(int32_t id, const engine::EventArgs& args);
    // The human runner wears the skin the player chose.
    void CurSkinChange(int32_t id, const engine::EventArgs& args);

  protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

  private:
    bool IsHuman() const;
    void Wear(const std::string& skinName);
    // Legs are built at the hub's full size, whatever a running grow or shrink has made of it,
    // so that a leg always comes out as large as its stroke and its collider.
    void StopHubTween();
    void Grow();
    // Takes every child off: leg parts are kept for the next legs, anything else destroyed.
    void RemoveChildren(engine::SceneObject* object);

    // Leg segments and feet taken off for new legs are kept, inactive and on their own, and
    // used again instead of made again (a race makes new legs every few seconds): each with
    // how it was when made, so that it is placed exactly as a new one would be.
    struct Part {
        engine::Ref<engine::SceneObject> object;
        int source;                                 // kStrokeSegment, kFoot, or a group's child
        engine::Ref<engine::SceneObject> madeFrom;  // a foot's model
        engine::Vec3 position, scale;
        engine::Quat rotation;
        int layer;
        bool active;
    };
    static constexpr int kStrokeSegment = -1;
    static constexpr int kFoot = -2;
    static int GroupSource(int group, size_t child) { return group * 64 + int(child); }
    // A kept part of this source, as it was made, or nullptr.
    engine::SceneObject* Reuse(int source, engine::SceneObject* madeFrom);
    // A part just made, to be kept once taken off.
    engine::SceneObject* Made(engine::SceneObject* part, int source, engine::SceneObject* madeFrom);
    static Part AsMade(engine::SceneObject* part, int source, engine::SceneObject* madeFrom);
    // Both legs' parts of a ready-made group, made as the leg groups are read (with the level)
    // and kept for the legs the race will ask for.
    void PrepareParts(int group);
    bool Keep(engine::SceneObject* part);
    // How many parts were taken off a leg point in this frame: a destroyed child stays a child
    // until the frame's end, and the feet were always placed counting those.
    size_t TakenThisFrame(const engine::SceneObject* point) const;

    std::shared_ptr<const engine::Template> legTemplate;
    // The ready-made leg groups, read the first time any is asked for (as the computer runner
    // comes on, before its race), so that new legs in a race find no file and parse nothing.
    std::array<std::shared_ptr<const engine::Template>, kLegGroups> legGroups;
    bool legGroupsRead = false;
    std::vector<Part> spareParts, partsInUse;
    // The segments of the legs being made, for their bounds.
    std::vector<engine::SceneObject*> madeRight, madeLeft;
    struct Taken {
        long frame = -1;
        size_t count = 0;
    };
    Taken takenRight, takenLeft;
    // The one animation that scales the hub (the grow of new legs, the shrink at the finish):
    // a new one replaces it instead of fighting it.
    engine::TweenHandle hubTween;
};

}  // namespace game
