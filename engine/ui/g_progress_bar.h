#pragma once
// A bar showing a value between min and max: its child "bar" is stretched to the value's
// share of the width it has in the layout, and its child "title" (if any) shows the value.
#include "engine/flow/tweens.h"
#include "engine/ui/g_component.h"

namespace engine::ui {

enum class ProgressTitleType { Percent, ValueAndMax, Value, Max };

class GProgressBar : public GComponent {
  public:
    double Min() const { return min_; }
    double Max() const { return max_; }
    double Value() const { return value_; }
    void SetMin(double v);
    void SetMax(double v);
    // Stops a running value tween. Values outside [min, max] are kept; the bar shows them
    // clamped.
    void SetValue(double v);
    // Tweens the value from where it is (quadratic ease-out, real time).
    Tween<float> TweenValue(double value, double duration);
    ProgressTitleType titleType = ProgressTitleType::Percent;

    void Setup(const nlohmann::json& node, BuildContext& context) override;

  protected:
    void ConstructExtension(const nlohmann::json& definition, BuildContext& context) override;
    void OnSizeChanged(Vec2 previous) override;

  private:
    void Show(double value);
    void ReadValues(const nlohmann::json& node);

    double min_ = 0, max_ = 100, value_ = 0;
    float barFullWidth_ = 0;
    TweenHandle valueTween_;
};

}  // namespace engine::ui
