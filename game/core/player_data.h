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
};

}  // namespace game
