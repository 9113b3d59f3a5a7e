/*
 * Maps layer indices 0 to 31 to names and back through a fixed table, where an empty entry marks
 * an unnamed layer.
 */
#include "engine/core/layers.h"

namespace engine {

Layers::Layers() {
    names_[0] = "Default";
    names_[1] = "TransparentFX";
    names_[2] = "Ignore Raycast";
    names_[4] = "Water";
    names_[5] = "UI";
}

int Layers::IndexOf(std::string_view name) const {
    // The lowest index wins if two layers share a name.
    for (int i = 0; i < kCount; ++i)
        if (!names_[i].empty() && names_[i] == name) return i;
    return -1;
}

const std::string& Layers::NameOf(int index) const {
    static const std::string empty;
    return index >= 0 && index < kCount ? names_[index] : empty;
}

bool Layers::Define(int index, std::string name) {
    if (index < 0 || index >= kCount) return false;
    names_[index] = std::move(name);
    return true;
}

}  // namespace engine
