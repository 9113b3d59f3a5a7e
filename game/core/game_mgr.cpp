#include "game/core/game_mgr.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/core/resources.h"
#include "engine/core/world.h"
#include "engine/flow/singleton.h"
#include "game/core/events.h"
#include "game/core/game_root.h"
#include "game/core/level_override.h"
#include "game/core/rules.h"
#include "game/core/texts.h"

namespace game {

using engine::Log;
using engine::SceneObject;

GameMgr* GameMgr::Instance() {
    return engine::Singleton<GameMgr>();
}

void GameMgr::Awake() {
    LoadConfigs();
}

void GameMgr::LoadConfigs() {
    auto& resources = GetWorld().Resources();
    auto read = [&](const char* name) -> std::string {
        auto text = resources.LoadText(name);
        if (!text) Log::Error(std::string("missing configuration resource ") + name);
        return text.value_or("");
    };
    if (!skinConfig.Read(read("SkinConfig"))) Log::Error("SkinConfig is not a skin catalogue");
    if (!sceneConfig.Read(read("SceneConfig"))) Log::Error("SceneConfig is not a track module catalogue");
    // A broken list would show only as GetRandomName giving "", so it is named here.
    auto readNames = [&](const std::string& name, const std::string& member) {
        const std::optional<NameList> list = ReadNameList(read(name.c_str()), member);
        if (!list) {
            Log::Error(name + " is not a name list {\"Names\":[{\"" + member + "\":\"...\"}]}");
            return NameList{};
        }
        if (list->names.empty()) {
            Log::Error(name + " has no \"" + member + "\" names");
        } else if (list->skipped > 0) {
            Log::Warning(name + ": " + std::to_string(list->skipped) + " entries without a \"" + member +
                         "\" text skipped");
        }
        return *list;
    };
    NameList a = readNames("NameA", "nameA"), b = readNames("NameB", "nameB");
    nameAConfig = std::move(a.names);
    nameBConfig = std::move(b.names);
    nameAEnglish = std::move(a.english);
    nameBEnglish = std::move(b.english);
}

void GameMgr::InitData() {
    playerData = saveFile.Load(GetWorld().Data());
    if (!playerData) {
        PlayerData fresh;
        fresh.SetLevel(1);
        fresh.SkinList() = {"PIG"};
        fresh.SetUseSkinName("PIG");
        fresh.SetGoldNumber(1000);
        playerData = std::move(fresh);
    }
    if (const auto* override = GetWorld().FindService<LevelOverride>(); override && override->level)
        playerData->SetLevel(*override->level);
    // The player's own choice beats the system's; the command line beats both.
    if (!ForcedLanguage(GetWorld()) && playerData->Language())
        if (std::optional<Language> chosen = LanguageFromCode(*playerData->Language()))
            GetWorld().Service<Texts>().Set(*chosen);
}

void GameMgr::SaveData() {
    // A pause or quit can come before InitData; there is nothing to write then.
    if (!playerData) return;
    saveFile.Save(GetWorld().Data(), *playerData);
}

GameMgr::SaveScope::~SaveScope() {
    if (--mgr_.holdSaves_ == 0 && mgr_.savePending_) {
        mgr_.savePending_ = false;
        mgr_.SaveData();
    }
}

void GameMgr::ProgressChanged() {
    if (holdSaves_ > 0) {
        savePending_ = true;
        return;
    }
    SaveData();
}

void GameMgr::OnApplicationPause(bool paused) {
    if (paused) SaveData();
}

void GameMgr::OnApplicationFocus(bool focused) {
    if (!focused) SaveData();
}

void GameMgr::OnApplicationQuit() {
    SaveData();
}

SceneObject* GameMgr::CreatePlayer(const std::string& id) {
    SceneObject* root = GameRoot(GetWorld());
    // The earlier runner goes first, or Add would refuse the new one while the old reference still
    // holds.
    if (root && root->FindChild(id)) Remove(id);
    // The template carries its motion disabled: the match start enables it.
    SceneObject* instance = GetWorld().Instantiate("PlayerView");
    if (!instance) return nullptr;
    instance->SetName(id);
    Add(id, instance);
    if (root) instance->SetParent(root);
    return instance;
}

void GameMgr::Add(const std::string& id, SceneObject* player) {
    if (auto it = players.find(id); it != players.end() && it->second) {
        Log::Error("存在:" + (player ? player->Name() : std::string("null")));
        return;
    }
    players[id] = player;
    KeepBeside(id, player);
}

void GameMgr::Remove(const std::string& id) {
    if (SceneObject* root = GameRoot(GetWorld())) {
        if (SceneObject* child = root->FindChild(id)) GetWorld().Destroy(child);
    }
    players.erase(id);
    KeepBeside(id, nullptr);
}

void GameMgr::KeepBeside(const std::string& id, SceneObject* player) {
    if (id == rules::kHuman) humanPlayer = player;
    if (id == rules::kComputer) computerPlayer = player;
}

SceneObject* GameMgr::GetPlayer(const std::string& id) const {
    auto it = players.find(id);
    return it == players.end() ? nullptr : it->second.Get();
}

namespace {

// Whether the object goes at the end of this frame, with itself or with an ancestor.
bool Doomed(const SceneObject* object) {
    for (; object; object = object->Parent())
        if (object->IsDestroyPending()) return true;
    return false;
}

}  // namespace

// PlayerPosChangeCmd calls this throughout a race, so an unchanged leader returns early. Null
// removes the crown and leaves no leader.
void GameMgr::SetFirstPlayer(SceneObject* player) {
    SceneObject* leader = firstPlayer.Get();
    if (leader && leader == player) return;
    firstPlayer = player;
    // The lead may change hands every few frames of a close race: the one crown moves from
    // head to head instead of being built anew each time.
    SceneObject* worn = crown.Get();
    // The crown is moved only if it still sits on the former leader and neither it nor an ancestor
    // is due for destruction; otherwise the new leader could lose it when the frame ends.
    if (worn && (worn->Parent() != leader || Doomed(worn))) worn = nullptr;
    if (!player) {
        if (worn) GetWorld().Destroy(worn);
        crown = nullptr;
        return;
    }
    if (worn) {
        worn->SetParent(player, false);
    } else {
        // A crown that could not be reused may still be on the former leader, so it is looked up
        // by name and removed before the new one appears.
        if (leader)
            if (SceneObject* old = leader->FindChild("Crown")) GetWorld().Destroy(old);
        worn = GetWorld().Instantiate("Crown", player);
        crown = worn;
        // firstPlayer is already set here, so after a failure no further attempt is made until the
        // lead changes.
        if (!worn) return;
        worn->SetName("Crown");
    }
    // Both paths end here, so a moved crown and a new one sit at the same height above the runner.
    worn->GetTransform().SetLocalPosition({0, 1.5f, 0});
}

void GameMgr::ChangeGold(int32_t goldNum) {
    playerData->SetGoldNumber(goldNum);
    ProgressChanged();
    SendArgs(EventID::GoldChange,
             engine::Box(&*playerData, [this] { return nlohmann::json::parse(playerData->ToJson()); }));
}

void GameMgr::AddGold(int32_t goldNum) {
    // A negative amount takes gold away: 1000 with -300 announces 700.
    ChangeGold(playerData->GoldNumber() + goldNum);
}

void GameMgr::ChangeLevel(int32_t num, bool isRebuild) {
    playerData->SetLevel(num);
    // On disk before the level loads, with whatever a scope holds (the payout that led here):
    // whoever hears the load may take the level as kept.
    savePending_ = false;
    SaveData();
    SendArgs(EventID::LoadScene, isRebuild);
}

void GameMgr::ChangeCurSkin(const std::string& skinName) {
    // The shop wears the worn skin again each time it draws its list: that changes nothing.
    const bool changed = playerData->UseSkinName() != skinName;
    playerData->SetUseSkinName(skinName);
    if (changed) ProgressChanged();
    // The human runner hears this and dresses itself.
    Send(EventID::CurSkinChange);
}

void GameMgr::SkinsAdd(const std::string& skinName, bool isPop) {
    if (OwnSkin(skinName)) AnnounceSkin(skinName, isPop);
}

bool GameMgr::OwnSkin(const std::string& skinName) {
    auto& skins = playerData->SkinList();
    if (std::find(skins.begin(), skins.end(), skinName) != skins.end()) {
        Log::Error("已拥有");
        return false;
    }
    skins.push_back(skinName);
    ProgressChanged();
    return true;
}

void GameMgr::AnnounceSkin(const std::string& skinName, bool isPop) {
    if (isPop) SendArgs(EventID::NewSkinPopup, skinName);
    Send(EventID::SkinChange);
}

bool GameMgr::IsGoldLevel() const {
    return playerData && rules::IsGoldLevel(playerData->Level());
}

std::string GameMgr::GetRandomName() {
    if (nameAConfig.empty() || nameBConfig.empty()) return "";
    auto& random = GetWorld().Random();
    const size_t i = size_t(random.Range(0, int32_t(nameAConfig.size())));
    const size_t j = size_t(random.Range(0, int32_t(nameBConfig.size())));
    // The same draws in either language, so that a seed names the same runner.
    if (GetWorld().Service<Texts>().Current() == Language::English && i < nameAEnglish.size() &&
        j < nameBEnglish.size())
        return nameAEnglish[i] + " " + nameBEnglish[j];
    return nameAConfig[i] + nameBConfig[j];
}

std::shared_ptr<const engine::Template> GameMgr::GetRandomSkin() {
    if (skinConfig.SkinList.empty()) return nullptr;
    const int32_t i = GetWorld().Random().Range(0, int32_t(skinConfig.SkinList.size()));
    return GetWorld().Resources().LoadTemplate(skinConfig.SkinList[size_t(i)].Id);
}

std::optional<std::string> GameMgr::NextDevCycleSkin() {
    if (skinConfig.SkinList.empty()) return std::nullopt;
    const size_t count = skinConfig.SkinList.size();
    // The remainder wraps the cycle: with 3 skins, successive calls pick entries 0, 1, 2 and 0
    // again.
    return skinConfig.SkinList[size_t(index++) % count].Id;
}

}  // namespace game
