#pragma once
// The harness's view of the screens: where a UI path ("UIMain/n29", "TipBox/n1") lies on the
// screen for scripted taps and strokes, and which panels and windows are shown for the state
// dump.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "engine/app/app.h"
#include "engine/app/input_script.h"
#include "engine/core/ref.h"

namespace engine::ui {
class GObject;
class GRoot;
}  // namespace engine::ui

namespace game {

// The path starts with a panel class or a window's content component, then child names. The
// rectangle is in screen pixels from the top left; `reachable` tells whether a touch at its
// middle would reach it now. None when the path names nothing that exists.
std::optional<engine::ScreenRect> LocateUiElement(const std::string& path);

// The two halves of LocateUiElement: the element a path names (shown or not), and where an
// element lies and whether a touch would reach it.
engine::ui::GObject* FindUiElement(std::string_view path);
engine::ScreenRect MeasureUiElement(const engine::ui::GObject& element);

// One path's element for whoever asks every frame (the bot): found by name again only when
// the UI's tree has changed since (engine::ui::GRoot::TreeVersion).
class UiElementWatch {
  public:
    explicit UiElementWatch(std::string path) : path_(std::move(path)) {}
    // The element, or nullptr when the path names nothing now.
    engine::ui::GObject* Get();
    const std::string& Path() const { return path_; }

  private:
    std::string path_;
    engine::Ref<engine::ui::GRoot> root_;
    uint64_t version_ = 0;
    engine::Ref<engine::ui::GObject> element_;
};

// Makes the app's scripted taps and strokes find UI elements through LocateUiElement.
void InstallUiLocator(engine::App& app);

// Adds "panels" {class: shown} and "windows" {content: shown} for what exists.
void DumpScreenState(nlohmann::json& state);

}  // namespace game
