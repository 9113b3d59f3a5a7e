#pragma once
// The level builder: loads the track templates once, picks each level's pieces by its number,
// and lays them out as one lane per runner, joined port to port along +x.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "engine/flow/sequences.h"

namespace engine {
class Resources;
class SceneObject;
struct Template;
}  // namespace engine

namespace game {

struct SceneConfig;

enum class LevelType : int32_t {
    StartPoint = 0,
    EndPoint = 1,
    CheckPoint = 2,
    RandomA = 3,
    RandomB = 4,
    RushBoard = 5,
};

std::string_view LevelTypeName(LevelType type);

// One loaded track template with the two points where it joins its neighbours.
struct LevelInfo {
    std::shared_ptr<const engine::Template> Prefab;
    engine::Vec3 LeftLocalPos{0.f};
    engine::Vec3 RightLocalPos{0.f};

    // Null, with the reason in the log, when the template is missing, is not one object tree,
    // or lacks a "LeftPort" or "RightPort" child: such a piece could only leave a gap.
    static std::shared_ptr<const LevelInfo> Create(std::shared_ptr<const engine::Template> prefab,
                                                   engine::Resources& resources);
};

class LevelCreate : public engine::Component {
  public:
    using InfoPtr = std::shared_ptr<const LevelInfo>;

    std::map<LevelType, std::vector<InfoPtr>> levelPools;
    std::map<int32_t, InfoPtr> levelIndoDic;
    std::vector<std::shared_ptr<const engine::Template>> levelGOs;
    // The respawn points (`checkPointDic`) live in the world's CheckPositions, where the
    // check points and the return command below the track reach them too.

    engine::SceneObject* LevelRoot() const { return _levelRoot.Get(); }

    // Waits half a second, then loads every template in one frame and calls loadComplete.
    engine::Sequence LoadLevelAsync(std::function<void()> loadComplete);
    // The second step of LoadLevelAsync on its own: the level root and every pool.
    void LoadAllLevels();
    // How many templates LoadAllLevels loads for a family: the highest number after the prefix
    // among the templates present (a gap below it is loaded, and reported, as missing).
    int32_t FamilySize(const std::string& prefix) const;
    void LoadLevelPrefab(LevelType levelType, const std::string& name, int32_t capactiy);
    void AddLevel(LevelType levelType, InfoPtr levelObj);

    void CreaLevelInfo(int32_t levelNum);
    // The current sequence by template name, "起点1, 跑道模块A4, 终点2, RushBorad1": for the log.
    std::string SequenceText() const;
    InfoPtr GetLevelRandom(LevelType levelType);
    InfoPtr GetConfiLevel(const std::string& levelName) const;
    // A missing piece is left out (and logged) rather than kept as a hole in the sequence.
    void AddLevelGO(const InfoPtr& levelInfo);

    void CreateLevel(const std::string& parentName, float zOffset);
    // Where a lane runs along +x: the x of GetStartPos and GetEndPos, kept as the lane is laid
    // (a laid lane stays where it is), for what follows the runners every frame.
    struct LaneSpan {
        float start = 0, end = 0;
    };
    // Null for a lane never laid, or laid without a whole track.
    const LaneSpan* Span(std::string_view lane) const;
    engine::Vec3 GetStartPos(const std::string& parent) const;
    engine::Vec3 GetEndPos(const std::string& parent) const;
    // Where the lane's track ends: the right port of its last piece (the rush boards' run-out),
    // in world space; nullopt when no track is built on it.
    std::optional<engine::Vec3> GetTrackEnd(const std::string& parent) const;
    void SetCheckPoint(const std::string& playerName, const engine::Vec3& checkPoint);
    engine::Vec3 GetCheckPos(const std::string& playerName) const;
    void CreateGold(const engine::Vec3& startPos, const engine::Vec3& endPos, float distance);

  private:
    engine::SceneObject* EnsureLevelRoot();
    engine::SceneObject* Lane(const std::string& name) const;
    std::optional<engine::Vec3> StartOf(const std::string& lane) const;
    std::optional<engine::Vec3> EndOf(const std::string& lane) const;
    void KeepSpan(const std::string& lane);
    // A module of the tier with this key, drawn from the scene configuration.
    InfoPtr TierModule(const std::string& tier);
    InfoPtr WeightedModule();
    const SceneConfig& Config() const;

    engine::Ref<engine::SceneObject> _levelRoot;
    struct LaidLane {
        std::string name;
        std::optional<LaneSpan> span;
    };
    std::vector<LaidLane> laid_;  // one a lane, in the order first laid
};

}  // namespace game
