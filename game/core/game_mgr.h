#pragma once
// The single holder of the game's state: the runner registry, the saved progress, the
// catalogues, and the values of the race under way.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/scene_object.h"
#include "game/core/configs.h"
#include "game/core/player_data.h"
#include "game/core/save_file.h"

namespace engine {
struct Template;
}

namespace game {

class GameMgr : public engine::Component {
  public:
    static constexpr const char* kSaveFileName = "PlayerData.json";

    static GameMgr* Instance();

    bool IsMatching() const { return isMatching; }
    void SetIsMatching(bool v) { isMatching = v; }
    PlayerData& GetPlayerData() { return *playerData; }
    bool HasPlayerData() const { return playerData.has_value(); }
    const game::SkinConfig& GetSkinConfig() const { return skinConfig; }
    game::SceneConfig& GetSceneConfig() { return sceneConfig; }
    void SetSceneConfig(game::SceneConfig config) { sceneConfig = std::move(config); }
    int32_t TempGoldNum() const { return tempGoldNum; }
    // What a claim with this multiplier pays: the race's gold and the chest's, multiplied, and
    // the rush board's bonus twice. The result windows show it, the settlement pays it.
    int32_t Payout(int32_t multiplier) const {
        return (tempGoldNum + BoxGoldNum) * multiplier + RushGold + RushGold;
    }
    void SetTempGoldNum(int32_t v) { tempGoldNum = v; }
    engine::SceneObject* WinPlayer() const { return winPlayer.Get(); }
    void SetWinPlayer(engine::SceneObject* p) { winPlayer = p; }
    engine::SceneObject* FirstPlayer() const { return firstPlayer.Get(); }
    void SetFirstPlayer(engine::SceneObject* player);
    const std::vector<std::string>& NameAConfig() const { return nameAConfig; }
    const std::vector<std::string>& NameBConfig() const { return nameBConfig; }

    void InitData();
    // Writes the progress now (the engine's pause, focus loss and quit).
    void SaveData();

    // Progress is saved as it changes: after a gold change, a level change, a skin gained or
    // worn. While a scope lives the saves wait and are made once at its end, so that changes
    // that belong together (a price and the skin it bought) are never kept one without the
    // other; a level change is saved at once, with what the scope holds (the payout that led to
    // it), before the level loads.
    class SaveScope {
      public:
        explicit SaveScope(GameMgr& mgr) : mgr_(mgr) { ++mgr_.holdSaves_; }
        ~SaveScope();
        SaveScope(const SaveScope&) = delete;
        SaveScope& operator=(const SaveScope&) = delete;

      private:
        GameMgr& mgr_;
    };
    engine::SceneObject* CreatePlayer(const std::string& id);
    void Add(const std::string& id, engine::SceneObject* player);
    void Remove(const std::string& id);
    engine::SceneObject* GetPlayer(const std::string& id) const;
    // GetPlayer("Player1") and GetPlayer("Player2") without a lookup by name, for what runs
    // every frame: the registry keeps both beside its map.
    engine::SceneObject* HumanPlayer() const { return humanPlayer.Get(); }
    engine::SceneObject* ComputerPlayer() const { return computerPlayer.Get(); }
    void ChangeGold(int32_t goldNum);
    void AddGold(int32_t goldNum);
    void ChangeLevel(int32_t num, bool isRebuild);
    void ChangeCurSkin(const std::string& skinName);
    // With isPop the new-skin window announces the skin: this state sends NewSkinPopup, which
    // the reward panel hears, as it knows no screen.
    void SkinsAdd(const std::string& skinName, bool isPop);
    // SkinsAdd in two halves, for the shop's roll, which shows a skin already awarded: the skin
    // is owned (and saved) at once, false when it was owned already; AnnounceSkin then shows the
    // new-skin window (with isPop) and sends SkinChange.
    bool OwnSkin(const std::string& skinName);
    void AnnounceSkin(const std::string& skinName, bool isPop);
    bool IsGoldLevel() const;
    std::string GetRandomName();
    std::shared_ptr<const engine::Template> GetRandomSkin();
    // Developer skin cycle (key A, worn by the human runner): the next skin of the catalogue,
    // without changing what is owned or saved; none when the catalogue is empty.
    std::optional<std::string> NextDevCycleSkin();

    // Race values, reset at every match start.
    int32_t BoxGoldNum = 0;
    int32_t RushGold = 0;

  protected:
    void Awake() override;
    void OnApplicationPause(bool paused) override;
    void OnApplicationFocus(bool focused) override;
    void OnApplicationQuit() override;

  private:
    void LoadConfigs();
    void KeepBeside(const std::string& id, engine::SceneObject* player);
    // A change of the progress: saved now, or at the end of the scope that holds saves.
    void ProgressChanged();

    bool isMatching = false;
    std::map<std::string, engine::Ref<engine::SceneObject>> players;
    engine::Ref<engine::SceneObject> humanPlayer;     // players["Player1"]
    engine::Ref<engine::SceneObject> computerPlayer;  // players["Player2"]
    std::vector<std::string> nameAConfig;
    std::vector<std::string> nameBConfig;
    std::vector<std::string> nameAEnglish, nameBEnglish;
    std::optional<PlayerData> playerData;
    SaveFile saveFile{kSaveFileName};
    game::SkinConfig skinConfig;
    game::SceneConfig sceneConfig;
    int32_t tempGoldNum = 0;
    engine::Ref<engine::SceneObject> winPlayer;
    engine::Ref<engine::SceneObject> firstPlayer;
    engine::Ref<engine::SceneObject> crown;  // on the leader's head
    int32_t index = 0;
    int holdSaves_ = 0;
    bool savePending_ = false;
};

}  // namespace game
