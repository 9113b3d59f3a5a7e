#pragma once
// The catalogues read from JSON text resources at start.
#include <cstdint>
#include <map>
#include <optional>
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

struct NameList {
    std::vector<std::string> names;
    // The same names in English, one for each: an element's "en" text, or its own when it has
    // none.
    std::vector<std::string> english;
    size_t skipped = 0;  // elements without the text
};

// The "nameA" (or "nameB") texts of the elements of "Names", in file order; nullopt when the
// text is not {"Names":[...]}.
std::optional<NameList> ReadNameList(const std::string& text, const std::string& member);

}  // namespace game
