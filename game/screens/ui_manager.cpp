#include "game/screens/ui_manager.h"

#include "engine/core/world.h"
#include "engine/flow/event_bus.h"
#include "engine/flow/singleton.h"
#include "engine/ui/g_button.h"
#include "engine/ui/g_root.h"
#include "engine/ui/ui_config.h"
#include "engine/ui/ui_package.h"
#include "engine/ui/ui_stage.h"
#include "game/core/game_mgr.h"
#include "game/presentation/audio_manager.h"
#include "game/presentation/consts.h"
#include "game/screens/ui_tip.h"
#include "game/services/sdk_manager.h"

namespace game {

UIManager::UIManager() = default;
UIManager::~UIManager() = default;

void UIManager::Awake() {
    panelDict.clear();
    GetWorld().Service<engine::ui::UIStage>().Config().defaultFont = kDefaultFont;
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

void UIManager::Buzz(int milliseconds) {
    GameMgr* mgr = engine::ExistingSingleton<GameMgr>(engine::World::Current());
    if (mgr && mgr->HasPlayerData() && !mgr->GetPlayerData().VibrationOn()) return;
    SDKManager::Instance().Vibrate(milliseconds);
}

void UIManager::ShowTip(const std::string& msg, float time) {
    // Before Awake there is no toast, and the message is dropped.
    if (UITIp* tip = Instance()->uiTip.get()) tip->ShowMsg(msg, time);
}

std::shared_ptr<engine::ui::GComponent> UIManager::CreateUI(const std::string& packaName,
                                                            const std::string& name) {
    auto component = std::dynamic_pointer_cast<engine::ui::GComponent>(
        engine::ui::UIPackage::CreateObject(packaName, name));
    if (component) {
        std::erase_if(translated, [](const Translated& t) { return t.element.Expired(); });
        std::erase_if(translatedGears, [](const TranslatedGear& t) { return t.element.Expired(); });
        shownLanguage = CurrentTexts().Current();
        Localize(*component);
    }
    return component;
}

void UIManager::Localize(engine::ui::GObject& element) {
    const Texts& texts = CurrentTexts();
    if (std::string text = element.Text(); !text.empty() && texts.Knows(text)) {
        element.SetText(texts.Get(text));
        translated.push_back({engine::Ref<engine::ui::GObject>(&element), std::move(text)});
    }
    std::vector<engine::ui::Gear>& gears = element.Gears();
    for (size_t g = 0; g < gears.size(); ++g) {
        if (gears[g].type != engine::ui::GearType::Text) continue;
        auto translate = [&](nlohmann::json& value, int page) {
            if (!value.is_string() || !texts.Knows(value.get<std::string>())) return;
            translatedGears.push_back(
                {engine::Ref<engine::ui::GObject>(&element), g, page, value.get<std::string>()});
            value = texts.Get(translatedGears.back().key);
        };
        for (auto& [page, value] : gears[g].values)
            translate(value, page);
        translate(gears[g].defaultValue, -1);
    }
    // Every button of the game clicks.
    if (auto* button = element.As<engine::ui::GButton>())
        button->OnClick().Add(
            [](engine::ui::EventContext&) { AudioManager::Instance()->PlaySound(Consts::AS_Click); });
    if (auto* component = element.As<engine::ui::GComponent>())
        for (const auto& child : component->Children())
            Localize(*child);
}

void UIManager::ApplyLanguage() {
    const Texts& texts = CurrentTexts();
    const Language was = shownLanguage;
    shownLanguage = texts.Current();
    std::erase_if(translated, [](const Translated& t) { return t.element.Expired(); });
    std::erase_if(translatedGears, [](const TranslatedGear& t) { return t.element.Expired(); });
    for (const TranslatedGear& t : translatedGears) {
        std::vector<engine::ui::Gear>& gears = t.element.Get()->Gears();
        if (t.gear >= gears.size()) continue;
        nlohmann::json& value = t.page < 0 ? gears[t.gear].defaultValue : gears[t.gear].values[t.page];
        value = texts.Get(t.key);
    }
    for (const Translated& t : translated) {
        engine::ui::GObject* element = t.element.Get();
        // Only what still shows the layout's own text, in the language it was drawn in.
        if (element->Text() == texts.In(was, t.key)) element->SetText(texts.Get(t.key));
    }
}

void UIManager::SetResolution(int32_t wv, int32_t hv) {
    engine::Log::Info(std::to_string(wv) + "  " + std::to_string(hv));
    auto& stage = GetWorld().Service<engine::ui::UIStage>();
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
