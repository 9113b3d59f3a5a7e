/*
 * Turns a number into the look of two named children: the bar's width and the title's text.
 * Setters, tween updates, layout reading and size changes store their input and then end in the
 * same refresh, so both children follow from the current fields. The refresh overwrites the bar's
 * width, so the full width is kept apart and captured before the first refresh.
 */
#include "engine/ui/g_progress_bar.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/ui/g_tween.h"
#include "engine/ui/json_read.h"

namespace engine::ui {

void GProgressBar::SetMin(double v) {
    min_ = v;
    Show(value_);
}

void GProgressBar::SetMax(double v) {
    max_ = v;
    Show(value_);
}

void GProgressBar::SetValue(double v) {
    valueTween_.Kill();
    value_ = v;
    Show(value_);
}

// Each update writes value_ back, so a tween started midway continues from the value reached so
// far. The callback holds a plain this; naming the bar as owner ties the tween to its lifetime.
Tween<float> GProgressBar::TweenValue(double value, double duration) {
    valueTween_.Kill();
    auto t = TweenTo(float(value_), float(value), duration)
                 .SetOwner(Ref<Trackable>(this))
                 .OnUpdate([this](const float& v) {
                     value_ = v;
                     Show(v);
                 });
    valueTween_ = t;
    return t;
}

void GProgressBar::Show(double value) {
    const double span = max_ - min_;
    // With min 0, max 200 and value 50 the ratio is 0.25, so a full width of 400 becomes 100. An
    // empty or reversed range gives 0 instead of dividing by it.
    const double ratio = span > 0 ? std::clamp((value - min_) / span, 0.0, 1.0) : 0.0;
    if (GObject* bar = GetChild("bar")) bar->SetSize(float(barFullWidth_ * ratio), bar->Height());
    if (GObject* title = GetChild("title")) {
        const auto whole = [](double v) { return std::to_string(std::lround(v)); };
        switch (titleType) {
            case ProgressTitleType::Percent:
                // Uses the clamped ratio, while the other formats print the raw value: 150 of 100
                // reads "100%" here but "150/100" below.
                title->SetText(whole(ratio * 100) + "%");
                break;
            case ProgressTitleType::ValueAndMax:
                title->SetText(whole(value) + "/" + whole(max_));
                break;
            case ProgressTitleType::Value:
                title->SetText(whole(value));
                break;
            case ProgressTitleType::Max:
                title->SetText(whole(max_));
                break;
        }
    }
}

void GProgressBar::ReadValues(const nlohmann::json& node) {
    json::ReadDouble(node, "min", min_);
    json::ReadDouble(node, "max", max_);
    json::ReadDouble(node, "value", value_);
    std::string type;
    if (json::ReadString(node, "titleType", type)) {
        if (type == "percent")
            titleType = ProgressTitleType::Percent;
        else if (type == "valueAndMax")
            titleType = ProgressTitleType::ValueAndMax;
        else if (type == "value")
            titleType = ProgressTitleType::Value;
        else if (type == "max")
            titleType = ProgressTitleType::Max;
        else
            Log::Warning("UI layout: " + Name() + " has the unknown titleType \"" + type + "\"");
    }
}

void GProgressBar::ConstructExtension(const nlohmann::json& definition, BuildContext&) {
    if (GObject* bar = GetChild("bar")) barFullWidth_ = bar->Width();
    if (const auto* p = json::Member(definition, "progressBar")) ReadValues(*p);
    Show(value_);
}

void GProgressBar::Setup(const nlohmann::json& node, BuildContext& context) {
    GComponent::Setup(node, context);
    if (const auto* p = json::Member(node, "progressBar")) ReadValues(*p);
    // Keys directly on the node are read last, so they win over the nested ones.
    ReadValues(node);
    Show(value_);
}

void GProgressBar::OnSizeChanged(Vec2 previous) {
    GComponent::OnSizeChanged(previous);
    // A stretching bar's full width changes by as much as the element's: 300 becomes 400 when the
    // element grows from 320 to 420.
    if (GObject* bar = GetChild("bar"); bar && bar->HRelation() == HorizontalRelation::Stretch)
        barFullWidth_ = std::max(0.f, barFullWidth_ + Width() - previous.x);
    Show(value_);
}

}  // namespace engine::ui
