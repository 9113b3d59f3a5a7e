#pragma once
// What a controller's page changes on one child: a gear. Each gear follows one controller of
// the component the child was laid out in; pages without a value of their own take the value
// the child had in the layout.
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace engine::ui {

enum class GearType { Display, XY, Size, Look, Color, Text, Icon };

struct Gear {
    GearType type = GearType::Display;
    std::string controller;
    std::vector<int> pages;                // Display: the pages on which the child is shown
    std::map<int, nlohmann::json> values;  // every other type: the value of each listed page
    nlohmann::json defaultValue;           // the child's own value, for pages that list none
};

}  // namespace engine::ui
