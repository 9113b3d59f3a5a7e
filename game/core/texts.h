#pragma once
// The languages the game speaks and every text a player reads in them. A text is keyed by its
// Chinese wording, the design's own: layouts carry it, code names it, and the table gives its
// English. The world's `Texts` service holds the language in use; anything that shows text asks
// it, and whoever changes it notes a new version so that shown texts can be redrawn.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/world_service.h"

namespace engine {
class World;
}

namespace game {

enum class Language { Chinese, English };

// "zh" -> Chinese, "en" -> English (case and a region such as "zh_CN" or "en-GB" ignored).
std::optional<Language> LanguageFromCode(std::string_view code);
const char* LanguageCode(Language language);
// The first of the system's preferred languages that the game speaks. A system that names no
// language keeps the design's Chinese; one that names only others gets English.
Language LanguageFor(const std::vector<std::string>& preferred);

class Texts final : public engine::WorldService {
  public:
    // Starts in the language forced from outside (--lang), else the system's.
    explicit Texts(engine::World& world);

    Language Current() const { return language_; }
    void Set(Language language);
    // Changes with every change of language.
    uint64_t Version() const { return version_; }

    // `chinese` in the language in use; a text the table does not know stays as it is (numbers,
    // names, "LEG RACE").
    const std::string& Get(const std::string& chinese) const;
    const std::string& In(Language language, const std::string& chinese) const;
    bool Knows(const std::string& chinese) const;
    // "关卡{0}" with {0} replaced by `value`, in the language in use.
    std::string Format(const std::string& chinese, const std::string& value) const;

  private:
    Language language_ = Language::Chinese;
    uint64_t version_ = 0;
};

// The current world's texts.
Texts& CurrentTexts();
// The language forced from outside (--lang), if any.
std::optional<Language> ForcedLanguage(engine::World& world);

// Shorthand for CurrentTexts().Get(chinese).
const std::string& Tr(const std::string& chinese);

}  // namespace game
