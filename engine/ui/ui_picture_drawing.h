#pragma once
// Turning a package's pictures into draw commands: the loader finds a picture, this decides
// where and how it lands in an element's box. Kept apart from the loader so that loading never
// needs to know about fill modes, cropping or tints.
#include <string>

#include "engine/ui/ui_draw_list.h"
#include "engine/ui/ui_types.h"

namespace engine::ui {

// Draws a picture fitted into a box of the element's space by a fill mode and alignment.
// A missing picture draws nothing (it is logged once).
void DrawPicture(DrawList& list, const DrawCommand& base, const std::string& package, const std::string& name,
                 Rect box, FillType fill, AlignType align, VertAlignType valign, Color tint);

}  // namespace engine::ui
