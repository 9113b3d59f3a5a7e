#include "game/screens/ui_skin.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/world.h"
#include "engine/ui/controller.h"
#include "game/core/event_id.h"
#include "game/core/game_mgr.h"
#include "game/core/rules.h"
#include "game/core/string_helper.h"
#include "game/core/texts.h"
#include "game/screens/preview_model.h"
#include "game/screens/ui_main.h"
#include "game/screens/ui_manager.h"
#include "game/services/sdk_manager.h"

namespace game {

using engine::ui::GObject;

namespace {

bool Owns(const PlayerData& data, const std::string& skin) {
    const auto& owned = data.SkinList();
    return std::find(owned.begin(), owned.end(), skin) != owned.end();
}

// Gives nullptr both for a missing child and for one of another type, with the same log line.
// Callers test the pointer, so a faulty layout costs one feature and not the whole shop.
template <class T>
T* ChildAs(engine::ui::GComponent& parent, const char* name) {
    GObject* child = parent.GetChild(name);
    T* typed = child ? child->As<T>() : nullptr;
    if (!typed)
        engine::Log::Error(std::string("UISkin: the layout has no ") + name + " of the kind the shop needs");
    return typed;
}

}  // namespace

// The timer callbacks capture this, so none may fire after the panel is gone.
UISkin::~UISkin() {
    rollTimer.Cancel();
    awardTimer.Cancel();
    cooldownTimer.Cancel();
}

void UISkin::OnInit(std::shared_ptr<engine::ui::GComponent> gComponent) {
    UIPanel::OnInit(std::move(gComponent));
    if (!UIObject) return;
    engine::ui::GComponent& root = *UIObject;

    modelGraph = ChildAs<engine::ui::GGraph>(root, "n16");
    goWrapper = std::make_shared<engine::ui::GoWrapper>();
    if (modelGraph) modelGraph->SetNativeObject(goWrapper);

    homeBtn = ChildAs<engine::ui::GButton>(root, "n14");
    goldLockBtn = ChildAs<engine::ui::GButton>(root, "n7");
    if (goldLockBtn) goldLockBtn->OnClick().Add([this](engine::ui::EventContext&) { ClickBuyBtn(); });
    if (auto* c = root.GetController("buyBtnC1")) c->SetSelectedIndex(0);
    adsLockBtn = ChildAs<engine::ui::GButton>(root, "n6");
    if (adsLockBtn) adsLockBtn->OnClick().Add([this](engine::ui::EventContext&) { ClickAdsBtn(); });
    goldLabel = root.GetChild("n13");
    if (!goldLabel) engine::Log::Error("UISkin: the layout has no gold label n13");
    // Current from the start, not only from the next gold change or level load.
    if (GameMgr::Instance()->HasPlayerData()) GoldChange(&GameMgr::Instance()->GetPlayerData());
    priceText = ChildAs<engine::ui::GTextField>(root, "n19");
    if (priceText) priceText->SetText("");
    getGoldText = ChildAs<engine::ui::GTextField>(root, "n20");
    if (getGoldText) getGoldText->SetText(std::to_string(rules::kAdvertGold));

    if (homeBtn) {
        homeBtn->OnClick().Add([](engine::ui::EventContext&) {
            UIManager* screens = UIManager::Instance();
            screens->HidePanel<UISkin>();
            screens->ShowPanel<UIMain>();
        });
    }

    skinList = ChildAs<engine::ui::GList>(root, "n4");
    if (skinList) {
        skinList->OnClickItem().Add([this](engine::ui::EventContext& context) { ClickItem(context); });
        skinList->itemRenderer = [this](int index, GObject* obj) { RenderList(index, obj); };
        skinList->SetNumItems(kItemCount);
    }

    if (auto* c = root.GetController("adsBtnC1"))
        c->SetSelectedIndex(SDKManager::Instance().GetSwitch() ? 1 : 0);
}

void UISkin::Show(const engine::EventArgs& args) {
    UIPanel::Show(args);
    SDKManager::Instance().ShowBanner();
}

std::vector<int32_t> UISkin::EventList() {
    return {int32_t(EventID::GoldChange), int32_t(EventID::LoadScene), int32_t(EventID::SkinChange),
            int32_t(EventID::CurSkinChange)};
}

void UISkin::HandleEvent(int32_t key, const engine::EventArgs& args) {
    switch (EventID(key)) {
        case EventID::LoadScene:
            // The level load event is answered from the current player data; its arguments are not
            // read.
            if (GameMgr::Instance()->HasPlayerData()) GoldChange(&GameMgr::Instance()->GetPlayerData());
            break;
        case EventID::GoldChange:
            GoldChange(args.Boxed<PlayerData>(0));
            break;
        case EventID::SkinChange:
            // Setting the same count again has the list redrawn, which brings the ownership pages
            // up to date.
            if (skinList) skinList->SetNumItems(kItemCount);
            break;
        case EventID::CurSkinChange:
            CurSkinChange();
            break;
        default:
            break;
    }
}

void UISkin::GoldChange(const PlayerData* playerData) {
    if (playerData && goldLabel) goldLabel->SetText(StringHelper::ToUnit(playerData->GoldNumber()));
}

GObject* UISkin::Item(int index) const {
    // An index outside the list gives nullptr, which SetController and SelectItem accept.
    return skinList && index >= 0 && index < skinList->NumItems() ? skinList->GetChildAt(index) : nullptr;
}

void UISkin::SetController(GObject* item, const char* name, int page) const {
    auto* component = item ? item->As<engine::ui::GComponent>() : nullptr;
    if (auto* c = component ? component->GetController(name) : nullptr) c->SetSelectedIndex(page);
}

void UISkin::RenderList(int index, GObject* obj) {
    const auto& catalogue = GameMgr::Instance()->GetSkinConfig().SkinList;
    // The list has a fixed number of items, so those past the end of a shorter catalogue are left
    // as they are.
    if (!obj || index < 0 || size_t(index) >= catalogue.size()) return;
    const std::string& id = catalogue[size_t(index)].Id;
    // The icon must be set before the click below, since ClickItem reads the skin id back from it.
    obj->SetIcon(id);
    obj->SetText("");
    GameMgr* mgr = GameMgr::Instance();
    if (!mgr->HasPlayerData()) return;
    const PlayerData& data = mgr->GetPlayerData();
    // The worn skin is selected, previewed and worn again whenever the list is drawn anew.
    if (data.UseSkinName() && *data.UseSkinName() == id) obj->FireClick();
    SetController(obj, "c1", Owns(data, id) ? 1 : 0);
}

void UISkin::ClickItem(engine::ui::EventContext& eventContext) {
    GObject* item = eventContext.DataObject();
    GameMgr* mgr = GameMgr::Instance();
    if (!item || !mgr->HasPlayerData()) return;
    const PlayerData& data = mgr->GetPlayerData();
    if (priceText) priceText->SetText(StringHelper::ToUnit(rules::SkinPrice(data.SkinList().size())));
    SelectItem(item);
    const std::string skin = item->Icon();
    if (goWrapper) PreviewModel(*goWrapper, skin, kShopPreviewPosition, false);
    if (Owns(data, skin)) mgr->ChangeCurSkin(skin);
}

// The old item is cleared before the new one is marked, so selecting the same item twice leaves it
// marked. A null item just clears the selection.
void UISkin::SelectItem(GObject* item) {
    if (curItem) SetController(curItem, "c2", 0);
    curItem = item;
    SetController(curItem, "c2", 1);
}

void UISkin::CurSkinChange() {
    GameMgr* mgr = GameMgr::Instance();
    if (!mgr->HasPlayerData() || !mgr->GetPlayerData().UseSkinName()) return;
    const std::string& worn = *mgr->GetPlayerData().UseSkinName();
    const auto& catalogue = mgr->GetSkinConfig().SkinList;
    // Moves the selection without firing a click, so the skin is not previewed or worn a second
    // time from here.
    for (size_t i = 0; i < catalogue.size(); ++i)
        if (catalogue[i].Id == worn) SelectItem(Item(int(i)));
}

void UISkin::ClickBuyBtn() {
    if (!curItem) return;
    GameMgr* mgr = GameMgr::Instance();
    if (!mgr->HasPlayerData()) return;
    PlayerData& data = mgr->GetPlayerData();
    const auto& catalogue = mgr->GetSkinConfig().SkinList;
    const size_t owned = data.SkinList().size();
    const int32_t price = rules::SkinPrice(owned);
    if (owned >= catalogue.size() || data.GoldNumber() < price) {
        UIManager::ShowTip(Tr("金币不足"), 1);
        return;
    }
    if (isInSelect) return;

    std::vector<int> unowned;
    for (size_t i = 0; i < catalogue.size(); ++i)
        if (!Owns(data, catalogue[i].Id)) unowned.push_back(int(i));
    if (unowned.empty()) return;  // unreachable: fewer owned than the catalogue leaves one to win

    // The skin is won at the click: the price and the skin are one change, saved at once, and
    // the roll is only the show that ends on it. A game closed during the roll keeps both.
    engine::World& world = engine::World::Current();
    const int awarded = unowned[size_t(world.Random().Range(0, int32_t(unowned.size())))];
    const std::string prize = catalogue[size_t(awarded)].Id;
    {
        const GameMgr::SaveScope together(*mgr);
        mgr->AddGold(-price);
        mgr->OwnSkin(prize);
    }

    isInSelect = true;
    auto& timers = world.Service<engine::Timers>();
    const engine::Ref<engine::Trackable> owner(UIObject.get());
    rollTimer.Cancel();
    rollTimer = timers.Every(
        kRollStep,
        [this, unowned] {
            engine::Random& random = engine::World::Current().Random();
            const int shown = unowned[size_t(random.Range(0, int32_t(unowned.size())))];
            if (GObject* item = Item(shown)) item->FireClick();
        },
        engine::Clock::Real, owner);
    awardTimer = timers.After(
        kRollTime,
        [this, awarded, prize] {
            rollTimer.Cancel();
            GameMgr::Instance()->AnnounceSkin(prize, true);
            // Selected, previewed and, owned, worn.
            if (GObject* item = Item(awarded)) item->FireClick();
            cooldownTimer = engine::World::Current().Service<engine::Timers>().After(
                kRollCooldown, [this] { isInSelect = false; }, engine::Clock::Real,
                engine::Ref<engine::Trackable>(UIObject.get()));
        },
        engine::Clock::Real, owner);
}

void UISkin::ClickAdsBtn() {
    SDKManager::Instance().ShowVideo(
        "1", [] { GameMgr::Instance()->AddGold(rules::kAdvertGold); }, nullptr);
}

}  // namespace game
