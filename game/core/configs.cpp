#include "game/core/configs.h"

#include <nlohmann/json.hpp>

#include "engine/core/json_text.h"

namespace game {

bool SkinConfig::Read(const std::string& text) {
    const nlohmann::json j = engine::ParseJsonText(text, "SkinConfig");
    if (j.is_discarded() || !j.is_object() || !j.contains("SkinList") || !j["SkinList"].is_array())
        return false;
    std::vector<SkinInfo> list;
    for (const auto& e : j["SkinList"]) {
        if (!e.is_object() || !e.contains("Id") || !e["Id"].is_string()) return false;
        SkinInfo info;
        info.Id = e["Id"].get<std::string>();
        if (e.contains("Price") && e["Price"].is_number_integer()) info.Price = e["Price"].get<int32_t>();
        list.push_back(std::move(info));
    }
    SkinList = std::move(list);
    return true;
}

bool SceneConfig::Read(const std::string& text) {
    const nlohmann::json j = engine::ParseJsonText(text, "SceneConfig");
    if (j.is_discarded() || !j.is_object() || !j.contains("configDic") || !j["configDic"].is_object())
        return false;
    std::map<std::string, std::vector<std::string>> dic;
    for (const auto& [key, list] : j["configDic"].items()) {
        if (!list.is_array()) return false;
        for (const auto& name : list) {
            if (!name.is_string()) return false;
            dic[key].push_back(name.get<std::string>());
        }
    }
    configDic = std::move(dic);
    return true;
}

std::optional<NameList> ReadNameList(const std::string& text, const std::string& member) {
    const nlohmann::json j = engine::ParseJsonText(text, "a name list");
    if (j.is_discarded() || !j.is_object() || !j.contains("Names") || !j["Names"].is_array())
        return std::nullopt;
    NameList list;
    for (const auto& e : j["Names"]) {
        if (e.is_object() && e.contains(member) && e[member].is_string()) {
            list.names.push_back(e[member].get<std::string>());
            list.english.push_back(e.contains("en") && e["en"].is_string() ? e["en"].get<std::string>()
                                                                           : list.names.back());
        } else
            ++list.skipped;
    }
    return list;
}

}  // namespace game
