#include "game/screens/ui_locator.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <string_view>

#include "engine/core/world.h"
#include "engine/flow/singleton.h"
#include "engine/ui/g_root.h"
#include "engine/ui/g_text_field.h"
#include "engine/ui/ui_stage.h"
#include "engine/ui/window.h"
#include "game/screens/ui_game.h"
#include "game/screens/ui_manager.h"

namespace game {

namespace {

// Looks things up without creating the manager or the UI: the harness only observes.
UIManager* ExistingManager() {
    engine::World* world = engine::World::CurrentOrNull();
    return world ? engine::ExistingSingleton<UIManager>(*world) : nullptr;
}

engine::ui::GRoot* ExistingRoot() {
    engine::World* world = engine::World::CurrentOrNull();
    auto* stage = world ? world->FindService<engine::ui::UIStage>() : nullptr;
    return stage ? stage->Root() : nullptr;
}

// A reference, not a copy: the bot asks for windows by name every frame.
const std::string& WindowName(const engine::ui::Window& w) {
    if (const auto* content = w.ContentPane(); content && !content->ResourceName().empty())
        return content->ResourceName();
    return w.Name();
}

engine::ui::GComponent* TopComponent(std::string_view name, engine::ui::GRoot& root) {
    if (UIManager* manager = ExistingManager())
        if (UIPanel* panel = manager->FindPanel(name)) return panel->UIObject.get();
    for (const auto& ref : root.TrackedWindows())
        if (engine::ui::Window* w = ref.Get(); w && WindowName(*w) == name) return w->ContentPane();
    return nullptr;
}

}  // namespace

engine::ui::GObject* FindUiElement(std::string_view path) {
    engine::ui::GRoot* root = ExistingRoot();
    if (!root) return nullptr;
    const size_t slash = path.find('/');
    engine::ui::GComponent* top = TopComponent(path.substr(0, slash), *root);
    if (!top || slash == std::string_view::npos) return top;
    return top->GetChildByPath(path.substr(slash + 1));
}

engine::ScreenRect MeasureUiElement(const engine::ui::GObject& element) {
    engine::ScreenRect rect;
    // An element on the screen knows its root; one off it is placed against the world's.
    engine::ui::GRoot* root = element.Root();
    if (!root) root = ExistingRoot();
    if (!root) return rect;
    // Through the root's space, so that a panel off the screen is placed where it would show.
    const engine::Vec2 size = element.Size();
    const engine::Vec2 corners[4] = {{0, 0}, {size.x, 0}, {0, size.y}, size};
    engine::Vec2 lo(1e30f), hi(-1e30f);
    for (const engine::Vec2& c : corners) {
        const engine::Vec2 s = root->LocalToGlobal(element.LocalToRoot(c));
        lo = glm::min(lo, s);
        hi = glm::max(hi, s);
    }
    rect.min = lo;
    rect.size = hi - lo;
    rect.reachable = root->IsReachable(&element);
    return rect;
}

std::optional<engine::ScreenRect> LocateUiElement(const std::string& path) {
    const engine::ui::GObject* element = FindUiElement(path);
    if (!element) return std::nullopt;
    return MeasureUiElement(*element);
}

engine::ui::GObject* UiElementWatch::Get() {
    // A world keeps its UI root for good: looked for again only once it is gone.
    engine::ui::GRoot* root = root_.Get();
    if (!root) root = ExistingRoot();
    if (!root) return nullptr;
    engine::ui::GObject* element = element_.Get();
    if (root_.Get() != root || root->TreeVersion() != version_ || (element_.IsSet() && !element)) {
        element = FindUiElement(path_);
        element_ = element;
        root_ = root;
        version_ = root->TreeVersion();
    }
    return element;
}

void InstallUiLocator(engine::App& app) {
    app.SetUiLocator([](const std::string& path) { return LocateUiElement(path); });
}

void DumpScreenState(nlohmann::json& state) {
    if (UIManager* manager = ExistingManager()) {
        nlohmann::json panels = nlohmann::json::object();
        for (const auto& [name, panel] : manager->Panels())
            panels[name] = panel->IsShown();
        state["panels"] = panels;
        // The race screen's nudge to redraw: the pad's hint and the centre line as shown now.
        if (UIGame* race = manager->GetPanel<UIGame>()) {
            state["nudge"] = {
                {"on", race->Nudging()},
                {"hint", race->finger && race->finger->VisibleInHierarchy()},
                {"line", race->centerText && race->centerText->VisibleInHierarchy() ? race->centerText->Text()
                                                                                    : std::string()}};
        }
    }
    if (engine::ui::GRoot* root = ExistingRoot()) {
        nlohmann::json windows = nlohmann::json::object();
        for (engine::ui::Window* w : root->Windows())
            windows[WindowName(*w)] = w->IsShowing();
        if (!windows.empty()) state["windows"] = windows;
    }
}

}  // namespace game
