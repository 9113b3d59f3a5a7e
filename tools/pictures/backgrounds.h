#pragma once
// The race backgrounds: portrait pictures whose lower part is scenery at the horizon and whose
// upper part is sky, in the game's bright, flat look.
#include <string>
#include <vector>

#include "tools/pictures/canvas.h"

namespace pictures {

struct Background {
    std::string name;
    Canvas (*paint)(int width, int height);
};

const std::vector<Background>& Backgrounds();

}  // namespace pictures
