#pragma once
// What the UI asks a renderer to draw, in order, back to front. The toolkit knows nothing of
// GL: it fills a list each frame and a back end consumes it.
//
// Every command carries the map from its element's local space (design pixels, origin at the
// element's top left, y down) to screen pixels (origin top left), the alpha accumulated down
// the tree, and whether it is greyed. Geometry inside a command is in that local space.
//
// Pictures that a package describes as shapes arrive as shape commands; only pictures that
// are files arrive as image commands, with the file already resolved when it was found.
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "engine/core/ref.h"
#include "engine/core/scene_object.h"
#include "engine/ui/ui_types.h"

namespace engine::ui {

enum class ShapeType { Rect, RoundRect, Ellipse };

struct ShapeCmd {
    ShapeType shape = ShapeType::Rect;
    Rect rect;
    Color fill{255, 255, 255, 255};
    // A vertical gradient from fill at the top to this at the bottom.
    std::optional<Color> fillBottom;
    float lineWidth = 0;  // an outline drawn inside the shape's edge; 0 for none
    Color lineColor{0, 0, 0, 255};
    // Corner radii of a rounded rectangle: top left, top right, bottom right, bottom left;
    // a renderer clamps each to half the shorter side.
    float radius[4] = {0, 0, 0, 0};
    // Width of a soft edge in local pixels (drop shadows); 0 draws a crisp edge.
    float feather = 0;
};

struct ImageCmd {
    std::string package;  // empty for a picture found among the resources outside packages
    std::string picture;
    std::string file;     // the PNG's path when found; empty when the picture is missing
    Rect rect;            // destination
    Rect uv{0, 0, 1, 1};  // part of the picture shown, as fractions of its size
    Color tint{255, 255, 255, 255};
};

struct TextLine {
    std::string text;
    float x = 0, y = 0;  // top left of the line's box, local pixels
    float width = 0;
};

struct TextCmd {
    std::string text;
    std::vector<TextLine> lines;  // as the text measurer laid them out
    Rect rect;                    // the field's box
    std::string family;           // the family the layout asked for
    std::string font;             // the registered font it resolves to
    float size = 24;              // pixels, before the command's transform
    float lineHeight = 30;
    float letterSpacing = 0;
    Color color{0, 0, 0, 255};
    AlignType align = AlignType::Left;
    VertAlignType valign = VertAlignType::Top;
    bool bold = false;
    float outline = 0;  // stroke width around the glyphs; 0 for none
    Color outlineColor{0, 0, 0, 255};
};

// Restricts the following commands to a rectangle of the command's local space, until the
// matching pop. Clips nest; a renderer intersects them.
struct ClipPushCmd {
    Rect rect;
};
struct ClipPopCmd {};

// A 3D object shown inside an element: the renderer draws the holder's subtree with an
// orthographic camera in which one holder unit is one local pixel, holder x runs right,
// holder y runs up (so negative y lies below the element's top edge) and z is depth from the
// viewer, clipped to rect.
struct ObjectCmd {
    Rect rect;
    Ref<SceneObject> holder;
    Ref<SceneObject> target;
    bool copyMaterials = false;
};

using DrawPayload = std::variant<ShapeCmd, ImageCmd, TextCmd, ClipPushCmd, ClipPopCmd, ObjectCmd>;

struct DrawCommand {
    Affine2 transform;  // local -> screen pixels
    float alpha = 1;
    bool grayed = false;
    std::string element;  // name of the element that emitted it, for tests and debugging
    DrawPayload payload;
};

class DrawList {
  public:
    void Clear() { commands_.clear(); }
    void Add(DrawCommand command) { commands_.push_back(std::move(command)); }
    const std::vector<DrawCommand>& Commands() const { return commands_; }
    size_t Size() const { return commands_.size(); }

  private:
    std::vector<DrawCommand> commands_;
};

}  // namespace engine::ui
