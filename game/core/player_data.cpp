#include "game/core/player_data.h"

#include <limits>
#include <nlohmann/json.hpp>

#include "engine/core/json_text.h"

namespace game {

nlohmann::ordered_json PlayerData::ToJsonValue() const {
    nlohmann::ordered_json j;
    j["Name"] = name ? nlohmann::ordered_json(*name) : nlohmann::ordered_json(nullptr);
    j["Level"] = level;
    j["GoldNumber"] = goldNumber;
    j["SkinList"] = skinList;
    j["UseSkinName"] = useSkinName ? nlohmann::ordered_json(*useSkinName) : nlohmann::ordered_json(nullptr);
    if (language) j["Language"] = *language;
    if (!musicOn) j["Music"] = false;
    if (!soundOn) j["Sound"] = false;
    if (!vibrationOn) j["Vibration"] = false;
    return j;
}

std::string PlayerData::ToJson() const {
    // Indent -1 keeps the text on one line. The replace handler substitutes U+FFFD for invalid
    // UTF-8, where the default one would throw.
    return ToJsonValue().dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

namespace {

bool ReadInt32(const nlohmann::json& j, int32_t& out) {
    // A number written as 3.0 is held as a float and refused here, whole or not.
    if (!j.is_number_integer()) return false;
    // Positive numbers are held unsigned: read as signed, the ones past 2^63 wrap to negatives.
    if (j.is_number_unsigned()) {
        const auto v = j.get<uint64_t>();
        // 2147483648 is refused rather than narrowed to a negative number.
        if (v > uint64_t(std::numeric_limits<int32_t>::max())) return false;
        out = int32_t(v);
        return true;
    }
    const auto v = j.get<int64_t>();
    if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max()) return false;
    out = int32_t(v);
    return true;
}

bool ReadOptionalText(const nlohmann::json& j, std::optional<std::string>& out) {
    // An explicit null is a valid value for an optional text, whereas null for a number or the
    // list rejects the record.
    if (j.is_null()) {
        out.reset();
        return true;
    }
    if (!j.is_string()) return false;
    out = j.get<std::string>();
    return true;
}

}  // namespace

std::optional<PlayerData> PlayerData::FromJson(const std::string& text) {
    const nlohmann::json j = engine::ParseJsonText(text, "the progress record");
    if (j.is_discarded() || !j.is_object()) return std::nullopt;
    PlayerData data;
    if (auto it = j.find("Name"); it != j.end() && !ReadOptionalText(*it, data.name)) return std::nullopt;
    if (auto it = j.find("Level"); it != j.end() && !ReadInt32(*it, data.level)) return std::nullopt;
    if (auto it = j.find("GoldNumber"); it != j.end() && !ReadInt32(*it, data.goldNumber))
        return std::nullopt;
    if (auto it = j.find("SkinList"); it != j.end()) {
        if (!it->is_array()) return std::nullopt;
        for (const auto& s : *it) {
            if (!s.is_string()) return std::nullopt;
            data.skinList.push_back(s.get<std::string>());
        }
    }
    if (auto it = j.find("UseSkinName"); it != j.end() && !ReadOptionalText(*it, data.useSkinName))
        return std::nullopt;
    // The settings never cost the progress: a value that makes no sense keeps the default.
    if (auto it = j.find("Language"); it != j.end() && it->is_string())
        data.language = it->get<std::string>();
    auto readSwitch = [&](const char* member, bool& out) {
        if (auto it = j.find(member); it != j.end() && it->is_boolean()) out = it->get<bool>();
    };
    readSwitch("Music", data.musicOn);
    readSwitch("Sound", data.soundOn);
    readSwitch("Vibration", data.vibrationOn);
    return data;
}

}  // namespace game
