#pragma once
// The game's sound clips, each a recipe that synthesises it, named as the game loads it.
#include <functional>
#include <string>
#include <vector>

#include "tools/sounds/synth.h"

namespace sounds {

struct Recipe {
    std::string name;
    std::function<Buffer()> make;
};

std::vector<Recipe> Recipes();

}  // namespace sounds
