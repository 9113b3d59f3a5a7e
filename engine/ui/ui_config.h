#pragma once
// Toolkit settings of a world: the default font (the game names its own) and the font families
// registered under other names.
#include <map>
#include <string>
#include <string_view>

namespace engine::ui {

class UIConfig {
  public:
    std::string defaultFont = "default";
    // Texts whose family is `family` are drawn with `font`. Registering again replaces.
    void RegisterFont(std::string font, std::string family);
    // The font a family is drawn with: its registration; the family itself when it names the
    // default font or a registered font; the default font otherwise. Valid until the next
    // registration or change of the default.
    const std::string& ResolveFont(std::string_view family) const;

  private:
    std::map<std::string, std::string, std::less<>> families_;
};

}  // namespace engine::ui
