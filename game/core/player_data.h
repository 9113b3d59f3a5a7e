#pragma once
// The saved progress record and its JSON form: one compact object whose members keep this
// exact order and case, as the save file has always had them.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace game {

class PlayerData {
  public:
    PlayerData() = default;

    const std::optional<std::string>& Name() const { return name; }
    void SetName(std::optional<std::string> v) { name = std::move(v); }
    int32_t Level() const { return level; }
    void SetLevel(int32_t v) { level = v; }
    int32_t GoldNumber() const { return goldNumber; }
    void SetGoldNumber(int32_t v) { goldNumber = v; }
    const std::vector<std::string>& SkinList() const { return skinList; }
    std::vector<std::string>& SkinList() { return skinList; }
    const std::optional<std::string>& UseSkinName() const { return useSkinName; }
    void SetUseSkinName(std::optional<std::string> v) { useSkinName = std::move(v); }

    // The player's settings, kept with the progress as members after the record's own:
    // "Language" ("zh" or "en") once the player chose one in settings (none: the system's),
    // "Music", "Sound" and "Vibration" (on unless switched off). A member is written only when
    // it differs from its default, so a record without settings reads as it always did, and an
    // older file loads with every setting at its default.
    const std::optional<std::string>& Language() const { return language; }
    void SetLanguage(std::optional<std::string> v) { language = std::move(v); }
    bool MusicOn() const { return musicOn; }
    void SetMusicOn(bool v) { musicOn = v; }
    bool SoundOn() const { return soundOn; }
    void SetSoundOn(bool v) { soundOn = v; }
    bool VibrationOn() const { return vibrationOn; }
    void SetVibrationOn(bool v) { vibrationOn = v; }

    // {"Name":null,"Level":1,"GoldNumber":1000,"SkinList":["PIG"],"UseSkinName":"PIG"}
    std::string ToJson() const;
    nlohmann::ordered_json ToJsonValue() const;
    // Members missing from the text keep the constructor's values; a member of the wrong
    // type, or text that is not a JSON object, is not a record at all (nullopt).
    static std::optional<PlayerData> FromJson(const std::string& text);

  private:
    std::optional<std::string> name;
    int32_t level = 1;
    int32_t goldNumber = 0;
    std::vector<std::string> skinList;
    std::optional<std::string> useSkinName;
    std::optional<std::string> language;
    bool musicOn = true;
    bool soundOn = true;
    bool vibrationOn = true;
};

}  // namespace game
