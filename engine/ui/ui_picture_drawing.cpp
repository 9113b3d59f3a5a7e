#include "engine/ui/ui_picture_drawing.h"

#include <algorithm>
#include <optional>

#include "engine/core/log.h"
#include "engine/core/resources.h"
#include "engine/core/world.h"
#include "engine/ui/ui_package.h"
#include "engine/ui/ui_stage.h"

namespace engine::ui {

namespace {

// Multiplies each channel as a fraction of 255, rounding down: 200 tinted by 128 gives 100, and a
// tint of 255 changes nothing.
Color Tinted(Color c, Color tint) {
    return Color{uint8_t(c.r * tint.r / 255), uint8_t(c.g * tint.g / 255), uint8_t(c.b * tint.b / 255),
                 uint8_t(c.a * tint.a / 255)};
}

}  // namespace

void DrawPicture(DrawList& list, const DrawState& state, std::string_view element, std::string_view package,
                 std::string_view name, Rect box, FillType fill, AlignType align, VertAlignType valign,
                 Color tint) {
    UIPackage* pkg = package.empty() ? nullptr : UIPackage::GetByName(package);
    const Picture* picture = pkg ? pkg->FindPicture(name) : nullptr;
    std::optional<Picture> loose;
    if (!picture && !pkg) {
        if (auto path = World::Current().Resources().Find(name, ".png")) {
            loose = Picture{Picture::Kind::File, *path, ReadPngSize(*path).value_or(Vec2(0.f)), {}};
            picture = &*loose;
        }
    }
    if (!picture) {
        const std::string what = std::string(package) + "/" + std::string(name);
        if (World::Current().Service<UIStage>().FirstMention(what))
            Log::Warning("UI picture not found: " + what);
        return;
    }

    // Where the picture lands: scaled by the fill mode, then aligned in the box.
    const Vec2 native =
        picture->size.x > 0 && picture->size.y > 0 ? picture->size : Vec2(box.width, box.height);
    Vec2 scale(1.f);
    const float sx = box.width / native.x, sy = box.height / native.y;
    switch (fill) {
        case FillType::None:
            break;
        case FillType::Scale:
            scale = Vec2(std::min(sx, sy));
            break;
        case FillType::ScaleMatchHeight:
            scale = Vec2(sy);
            break;
        case FillType::ScaleMatchWidth:
            scale = Vec2(sx);
            break;
        case FillType::ScaleFree:
            scale = Vec2(sx, sy);
            break;
        case FillType::ScaleNoBorder:
            scale = Vec2(std::max(sx, sy));
            break;
    }
    const Vec2 size = native * scale;
    Vec2 at(box.x, box.y);
    if (align == AlignType::Center) at.x += (box.width - size.x) / 2;
    if (align == AlignType::Right) at.x += box.width - size.x;
    if (valign == VertAlignType::Middle) at.y += (box.height - size.y) / 2;
    if (valign == VertAlignType::Bottom) at.y += box.height - size.y;
    const bool overflows = at.x < box.x - 0.01f || at.y < box.y - 0.01f ||
                           at.x + size.x > box.x + box.width + 0.01f ||
                           at.y + size.y > box.y + box.height + 0.01f;

    if (picture->kind == Picture::Kind::File) {
        // Only the part inside the box is drawn: crop the picture instead of clipping.
        const float x0 = std::max(at.x, box.x), y0 = std::max(at.y, box.y);
        const float x1 = std::min(at.x + size.x, box.x + box.width),
                    y1 = std::min(at.y + size.y, box.y + box.height);
        if (x1 <= x0 || y1 <= y0) return;
        ImageCmd& img = list.Add<ImageCmd>(state, element);
        if (!loose) img.package.assign(package);
        img.picture.assign(name);
        img.file.assign(picture->file.native());
        img.tint = tint;
        img.rect = Rect{x0, y0, x1 - x0, y1 - y0};
        img.uv = Rect{(x0 - at.x) / size.x, (y0 - at.y) / size.y, (x1 - x0) / size.x, (y1 - y0) / size.y};
        return;
    }

    if (overflows) list.Add<ClipPushCmd>(state, element).rect = box;
    const float k = std::min(scale.x, scale.y);
    for (const ShapeCmd& shape : picture->shapes) {
        ShapeCmd& s = list.Add<ShapeCmd>(state, element) = shape;
        s.rect = Rect{at.x + s.rect.x * scale.x, at.y + s.rect.y * scale.y, s.rect.width * scale.x,
                      s.rect.height * scale.y};
        for (float& r : s.radius)
            r *= k;
        s.lineWidth *= k;
        s.feather *= k;
        s.fill = Tinted(s.fill, tint);
        if (s.fillBottom) s.fillBottom = Tinted(*s.fillBottom, tint);
        s.lineColor = Tinted(s.lineColor, tint);
    }
    if (overflows) list.Add<ClipPopCmd>(state, element);
}

}  // namespace engine::ui
