#pragma once
// A component with a title and an icon: its children named "title" (a text field or label)
// and "icon" (a loader), when the layout has them.
#include <string>

#include "engine/ui/g_component.h"

namespace engine::ui {

class GLabel : public GComponent {
  public:
    const std::string& Title() const { return title_; }
    void SetTitle(std::string title);
    std::string Text() const override { return title_; }
    void SetText(std::string text) override { SetTitle(std::move(text)); }
    std::string Icon() const override { return icon_; }
    void SetIcon(std::string icon) override;
    std::optional<Color> GetColor() const override;
    void SetColor(Color c) override;

    GObject* TitleObject() const { return GetChild("title"); }
    GObject* IconObject() const { return GetChild("icon"); }

    void Setup(const nlohmann::json& node, BuildContext& context) override;

  protected:
    void ConstructExtension(const nlohmann::json& definition, BuildContext& context) override;

  private:
    std::string title_;
    std::string icon_;
};

}  // namespace engine::ui
