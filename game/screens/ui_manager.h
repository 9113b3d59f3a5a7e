#pragma once
// The screen manager: a singleton that loads the UI package, sets the design resolution,
// creates each panel once, keeps it in a registry keyed by its class, subscribes it to the
// event bus, and shows, hides or closes it on request. It also owns the toast.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/log.h"
#include "engine/flow/singleton.h"
#include "engine/ui/g_component.h"
#include "game/core/events.h"
#include "game/core/texts.h"
#include "game/screens/ui_panel.h"

namespace game {

class UITIp;

class UIManager : public engine::Component {
  public:
    static constexpr const char* UIPACKNAME = "Korvel";
    static constexpr const char* kDefaultFont = "PangMenZhengDao";

    UIManager();
    ~UIManager() override;

    // The manager of the current world, created on first use.
    static UIManager* Instance() { return engine::Singleton<UIManager>(); }

    // Creates the panel of class T from the package component uiName unless one is registered;
    // returns the registered panel. A registered class ignores uiName. Nullptr when the
    // component does not exist.
    template <class T>
    T* AddPanel(const std::string& uiName) {
        if (T* existing = GetPanel<T>()) return existing;
        std::shared_ptr<engine::ui::GComponent> component = CreateUI(UIPACKNAME, uiName);
        if (!component) {
            engine::Log::Error("UIManager: no component " + uiName + " for " +
                               engine::ShortTypeName(typeid(T)));
            return nullptr;
        }
        auto panel = std::make_shared<T>();
        Register(typeid(T), engine::ShortTypeName(typeid(T)), panel);
        panel->OnInit(component);
        return panel.get();
    }
    // AddPanel, then the panel's Show() (also when it existed already).
    template <class T>
    T* OpenPanel(const std::string& uiName) {
        T* panel = AddPanel<T>(uiName);
        if (panel) static_cast<UIPanel*>(panel)->Show();
        return panel;
    }
    template <class T>
    T* ShowPanel() {
        T* panel = GetPanel<T>();
        if (panel) static_cast<UIPanel*>(panel)->Show();
        return panel;
    }
    template <class T>
    T* HidePanel() {
        T* panel = GetPanel<T>();
        if (panel) panel->Hide();
        return panel;
    }
    // Takes the panel out of the registry (and off the bus: nothing would keep a closed panel
    // alive for its handlers), hides and disposes it. The caller gets the last reference.
    template <class T>
    std::shared_ptr<T> ClosePanel() {
        std::shared_ptr<UIPanel> panel = Unregister(typeid(T));
        if (!panel) return nullptr;
        panel->Hide();
        panel->OnDispose();
        return std::static_pointer_cast<T>(panel);
    }
    template <class T>
    T* GetPanel() const {
        auto it = panelDict.find(typeid(T));
        return it == panelDict.end() ? nullptr : static_cast<T*>(it->second.panel.get());
    }

    // A short buzz for a moment worth feeling (a result, a chest opening), where the phone can
    // vibrate and the player left vibration on.
    static void Buzz(int milliseconds);

    // Shows the toast with this text for `time` seconds of real time.
    static void ShowTip(const std::string& msg, float time);
    std::shared_ptr<engine::ui::GComponent> CreateUI(const std::string& packaName, const std::string& name);
    void SetResolution(int32_t wv, int32_t hv);

    // Every text of the layouts made through CreateUI speaks the language in use, and every
    // button there clicks with the game's click sound. After a
    // change of language, ApplyLanguage redraws them. A text the code has set since (a claim
    // button's multiplier) is the code's to redraw.
    void ApplyLanguage();

    UITIp* Tip() const { return uiTip.get(); }
    // Registered panels by class name ("UIMain"), for the harness.
    UIPanel* FindPanel(std::string_view className) const;
    std::vector<std::pair<std::string, UIPanel*>> Panels() const;

  protected:
    void Awake() override;
    void OnDestroy() override;

  private:
    struct Entry {
        std::string className;
        std::shared_ptr<UIPanel> panel;
    };
    void Register(std::type_index type, std::string className, std::shared_ptr<UIPanel> panel);
    std::shared_ptr<UIPanel> Unregister(std::type_index type);

    void Localize(engine::ui::GObject& element);

    std::map<std::type_index, Entry> panelDict;
    struct Translated {
        engine::Ref<engine::ui::GObject> element;
        std::string key;  // the layout's Chinese text
    };
    std::vector<Translated> translated;
    // A text that a controller's page gives an element.
    struct TranslatedGear {
        engine::Ref<engine::ui::GObject> element;
        size_t gear;
        int page;  // -1: the gear's default
        std::string key;
    };
    std::vector<TranslatedGear> translatedGears;
    Language shownLanguage = Language::Chinese;
    std::shared_ptr<UITIp> uiTip;
};

}  // namespace game
