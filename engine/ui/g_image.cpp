#include "engine/ui/g_image.h"

#include "engine/ui/json_read.h"
#include "engine/ui/ui_picture_drawing.h"

namespace engine::ui {

void GImage::Setup(const nlohmann::json& node, BuildContext&) {
    json::ReadString(node, "picture", picture_);
    json::ReadColor(node, "color", tint);
}

void GImage::DrawContent(DrawList& list, const DrawState& state) const {
    if (picture_.empty()) return;
    DrawPicture(list, state, Name(), PackageName(), picture_, Rect{0, 0, Width(), Height()},
                FillType::ScaleFree, AlignType::Left, VertAlignType::Top, tint);
}

}  // namespace engine::ui
