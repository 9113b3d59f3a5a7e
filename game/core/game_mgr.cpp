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
            return std::vector<std::string>();
        }
        if (list->names.empty()) {
            Log::Error(name + " has no \"" + member + "\" names");
        } else if (list->skipped > 0) {
            Log::Warning(name + ": " + std::to_string(list->skipped) + " entries without a \"" + member +
                         "\" text skipped");
        }
        return list->names;
    };
    nameAConfig = readNames("NameA", "nameA");
    nameBConfig = readNames("NameB", "nameB");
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
}

void GameMgr::SaveData() {
    if (!playerData) return;
    saveFile.Save(GetWorld().Data(), *playerData);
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
    if (id == "Player1") humanPlayer = player;
    if (id == "Player2") computerPlayer = player;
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

void GameMgr::SetFirstPlayer(SceneObject* player) {
    SceneObject* leader = firstPlayer.Get();
    if (leader && leader == player) return;
    firstPlayer = player;
    // The lead may change hands every few frames of a close race: the one crown moves from
    // head to head instead of being built anew each time.
    SceneObject* worn = crown.Get();
    if (worn && (worn->Parent() != leader || Doomed(worn))) worn = nullptr;
    if (!player) {
        if (worn) GetWorld().Destroy(worn);
        crown = nullptr;
        return;
    }
    if (worn) {
        worn->SetParent(player, false);
    } else {
        if (leader)
            if (SceneObject* old = leader->FindChild("Crown")) GetWorld().Destroy(old);
        worn = GetWorld().Instantiate("Crown", player);
        crown = worn;
        if (!worn) return;
        worn->SetName("Crown");
    }
    worn->GetTransform().SetLocalPosition({0, 1.5f, 0});
}

void GameMgr::ChangeGold(int32_t goldNum) {
    playerData->SetGoldNumber(goldNum);
    SendArgs(EventID::GoldChange,
             engine::Box(&*playerData, [this] { return nlohmann::json::parse(playerData->ToJson()); }));
}

void GameMgr::AddGold(int32_t goldNum) {
    ChangeGold(playerData->GoldNumber() + goldNum);
}

void GameMgr::ChangeLevel(int32_t num, bool isRebuild) {
    playerData->SetLevel(num);
    SendArgs(EventID::LoadScene, isRebuild);
}

void GameMgr::ChangeCurSkin(const std::string& skinName) {
    playerData->SetUseSkinName(skinName);
    // The human runner hears this and dresses itself.
    Send(EventID::CurSkinChange);
}

void GameMgr::SkinsAdd(const std::string& skinName, bool isPop) {
    auto& skins = playerData->SkinList();
    if (std::find(skins.begin(), skins.end(), skinName) != skins.end()) {
        Log::Error("已拥有");
        return;
    }
    skins.push_back(skinName);
    if (isPop) SendArgs(EventID::NewSkinPopup, skinName);
    Send(EventID::SkinChange);
}

bool GameMgr::IsGoldLevel() const {
    return playerData && playerData->Level() % 10 == 0;
}

std::string GameMgr::GetRandomName() {
    if (nameAConfig.empty() || nameBConfig.empty()) return "";
    auto& random = GetWorld().Random();
    const std::string& a = nameAConfig[size_t(random.Range(0, int32_t(nameAConfig.size())))];
    const std::string& b = nameBConfig[size_t(random.Range(0, int32_t(nameBConfig.size())))];
    return a + b;
}

std::shared_ptr<const engine::Template> GameMgr::GetRandomSkin() {
    if (skinConfig.SkinList.empty()) return nullptr;
    const int32_t i = GetWorld().Random().Range(0, int32_t(skinConfig.SkinList.size()));
    return GetWorld().Resources().LoadTemplate(skinConfig.SkinList[size_t(i)].Id);
}

std::optional<std::string> GameMgr::NextDevCycleSkin() {
    if (skinConfig.SkinList.empty()) return std::nullopt;
    const size_t count = skinConfig.SkinList.size();
    return skinConfig.SkinList[size_t(index++) % count].Id;
}

}  // namespace game
