#include "game/core/game_mgr.h"

#include <algorithm>
#include <chrono>

#include "engine/core/data_folder.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/flow/singleton.h"
#include "game/core/events.h"
#include "game/core/game_main.h"
#include "game/runner/player_move.h"
#include "game/runner/player_view.h"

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
    engine::DataFolder& data = GetWorld().Data();
    if (auto text = data.ReadAllText(kSaveFileName)) {
        Log::Info(*text);
        playerData = PlayerData::FromJson(*text);
        if (!playerData) KeepCorruptSaveAside();
    }
    if (!playerData) {
        PlayerData fresh;
        fresh.SetLevel(1);
        fresh.SkinList() = {"PIG"};
        fresh.SetUseSkinName("PIG");
        fresh.SetGoldNumber(1000);
        playerData = std::move(fresh);
    }
    if (levelOverride) playerData->SetLevel(*levelOverride);
}

void GameMgr::KeepCorruptSaveAside() {
    // Never let a fresh record overwrite progress we merely failed to read.
    const auto stamp =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    const std::string aside = std::string(kSaveFileName) + ".corrupt-" + std::to_string(stamp);
    engine::DataFolder& data = GetWorld().Data();
    if (data.Rename(kSaveFileName, aside)) {
        Log::Error(std::string(kSaveFileName) + " is not a valid progress record; kept as " + aside +
                   " and starting new progress");
    } else {
        Log::Error(std::string(kSaveFileName) +
                   " is not a valid progress record and could not be kept aside");
    }
}

void GameMgr::SaveData() {
    if (!playerData) return;
    GetWorld().Data().WriteAllText(kSaveFileName, playerData->ToJson());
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
    SceneObject* root = GameMain::Root();
    if (root && root->FindChild(id)) Remove(id);
    SceneObject* instance = GetWorld().Instantiate("PlayerView");
    if (!instance) return nullptr;
    // The match start enables the motion; until then the runner waits, frozen.
    if (auto* move = instance->GetComponent<PlayerMove>()) move->SetEnabled(false);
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
}

void GameMgr::Remove(const std::string& id) {
    if (SceneObject* root = GameMain::Root()) {
        if (SceneObject* child = root->FindChild(id)) GetWorld().Destroy(child);
    }
    players.erase(id);
}

SceneObject* GameMgr::GetPlayer(const std::string& id) const {
    auto it = players.find(id);
    return it == players.end() ? nullptr : it->second.Get();
}

void GameMgr::SetFirstPlayer(SceneObject* player) {
    SceneObject* leader = firstPlayer.Get();
    if (leader && leader == player) return;
    if (leader) {
        if (SceneObject* crown = leader->FindChild("Crown")) GetWorld().Destroy(crown);
    }
    firstPlayer = player;
    if (!player) return;
    if (SceneObject* crown = GetWorld().Instantiate("Crown", player)) {
        crown->GetTransform().SetLocalPosition({0, 1.5f, 0});
        crown->SetName("Crown");
    }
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
    DressHumanRunner(skinName);
    Send(EventID::CurSkinChange);
}

void GameMgr::SkinsAdd(const std::string& skinName, bool /*isPop*/) {
    auto& skins = playerData->SkinList();
    if (std::find(skins.begin(), skins.end(), skinName) != skins.end()) {
        Log::Error("已拥有");
        return;
    }
    skins.push_back(skinName);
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

void GameMgr::DressHumanRunner(const std::string& skinName) {
    SceneObject* human = GetPlayer("Player1");
    auto* view = human ? human->GetComponent<PlayerView>() : nullptr;
    if (!view) return;
    if (SceneObject* skin = GetWorld().Instantiate(skinName)) view->SetBody(skin);
}

void GameMgr::Update() {
    // Developer skin cycle: A dresses the human runner in the next skin of the catalogue,
    // without changing what is owned or saved.
    if (!GetWorld().Input().KeyDown(engine::Key::A) || skinConfig.SkinList.empty()) return;
    const size_t count = skinConfig.SkinList.size();
    DressHumanRunner(skinConfig.SkinList[size_t(index) % count].Id);
    ++index;
}

}  // namespace game
