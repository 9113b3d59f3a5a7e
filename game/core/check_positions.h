#pragma once
// Where each runner returns to when it falls or burns: its lane's start until it passes a check
// point, then the last check point it passed. The level builder fills it when it lays a lane;
// the check points move it; the return command reads it.
#include <map>
#include <optional>
#include <string>

#include "engine/core/math.h"
#include "engine/core/world_service.h"

namespace game {

class CheckPositions final : public engine::WorldService {
  public:
    // A runner put back exactly on a check point's marker would sink into the ground under it.
    static constexpr float kAboveCheckPoint = 1.5f;

    void SetCheckPoint(const std::string& playerName, const engine::Vec3& checkPoint) {
        positions_[playerName] = checkPoint + engine::Vec3(0, kAboveCheckPoint, 0);
    }
    void SetCheckPos(const std::string& playerName, const engine::Vec3& pos) { positions_[playerName] = pos; }
    std::optional<engine::Vec3> GetCheckPos(const std::string& playerName) const {
        auto it = positions_.find(playerName);
        if (it == positions_.end()) return std::nullopt;
        return it->second;
    }
    void Clear() { positions_.clear(); }

  private:
    std::map<std::string, engine::Vec3> positions_;
};

}  // namespace game
