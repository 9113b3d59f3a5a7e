#pragma once
// Named layers (up to 32), as the physics matrix and cameras use them. The engine names the
// built-in ones; a game defines its own.
#include <array>
#include <string>
#include <string_view>

namespace engine {

class Layers {
  public:
    static constexpr int kCount = 32;
    Layers();
    // -1 when the name is unknown.
    int IndexOf(std::string_view name) const;
    const std::string& NameOf(int index) const;
    // Defines (or renames) a layer; returns false for an index out of range.
    bool Define(int index, std::string name);

  private:
    std::array<std::string, kCount> names_;
};

}  // namespace engine
