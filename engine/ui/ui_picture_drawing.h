#pragma once
// Turning a package's pictures into draw commands: the loader finds a picture, this decides
// where and how it lands in an element's box. Kept apart from the loader so that loading never
// needs to know about fill modes, cropping or tints.
#include <string_view>

#include "engine/ui/ui_draw_list.h"
#include "engine/ui/ui_types.h"

namespace engine::ui {

// Draws a picture fitted into a box of the element's space by a fill mode and alignment.
// A missing picture draws nothing (it is logged once). The commands are the element's, drawn in
// its state.
void DrawPicture(DrawList& list, const DrawState& state, std::string_view element, std::string_view package,
                 std::string_view name, Rect box, FillType fill, AlignType align, VertAlignType valign,
                 Color tint);

}  // namespace engine::ui
