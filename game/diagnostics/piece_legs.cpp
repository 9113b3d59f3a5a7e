#include "game/diagnostics/piece_legs.h"

#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/core/resources.h"

namespace game {

PieceLegs::PieceLegs(engine::World& world) {
    const std::optional<std::string> text = world.Resources().LoadText("PieceLegs");
    if (!text || !Read(*text)) engine::Log::Warning("PieceLegs is missing or not a piece table");
}

bool PieceLegs::Read(const std::string& text) {
    const nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object() || !j.contains("pieces") || !j["pieces"].is_object()) return false;
    const auto times = [](const nlohmann::json& list) {
        std::array<std::optional<double>, kStrokeShapeCount> out{};
        if (!list.is_array()) return out;
        for (size_t i = 0; i < kStrokeShapeCount && i < list.size(); ++i)
            if (list[i].is_number()) out[i] = list[i].get<double>();
        return out;
    };
    if (j.contains("open")) {
        const auto open = times(j["open"]);
        for (size_t i = 0; i < kStrokeShapeCount; ++i)
            open_[i] = open[i].value_or(0);
    }
    pieces_.clear();
    for (const auto& [name, entry] : j["pieces"].items()) {
        if (!entry.is_object()) continue;
        Piece piece;
        piece.asks = entry.value("asks", "");
        piece.why = entry.value("why", "");
        if (entry.contains("times")) piece.times = times(entry["times"]);
        if (const auto back = entry.find("sentBack"); back != entry.end() && back->is_array())
            for (size_t i = 0; i < kStrokeShapeCount && i < back->size(); ++i)
                piece.sentBack[i] = (*back)[i].is_boolean() && (*back)[i].get<bool>();
        pieces_[name] = std::move(piece);
    }
    return true;
}

const PieceLegs::Piece* PieceLegs::Find(const std::string& piece) const {
    auto it = pieces_.find(piece);
    return it == pieces_.end() ? nullptr : &it->second;
}

void PieceLegs::AddCrossing(const std::string& name, std::array<double, kStrokeShapeCount>& cost) const {
    const Piece* piece = Find(name);
    if (!piece) return;
    for (size_t i = 0; i < kStrokeShapeCount; ++i)
        cost[i] += piece->times[i] ? *piece->times[i] - open_[i] + (piece->sentBack[i] ? kSentBackCost : 0)
                                   : kNotCrossed;
}

}  // namespace game
