/*
 * Keeps one panel per class in panelDict, each entry pairing the panel with its short class name,
 * and ties that entry to the panel's event bus subscriptions. The header's templates do the typed
 * work and come here for the shared steps: AddPanel calls CreateUI and Register, ClosePanel calls
 * Unregister. The bus is given raw panel pointers, so a panel has to leave the bus no later than
 * its last reference goes. Awake must have run before panels or the toast are used, since it loads
 * the package their layouts come from.
 */
#include "game/screens/ui_manager.h"

#include "engine/core/world.h"
#include "engine/flow/event_bus.h"
#include "engine/ui/g_root.h"
#include "engine/ui/ui_config.h"
#include "engine/ui/ui_package.h"
#include "engine/ui/ui_stage.h"
#include "game/screens/ui_tip.h"

namespace game {

UIManager::UIManager() = default;
UIManager::~UIManager() = default;

void UIManager::Awake() {
    panelDict.clear();
    engine::World::Current().Service<engine::ui::UIStage>().Config().defaultFont = kDefaultFont;
    engine::ui::UIPackage::AddPackage(UIPACKNAME);
    uiTip = std::make_shared<UITIp>();
}

void UIManager::OnDestroy() {
    for (auto& [type, entry] : panelDict)
        GetWorld().Service<engine::EventBus>().UnregisterOwner(entry.panel.get());
}

// AddPanel calls this before OnInit, so EventList must not depend on the component, and
// HandleEvent must cope with widgets that are not set yet.
void UIManager::Register(std::type_index type, std::string className, std::shared_ptr<UIPanel> panel) {
    for (int32_t id : panel->EventList())
        GetWorld().Service<engine::EventBus>().Register(id, panel.get(), &UIPanel::HandleEvent);
    // The move comes last because the loop above still needs panel.
    panelDict[type] = Entry{std::move(className), std::move(panel)};
}

std::shared_ptr<UIPanel> UIManager::Unregister(std::type_index type) {
    auto it = panelDict.find(type);
    if (it == panelDict.end()) return nullptr;
    // The local reference keeps the panel alive after the erase, so its address is still valid for
    // UnregisterOwner.
    std::shared_ptr<UIPanel> panel = std::move(it->second.panel);
    panelDict.erase(it);
    GetWorld().Service<engine::EventBus>().UnregisterOwner(panel.get());
    return panel;
}

void UIManager::ShowTip(const std::string& msg, float time) {
    // Before Awake there is no toast, and the message is dropped.
    if (UITIp* tip = Instance()->uiTip.get()) tip->ShowMsg(msg, time);
}

std::shared_ptr<engine::ui::GComponent> UIManager::CreateUI(const std::string& packaName,
                                                            const std::string& name) {
    // The cast gives nullptr for an object that is not a component; AddPanel then logs the error
    // and registers nothing.
    return std::dynamic_pointer_cast<engine::ui::GComponent>(
        engine::ui::UIPackage::CreateObject(packaName, name));
}

void UIManager::SetResolution(int32_t wv, int32_t hv) {
    engine::Log::Info(std::to_string(wv) + "  " + std::to_string(hv));
    auto& stage = engine::World::Current().Service<engine::ui::UIStage>();
    stage.SyncScreen();  // the scale follows the screen as it is now, not as of the last frame
    stage.Root()->SetContentScaleFactor(wv, hv, engine::ui::ScreenMatchMode::MatchWidthOrHeight);
}

UIPanel* UIManager::FindPanel(std::string_view className) const {
    for (const auto& [type, entry] : panelDict)
        if (entry.className == className) return entry.panel.get();
    return nullptr;
}

std::vector<std::pair<std::string, UIPanel*>> UIManager::Panels() const {
    std::vector<std::pair<std::string, UIPanel*>> out;
    // The order is that of the type_index keys, not the order of opening. The raw pointers hold
    // only while the panels stay registered.
    for (const auto& [type, entry] : panelDict)
        out.emplace_back(entry.className, entry.panel.get());
    return out;
}

}  // namespace game
