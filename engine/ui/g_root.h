#pragma once
// The UI root of a world: the top of everything shown on the screen. Its space is the design
// space: it is scaled by the content scale factor and sized to the screen divided by it.
#include <cstdint>
#include <vector>

#include "engine/core/ref.h"
#include "engine/ui/g_component.h"
#include "engine/ui/window.h"

namespace engine::ui {

// Screen pixels along each edge that a notch, a rounded corner or the system's bars cover.
struct SafeInsets {
    float left = 0, top = 0, right = 0, bottom = 0;
    bool operator==(const SafeInsets&) const = default;
};

class GRoot : public GComponent {
  public:
    static constexpr float kMaxContentScale = 10;

    // The current world's root (made with the world's UI stage on first use).

    GRoot();

    // Scales the UI with the screen from a design resolution. MatchWidthOrHeight takes the
    // smaller of the two ratios, so that the whole design fits inside the screen whatever its
    // shape (a portrait design stays portrait in a landscape window: a layout does not turn);
    // the factor is capped at kMaxContentScale.
    void SetContentScaleFactor(int designWidth, int designHeight,
                               ScreenMatchMode mode = ScreenMatchMode::MatchWidthOrHeight);
    float ContentScaleFactor() const { return Scale().x; }
    // Screen pixels; the root follows the screen's size.
    Vec2 ScreenSize() const { return screen_; }
    void SetScreenSize(Vec2 pixels);
    // The UI keeps clear of these: the root takes the screen less the insets (what the design
    // is fitted into), and only the modal layer's dimming reaches under them.
    void SetSafeInsets(SafeInsets insets);
    SafeInsets GetSafeInsets() const { return insets_; }

    // Where full-screen layouts go, in the root's space: the whole height of the root and, when
    // the screen is wider than the design, the design's width in the middle (the 3D view shows
    // on both sides). The one place that decides it, so that whatever must stay clear of the
    // screen's edges (a phone's notch, rounded corners) can narrow it here.
    Rect FitRect() const;
    // Keeps an element on the fit rectangle from now on, laid out again at every change of the
    // screen: Fill gives it the rectangle's place and size, Centre only centres it there. The
    // backdrops of a filled component (children that stretch across its whole width) reach
    // out to the root's sides, so that a wide screen shows the layout's sky, not a cut.
    enum class Fit { Fill, Centre };
    void FitToScreen(GObject* element, Fit how = Fit::Fill);

    // Windows.
    void ShowWindow(Window* window);
    void HideWindow(Window* window);
    void HideWindowImmediately(Window* window);
    // The shown modal window nearest the top, or nullptr.
    Window* TopModalWindow() const;
    bool HasModalWindow() const { return TopModalWindow() != nullptr; }
    // Every live window of this world, shown or not.
    std::vector<Window*> Windows() const;
    // The same without building a list (some entries may be gone): for lookups every frame.
    const std::vector<Ref<Window>>& TrackedWindows() const { return windows_; }
    void TrackWindow(Window* window);

    // The element that a touch at this screen point reaches: the topmost shown, touchable
    // element there, never one below a shown modal window. The root itself when nothing is.
    GObject* HitTestScreen(Vec2 screen);
    // Whether a touch at the middle of the element would reach it (or an element inside it, or
    // a button it belongs to).
    bool IsReachable(const GObject* element);

    // Counts the changes that may change what a path names on the screen: children added,
    // removed or reordered anywhere under the root, names, the screen's size. Whoever finds an
    // element by path every frame may keep the answer while this stays the same.
    uint64_t TreeVersion() const { return treeVersion_; }
    void NoteTreeChange() { ++treeVersion_; }

    Color modalLayerColor{0, 0, 0, 110};

    void BuildDrawList(DrawList& list) const;

  protected:
    void DrawContent(DrawList& list, const DrawState& state) const override;

  private:
    void Relayout();

    Vec2 screen_{1080.f, 1920.f};
    SafeInsets insets_;
    int designWidth_ = 0, designHeight_ = 0;
    ScreenMatchMode matchMode_ = ScreenMatchMode::MatchWidthOrHeight;
    std::vector<Ref<Window>> windows_;
    struct Fitted {
        Ref<GObject> element;
        Fit how;
        std::vector<Ref<GObject>> backdrops;
    };
    void Place(Fitted& fitted) const;
    std::vector<Fitted> fitted_;
    uint64_t treeVersion_ = 0;
};

}  // namespace engine::ui
