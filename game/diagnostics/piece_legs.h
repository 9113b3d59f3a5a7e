#pragma once
// What each track piece asks of the legs, from the shape table (the "PieceLegs" resource,
// written by `make shape-table`): the shape that crosses it fastest, a line on why, and every
// shape's crossing time from a start piece to a finish piece. The bot plans its strokes from it
// and the track preview shows it.
#include <array>
#include <map>
#include <optional>
#include <string>

#include "engine/core/world.h"
#include "engine/core/world_service.h"
#include "game/diagnostics/stroke_shapes.h"

namespace game {

class PieceLegs final : public engine::WorldService {
  public:
    struct Piece {
        std::string asks;  // a shape's key
        std::string why;
        std::array<std::optional<double>, kStrokeShapeCount> times;  // none: did not finish
        std::array<bool, kStrokeShapeCount> sentBack{};              // a hazard took it back on the way
    };

    static constexpr double kNotCrossed = 1000;  // seconds: worse than any crossing
    // A shape that a hazard sent back in the table's race may meet it again, at a worse place
    // in its stride: what a return to a check point costs a race, about.
    static constexpr double kSentBackCost = 6;

    explicit PieceLegs(engine::World& world);
    // Read once a world, on first use.
    static const PieceLegs& Of(engine::World& world) { return world.Service<PieceLegs>(); }

    bool Read(const std::string& text);
    const Piece* Find(const std::string& piece) const;
    // Adds to each shape's cost the time the piece takes beyond the open ground of its row, and
    // the risk of a hazard that sent it back; a shape that does not cross it costs a great deal.
    // Pieces not in the table add nothing.
    void AddCrossing(const std::string& piece, std::array<double, kStrokeShapeCount>& cost) const;

  private:
    std::array<double, kStrokeShapeCount> open_{};  // a start piece and a finish piece alone
    std::map<std::string, Piece> pieces_;
};

}  // namespace game
