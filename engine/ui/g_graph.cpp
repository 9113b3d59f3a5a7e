#include "engine/ui/g_graph.h"

#include "engine/core/log.h"
#include "engine/ui/json_read.h"

namespace engine::ui {

// Absent keys leave the matching field of out as the caller seeded it. An unknown shape name fails
// before anything in out is written.
bool ReadShape(const nlohmann::json& node, ShapeCmd& out) {
    std::string shape;
    if (json::ReadString(node, "shape", shape)) {
        if (shape == "rect")
            out.shape = ShapeType::Rect;
        else if (shape == "roundRect")
            out.shape = ShapeType::RoundRect;
        else if (shape == "ellipse")
            out.shape = ShapeType::Ellipse;
        else
            return false;
    }
    json::ReadColor(node, "fill", out.fill);
    Color bottom;
    if (json::ReadColor(node, "fillBottom", bottom)) out.fillBottom = bottom;
    json::ReadFloat(node, "lineWidth", out.lineWidth);
    json::ReadColor(node, "lineColor", out.lineColor);
    json::ReadFloat(node, "feather", out.feather);
    // One number rounds the four corners alike, so 8 gives 8, 8, 8, 8. An array counts only with
    // exactly four entries, and a non-number among them leaves its corner as it was.
    if (const auto* r = json::Member(node, "radius")) {
        if (r->is_number()) {
            for (float& corner : out.radius)
                corner = r->get<float>();
        } else if (r->is_array() && r->size() == 4) {
            for (size_t i = 0; i < 4; ++i)
                if ((*r)[i].is_number()) out.radius[i] = (*r)[i].get<float>();
        }
    }
    return true;
}

void GGraph::Setup(const nlohmann::json& node, BuildContext&) {
    std::string s;
    // "none" has no ShapeType, so it must be caught before ReadShape, which would reject it.
    if (json::ReadString(node, "shape", s) && s == "none") {
        shape = GraphShape::None;
        return;
    }
    ShapeCmd cmd;
    cmd.fill = fill;
    if (!ReadShape(node, cmd)) {
        Log::Warning("UI layout: " + Name() + " has the unknown shape \"" + s + "\"");
        return;
    }
    // Without a "shape" key s stays empty and the current shape is kept.
    if (!s.empty())
        shape = cmd.shape == ShapeType::Rect        ? GraphShape::Rect
                : cmd.shape == ShapeType::RoundRect ? GraphShape::RoundRect
                                                    : GraphShape::Ellipse;
    fill = cmd.fill;
    fillBottom = cmd.fillBottom;
    lineWidth = cmd.lineWidth;
    lineColor = cmd.lineColor;
    feather = cmd.feather;
    for (int i = 0; i < 4; ++i)
        radius[i] = cmd.radius[i];
}

void GGraph::DrawContent(DrawList& list, const DrawState& state) const {
    if (shape != GraphShape::None) {
        ShapeCmd& cmd = Emit<ShapeCmd>(list, state);
        cmd.shape = shape == GraphShape::Rect        ? ShapeType::Rect
                    : shape == GraphShape::RoundRect ? ShapeType::RoundRect
                                                     : ShapeType::Ellipse;
        cmd.rect = Rect{0, 0, Width(), Height()};
        cmd.fill = fill;
        cmd.fillBottom = fillBottom;
        cmd.lineWidth = lineWidth;
        cmd.lineColor = lineColor;
        cmd.feather = feather;
        for (int i = 0; i < 4; ++i)
            cmd.radius[i] = radius[i];
    }
    if (wrapper_ && wrapper_->WrapTarget()) {
        ObjectCmd& cmd = Emit<ObjectCmd>(list, state);
        cmd.rect = Rect{0, 0, Width(), Height()};
        cmd.holder = wrapper_->Holder();
        cmd.target = wrapper_->WrapTarget();
        cmd.copyMaterials = wrapper_->CopiesMaterials();
    }
}

}  // namespace engine::ui
