/*
 * Turns the "gears" list of a layout node into Gear records, and writes their values to the object
 * for the selected page of a controller. SetupGears takes the object's present position, size,
 * look, colour, text and icon as fallbacks, so it must run after those are set and after the owner
 * has its controllers. ApplyGears picks the page's value or the fallback, and settles visibility
 * last, over all display gears together. ShiftGearPositions moves the stored positions, so that a
 * later ApplyGears does not undo a move.
 */
#include "engine/ui/gear.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/ui/controller.h"
#include "engine/ui/g_component.h"
#include "engine/ui/g_object.h"
#include "engine/ui/json_read.h"
#include "engine/ui/ui_package.h"

namespace engine::ui {

namespace {

// This list of name and value pairs becomes a JSON object, the form ApplyGears needs to lay a
// page's partial look over it.
nlohmann::json LookOf(const GObject& o) {
    return {{"alpha", o.Alpha()},
            {"rotation", o.Rotation()},
            {"grayed", o.Grayed()},
            {"touchable", o.Touchable()}};
}

// A key of digits alone is a page index, so "2" gives 2 even if some page bears that name; other
// keys are looked up by page name. Without a controller a name gives -1.
int PageOfKey(const std::string& key, const Controller* controller) {
    if (!key.empty() && std::all_of(key.begin(), key.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::stoi(key);
    return controller ? controller->PageIndex(key) : -1;
}

}  // namespace

void GObject::SetupGears(const nlohmann::json& node, BuildContext& context) {
    const auto* list = json::Member(node, "gears");
    if (!list) return;
    if (!list->is_array()) {
        Log::Warning("UI layout: \"gears\" of " + name_ + " is not a list");
        return;
    }
    for (const auto& g : *list) {
        Gear gear;
        std::string type;
        json::ReadString(g, "type", type);
        json::ReadString(g, "controller", gear.controller);
        const Controller* controller =
            context.owner ? context.owner->GetController(gear.controller) : nullptr;
        // A gear is kept only if the owner already has its controller; having no owner counts as
        // unknown too. The rest of the list still loads.
        if (!controller) {
            Log::Warning("UI layout: " + name_ + " has a gear of the unknown controller \"" +
                         gear.controller + "\"");
            continue;
        }
        static const std::pair<const char*, GearType> types[] = {
            {"display", GearType::Display}, {"xy", GearType::XY},       {"size", GearType::Size},
            {"look", GearType::Look},       {"color", GearType::Color}, {"text", GearType::Text},
            {"icon", GearType::Icon}};
        bool known = false;
        for (const auto& [n, t] : types)
            if (type == n) {
                gear.type = t;
                known = true;
            }
        if (!known) {
            Log::Warning("UI layout: " + name_ + " has a gear of the unknown type \"" + type + "\"");
            continue;
        }
        if (gear.type == GearType::Display) {
            if (const auto* pages = json::Member(g, "pages"); pages && pages->is_array()) {
                for (const auto& p : *pages) {
                    if (p.is_number_integer())
                        gear.pages.push_back(p.get<int>());
                    else if (p.is_string())
                        gear.pages.push_back(PageOfKey(p.get<std::string>(), controller));
                }
            }
        } else {
            if (const auto* values = json::Member(g, "values"); values && values->is_object()) {
                for (const auto& [key, value] : values->items()) {
                    const int page = PageOfKey(key, controller);
                    if (page < 0) {
                        Log::Warning("UI layout: " + name_ + " names the unknown page \"" + key + "\"");
                        continue;
                    }
                    // Two keys can mean the same page, such as "1" and the name of page 1; the one
                    // met later replaces the earlier.
                    gear.values[page] = value;
                }
            }
            // The fallback takes the same JSON form as a page value, for instance [x, y] for a
            // position, so ApplyGears can read both in the same way.
            switch (gear.type) {
                case GearType::XY:
                    gear.defaultValue = {position_.x, position_.y};
                    break;
                case GearType::Size:
                    gear.defaultValue = {size_.x, size_.y};
                    break;
                case GearType::Look:
                    gear.defaultValue = LookOf(*this);
                    break;
                case GearType::Color:
                    gear.defaultValue = GetColor() ? ColorToString(*GetColor()) : "#FFFFFF";
                    break;
                case GearType::Text:
                    gear.defaultValue = Text();
                    break;
                case GearType::Icon:
                    gear.defaultValue = Icon();
                    break;
                case GearType::Display:
                    break;
            }
        }
        gears_.push_back(std::move(gear));
    }
}

// Touches just the gears that follow this controller. A value of the wrong type leaves its
// property as it was.
void GObject::ApplyGears(const Controller& controller) {
    bool displayChanged = false;
    for (const Gear& gear : gears_) {
        if (gear.controller != controller.Name()) continue;
        if (gear.type == GearType::Display) {
            // Display gears wait for the second loop, since one of them alone cannot decide that
            // the object is shown.
            displayChanged = true;
            continue;
        }
        auto it = gear.values.find(controller.SelectedIndex());
        const nlohmann::json& value = it != gear.values.end() ? it->second : gear.defaultValue;
        Vec2 v;
        Color c;
        switch (gear.type) {
            case GearType::XY:
                if (json::ToVec2(value, v)) SetXY(v);
                break;
            case GearType::Size:
                if (json::ToVec2(value, v)) SetSize(v);
                break;
            case GearType::Look: {
                // Starting from the fallback lets a page name just what differs: with a fallback
                // of alpha 1 and rotation 0, {"alpha": 0.5} gives alpha 0.5 and rotation 0,
                // whatever the previous page had set.
                nlohmann::json look = gear.defaultValue;
                if (value.is_object()) look.update(value);
                json::ReadFloat(look, "alpha", alpha_);
                json::ReadFloat(look, "rotation", rotation_);
                json::ReadBool(look, "grayed", grayed_);
                json::ReadBool(look, "touchable", touchable_);
                break;
            }
            case GearType::Color:
                if (json::ToColor(value, c)) SetColor(c);
                break;
            case GearType::Text:
                if (value.is_string()) SetText(value.get<std::string>());
                break;
            case GearType::Icon:
                if (value.is_string()) SetIcon(value.get<std::string>());
                break;
            case GearType::Display:
                break;
        }
    }
    if (!displayChanged) return;
    // Every display gear must agree, whichever controller it follows.
    bool shown = true;
    // A gear with pages {0, 1} agrees at index 1, but a second one with pages {2} at index 0 hides
    // the object. An empty page list hides it on every page, while a gear whose controller the
    // parent lacks has no say.
    for (const Gear& gear : gears_) {
        if (gear.type != GearType::Display) continue;
        const Controller* c = parent_ ? parent_->GetController(gear.controller) : nullptr;
        if (!c) continue;
        if (std::find(gear.pages.begin(), gear.pages.end(), c->SelectedIndex()) == gear.pages.end())
            shown = false;
    }
    gearVisible_ = shown;
}

// Moves the fallback and the page values alike, so a delta of (5, 0) turns [10, 20] into [15, 20].
// The object's current position is not changed here.
void GObject::ShiftGearPositions(Vec2 delta) {
    for (Gear& gear : gears_) {
        if (gear.type != GearType::XY) continue;
        Vec2 v;
        if (json::ToVec2(gear.defaultValue, v)) gear.defaultValue = {v.x + delta.x, v.y + delta.y};
        for (auto& [page, value] : gear.values)
            if (json::ToVec2(value, v)) value = {v.x + delta.x, v.y + delta.y};
    }
}

}  // namespace engine::ui
