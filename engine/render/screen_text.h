#pragma once
// A line (or lines) of text drawn over the scene at a fixed place on the screen: captions
// of test scenes, diagnostics. The UI toolkit draws its own labels through the 2D batch.
#include <string>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/render/color.h"

namespace engine {

class Batch2D;

class ScreenText : public Component {
  public:
    std::string text;
    std::string font = "default";
    float fontSize = 48;  // pixels of a 1920-pixel-tall screen; scaled with the target's height
    Color color{1, 1, 1, 1};
    float outline = 3;  // pixels, scaled like fontSize
    Color outlineColor = Color::FromHex(0x2A2433);
    Vec2 anchor{0.5f, 0.1f};  // fraction of the screen from its top left; the text's top centre

    void Draw(Batch2D& batch) const;

  protected:
    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace engine
