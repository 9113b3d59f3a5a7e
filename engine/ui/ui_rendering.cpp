#include "engine/ui/ui_rendering.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <span>
#include <string>

#include "engine/core/transform.h"
#include "engine/render/batch2d.h"
#include "engine/render/camera.h"
#include "engine/render/fonts.h"
#include "engine/render/picture.h"
#include "engine/render/render_system.h"
#include "engine/ui/text_measurer.h"
#include "engine/ui/ui_draw_list.h"
#include "engine/ui/ui_stage.h"
#include "engine/ui/world_panel.h"

namespace engine::ui {
namespace {

// Bytes become fractions of one: 255 gives 1, 51 gives 0.2.
engine::Color ToColor(Color c) {
    return {c.r / 255.f, c.g / 255.f, c.b / 255.f, c.a / 255.f};
}

// Measuring and drawing both start from this style, so a change here reaches layout and drawn text
// together.
TextStyle StyleOf(const std::string& font, float size) {
    TextStyle s;
    s.family = font;
    s.size = size;
    return s;
}

class FontMeasurer : public TextMeasurer {
  public:
    explicit FontMeasurer(Fonts& fonts) : fonts_(fonts) {}
    float LineWidth(std::string_view utf8, const std::string& font, float size, float) const override {
        return utf8.empty() ? 0.f : fonts_.Measure(utf8, StyleOf(font, size)).x;
    }
    float LineHeight(const std::string& font, float size) const override {
        return fonts_.Measure("Ag", StyleOf(font, size)).y;
    }
    uint64_t Version() const override { return fonts_.Version(); }

  private:
    Fonts& fonts_;
};

// Pictures are decoded once, not every frame they are drawn: the world's picture cache decodes
// each file once, shared with the sprites that name it.
class PictureCache {
  public:
    explicit PictureCache(World& world) : world_(world) {}
    std::shared_ptr<const engine::Picture> Get(const std::string& file) {
        auto it = pictures_.find(file);
        // A null result is stored too, so a file that gave no picture is not asked for again
        // through this cache.
        if (it != pictures_.end()) return it->second;
        std::shared_ptr<const engine::Picture> picture = engine::Pictures::GetFile(world_.Resources(), file);
        pictures_.emplace(file, picture);
        return picture;
    }

  private:
    World& world_;
    std::map<std::string, std::shared_ptr<const engine::Picture>> pictures_;
};

// A 3D object shown in an element: its own orthographic view of the holder, drawn between the
// shapes before and after it and clipped to the element's box.
void DrawObject(const ObjectCmd& cmd, const Affine2& t, Batch2D& b, RenderSystem& renderer) {
    const SceneObject* holder = cmd.holder.Get();
    if (!holder || !cmd.target) return;
    const Vec2 p0 = t.Apply({cmd.rect.x, cmd.rect.y});
    const Vec2 p1 = t.Apply({cmd.rect.x + cmd.rect.width, cmd.rect.y + cmd.rect.height});
    const Rect2D box{std::min(p0.x, p1.x), std::min(p0.y, p1.y), std::abs(p1.x - p0.x),
                     std::abs(p1.y - p0.y)};
    const glm::mat3 localToTarget(t.a, t.b, 0, t.c, t.d, 0, t.tx, t.ty, 1);
    b.PushClip(box);
    b.DrawView(renderer.GatherObjectView(*holder, localToTarget, box, b.Width(), b.Height()));
    b.PopClip();
}

void Replay(std::span<const DrawCommand> commands, Batch2D& b, PictureCache& pictures,
            RenderSystem& renderer) {
    for (const auto& c : commands) {
        const auto& t = c.transform;
        if (auto* clip = std::get_if<ClipPushCmd>(&c.payload)) {
            const Vec2 p0 = t.Apply({clip->rect.x, clip->rect.y});
            const Vec2 p1 = t.Apply({clip->rect.x + clip->rect.width, clip->rect.y + clip->rect.height});
            b.PushClip(
                {std::min(p0.x, p1.x), std::min(p0.y, p1.y), std::abs(p1.x - p0.x), std::abs(p1.y - p0.y)});
            continue;
        }
        if (std::get_if<ClipPopCmd>(&c.payload)) {
            b.PopClip();
            continue;
        }
        b.PushTransform(glm::mat3(t.a, t.b, 0, t.c, t.d, 0, t.tx, t.ty, 1));
        b.PushOpacity(c.alpha);
        if (c.grayed) b.PushGrey();
        if (auto* s = std::get_if<ShapeCmd>(&c.payload)) {
            ShapeStyle st;
            st.fill = ToColor(s->fill);
            if (s->fillBottom) st.fillBottom = ToColor(*s->fillBottom);
            for (int i = 0; i < 4; ++i)
                st.radii[i] = s->shape == ShapeType::RoundRect ? s->radius[i] : 0;
            st.ellipse = s->shape == ShapeType::Ellipse;
            st.softness = std::max(1.f, s->feather);
            st.lineWidth = s->lineWidth;
            st.lineColor = ToColor(s->lineColor);
            b.DrawShape({s->rect.x, s->rect.y, s->rect.width, s->rect.height}, st);
        } else if (auto* img = std::get_if<ImageCmd>(&c.payload)) {
            if (auto picture = pictures.Get(img->file))
                b.DrawImage({img->rect.x, img->rect.y, img->rect.width, img->rect.height}, picture,
                            ToColor(img->tint), {img->uv.x, img->uv.y, img->uv.width, img->uv.height});
        } else if (auto* object = std::get_if<ObjectCmd>(&c.payload)) {
            DrawObject(*object, t, b, renderer);
        } else if (auto* text = std::get_if<TextCmd>(&c.payload)) {
            TextStyle st = StyleOf(text->font, text->size);
            st.color = ToColor(text->color);
            st.outline = text->outline;
            st.outlineColor = ToColor(text->outlineColor);
            for (const auto& line : text->lines)
                b.DrawText(line.text, {line.x, line.y}, st);
        }
        if (c.grayed) b.PopGrey();
        b.PopOpacity();
        b.PopTransform();
    }
}

// The main camera's view of every live world panel, under the screen UI: each panel's design
// pixels are carried onto the target by the affine map through its projected corner and edges.
// Drawn farthest first, so nearer labels cover farther ones; a panel behind the camera is left out.
// Kept from frame to frame, so that the lists keep their room.
struct FrameLists {
    struct Item {
        const WorldPanel* panel;
        float depth;
        int order;
    };
    std::vector<Item> panels;
    // Every panel's commands one after another: panels of different make sharing one list that
    // is cleared between them would trade each slot's kind, and its room, every frame.
    DrawList panel;
    DrawList screen;
};

void DrawWorldPanels(World& world, Batch2D& b, PictureCache& pictures, RenderSystem& renderer,
                     FrameLists& lists) {
    const auto* live = world.FindService<LiveWorldPanels>();
    engine::Camera* camera = engine::Camera::Main();
    if (!live || live->panels.empty() || !camera) return;
    const glm::vec4 rect = camera->rect;
    const float w = float(b.Width()), h = float(b.Height());
    auto toTarget = [&](const Vec3& v) {
        return Vec2((rect.x + v.x * rect.z) * w, h - (rect.y + v.y * rect.w) * h);
    };
    const Quat rotation = camera->GetTransform().Rotation();
    using Item = FrameLists::Item;
    std::vector<Item>& items = lists.panels;
    items.clear();
    for (const WorldPanel* panel : live->panels)
        if (panel->UI() && panel->IsActiveAndEnabled())
            items.push_back(
                {panel, camera->WorldToViewportPoint(panel->GetTransform().Position()).z, int(items.size())});
    // Ties keep the order the panels came alive in; not std::stable_sort, which takes a buffer
    // from the heap every frame.
    std::sort(items.begin(), items.end(), [](const Item& a, const Item& c) {
        if (a.panel->sortingOrder != c.panel->sortingOrder)
            return a.panel->sortingOrder < c.panel->sortingOrder;
        if (a.depth != c.depth) return a.depth > c.depth;
        return a.order < c.order;
    });
    DrawList& list = lists.panel;
    list.Clear();
    for (const Item& item : items) {
        const Vec2 size = item.panel->UI()->Size();
        if (size.x <= 0 || size.y <= 0) continue;
        const PanelPlacement p = item.panel->Place(rotation);
        const Vec3 o = camera->WorldToViewportPoint(p.origin);
        const Vec3 r = camera->WorldToViewportPoint(p.origin + p.right * size.x);
        const Vec3 d = camera->WorldToViewportPoint(p.origin + p.down * size.y);
        if (o.z <= camera->nearClipPlane || r.z <= camera->nearClipPlane || d.z <= camera->nearClipPlane)
            continue;
        const Vec2 to = toTarget(o);
        const Vec2 right = (toTarget(r) - to) / size.x;
        const Vec2 down = (toTarget(d) - to) / size.y;
        const size_t first = list.Size();
        item.panel->BuildDrawList(list);
        b.PushTransform(glm::mat3(right.x, right.y, 0, down.x, down.y, 0, to.x, to.y, 1));
        Replay(list.Commands().subspan(first), b, pictures, renderer);
        b.PopTransform();
    }
}

}  // namespace

void InstallUiRendering(World& world) {
    UIStage& stage = world.Service<UIStage>();
    stage.SetMeasurer(std::make_shared<FontMeasurer>(world.Service<Fonts>()));
    auto pictures = std::make_shared<PictureCache>(world);
    RenderSystem& renderer = world.Service<RenderSystem>();
    auto lists = std::make_shared<FrameLists>();
    renderer.AddOverlay([&world, &stage, &renderer, pictures, lists](Batch2D& b) {
        DrawWorldPanels(world, b, *pictures, renderer, *lists);
        DrawList& list = lists->screen;
        list.Clear();
        BuildScreenDrawList(stage, list);
        Replay(list.Commands(), b, *pictures, renderer);
        // Let go of the holders and pictures the commands name until the next frame.
        list.Clear();
        lists->panel.Clear();
    });
}

}  // namespace engine::ui
