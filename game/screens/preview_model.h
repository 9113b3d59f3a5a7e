#pragma once
// Puts a skin's model, turning, into a screen's 3D holder: the shop's preview, the chest's and
// the new-skin window's. Positions are in the holder's space (design pixels, y up from the
// graph's top edge, z away from the viewer).
#include <string>

#include "engine/core/math.h"
#include "engine/core/scene_object.h"
#include "engine/ui/go_wrapper.h"

namespace game {

// The shop's placement, for the tests and the preview scene to share.
inline constexpr engine::Vec3 kShopPreviewPosition{340, -200, 1000};

// Instantiates the template `skinName`, hides its foot model, makes it turn, fits it to the
// holder and shows it there in place of (and destroying) what the holder showed. Returns the
// model, or nullptr (the holder unchanged, the failure logged) when there is no such template.
engine::SceneObject* PreviewModel(engine::ui::GoWrapper& holder, const std::string& skinName,
                                  const engine::Vec3& position, bool copyMaterials);

}  // namespace game
