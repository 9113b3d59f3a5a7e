#pragma once
// The catalogues read from JSON text resources at start.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace game {

struct SkinInfo {
    int32_t Price = 0;  // kept from the catalogue; unlocking prices follow the shop's own rule
    std::string Id;     // the skin's template name, also its id in the saved progress
};

struct SkinConfig {
    std::vector<SkinInfo> SkinList;
    // Reads {"SkinList":[{"Price":..,"Id":".."}]}; false (and the list unchanged) on a malformed text.
    bool Read(const std::string& text);
};

struct SceneConfig {
    std::map<std::string, std::vector<std::string>> configDic;
    bool Read(const std::string& text);
};

// The "nameA" (or "nameB") texts of the elements of "Names", in file order.
std::vector<std::string> ReadNameList(const std::string& text, const std::string& member);

}  // namespace game
