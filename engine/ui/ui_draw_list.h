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
//
// The list is filled again every frame with much the same commands, so it keeps them: clearing
// only forgets how many are in use, and the next frame fills the same slots in place, the
// strings and lines inside them keeping their room. A steady frame then allocates nothing.
#include <algorithm>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "engine/core/ref.h"
#include "engine/core/scene_object.h"
#include "engine/ui/ui_types.h"

namespace engine::ui {

// A sequence whose clear keeps the elements it had, so that what they own keeps its room for
// the next fill. `Next` hands out the next element reset by `ResetKeepingRoom(T&)` (found by
// argument lookup beside T): in the state of a new T, except for the room of its containers.
template <class T>
class ReusedVector {
  public:
    ReusedVector() = default;
    ReusedVector(const ReusedVector& other) : items_(other.begin(), other.end()), size_(other.size_) {}
    ReusedVector& operator=(const ReusedVector& other) {
        if (this != &other) {
            clear();
            for (const T& item : other)
                Next() = item;
        }
        return *this;
    }
    ReusedVector(ReusedVector&& other) noexcept
        : items_(std::move(other.items_)), size_(std::exchange(other.size_, 0)) {}
    ReusedVector& operator=(ReusedVector&& other) noexcept {
        items_ = std::move(other.items_);
        size_ = std::exchange(other.size_, 0);
        other.items_.clear();
        return *this;
    }

    T& Next() {
        if (size_ == items_.size())
            items_.emplace_back();
        else
            ResetKeepingRoom(items_[size_]);
        return items_[size_++];
    }
    void clear() { size_ = 0; }
    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    T& operator[](size_t i) { return items_[i]; }
    const T& operator[](size_t i) const { return items_[i]; }
    T* begin() { return items_.data(); }
    T* end() { return items_.data() + size_; }
    const T* begin() const { return items_.data(); }
    const T* end() const { return items_.data() + size_; }
    bool operator==(const ReusedVector& other) const { return std::ranges::equal(*this, other); }

  private:
    std::vector<T> items_;
    size_t size_ = 0;
};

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
    bool operator==(const ShapeCmd&) const = default;
};

struct ImageCmd {
    std::string package;  // empty for a picture found among the resources outside packages
    std::string picture;
    std::string file;     // the PNG's path when found; empty when the picture is missing
    Rect rect;            // destination
    Rect uv{0, 0, 1, 1};  // part of the picture shown, as fractions of its size
    Color tint{255, 255, 255, 255};
    bool operator==(const ImageCmd&) const = default;
};

struct TextLine {
    std::string text;
    float x = 0, y = 0;  // top left of the line's box, local pixels
    float width = 0;
    bool operator==(const TextLine&) const = default;
};

struct TextCmd {
    std::string text;
    ReusedVector<TextLine> lines;  // as the text measurer laid them out
    Rect rect;                     // the field's box
    std::string family;            // the family the layout asked for
    std::string font;              // the registered font it resolves to
    float size = 24;               // pixels, before the command's transform
    float lineHeight = 30;
    float letterSpacing = 0;
    Color color{0, 0, 0, 255};
    AlignType align = AlignType::Left;
    VertAlignType valign = VertAlignType::Top;
    bool bold = false;
    float outline = 0;  // stroke width around the glyphs; 0 for none
    Color outlineColor{0, 0, 0, 255};
    bool operator==(const TextCmd&) const = default;
};

// Restricts the following commands to a rectangle of the command's local space, until the
// matching pop. Clips nest; a renderer intersects them.
struct ClipPushCmd {
    Rect rect;
    bool operator==(const ClipPushCmd&) const = default;
};
struct ClipPopCmd {
    bool operator==(const ClipPopCmd&) const = default;
};

// A 3D object shown inside an element: the renderer draws the holder's subtree with an
// orthographic camera in which one holder unit is one local pixel, holder x runs right,
// holder y runs up (so negative y lies below the element's top edge) and z is depth from the
// viewer, clipped to rect.
struct ObjectCmd {
    Rect rect;
    Ref<SceneObject> holder;
    Ref<SceneObject> target;
    bool copyMaterials = false;
    bool operator==(const ObjectCmd&) const = default;
};

using DrawPayload = std::variant<ShapeCmd, ImageCmd, TextCmd, ClipPushCmd, ClipPopCmd, ObjectCmd>;

// What a parent hands down while drawing, and what each command carries of it.
struct DrawState {
    Affine2 toScreen;
    float alpha = 1;
    bool grayed = false;
};

struct DrawCommand {
    Affine2 transform;  // local -> screen pixels
    float alpha = 1;
    bool grayed = false;
    std::string element;  // name of the element that emitted it, for tests and debugging
    DrawPayload payload;
    bool operator==(const DrawCommand&) const = default;
};

// Each payload back to a new one's state, keeping the room of its strings and lines.
inline void ResetKeepingRoom(TextLine& line) {
    line.text.clear();
    line.x = line.y = line.width = 0;
}
inline void ResetKeepingRoom(ImageCmd& image) {
    std::string package = std::move(image.package), picture = std::move(image.picture),
                file = std::move(image.file);
    package.clear();
    picture.clear();
    file.clear();
    image = ImageCmd{};
    image.package = std::move(package);
    image.picture = std::move(picture);
    image.file = std::move(file);
}
inline void ResetKeepingRoom(TextCmd& text) {
    std::string s = std::move(text.text), family = std::move(text.family), font = std::move(text.font);
    ReusedVector<TextLine> lines = std::move(text.lines);
    s.clear();
    family.clear();
    font.clear();
    lines.clear();
    text = TextCmd{};
    text.text = std::move(s);
    text.lines = std::move(lines);
    text.family = std::move(family);
    text.font = std::move(font);
}
template <class T>
void ResetKeepingRoom(T& plain) {
    plain = T{};
}
// The header only: the payload is reset by the kind the producer asks for (DrawList::Add).
inline void ResetKeepingRoom(DrawCommand& command) {
    command.transform = Affine2{};
    command.alpha = 1;
    command.grayed = false;
    command.element.clear();
}

class DrawList {
  public:
    void Clear() { commands_.clear(); }
    // A new command at the end, its payload of kind T as a new one would be, to fill in place.
    template <class T>
    T& Add(const DrawState& state, std::string_view element) {
        DrawCommand& c = commands_.Next();
        c.transform = state.toScreen;
        c.alpha = state.alpha;
        c.grayed = state.grayed;
        c.element.assign(element);
        if (T* same = std::get_if<T>(&c.payload)) {
            ResetKeepingRoom(*same);
            return *same;
        }
        return c.payload.template emplace<T>();
    }
    std::span<const DrawCommand> Commands() const { return {commands_.begin(), commands_.end()}; }
    size_t Size() const { return commands_.size(); }

  private:
    ReusedVector<DrawCommand> commands_;
};

}  // namespace engine::ui
