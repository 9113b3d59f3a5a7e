/*
 * Binds each element class to a type name and exposes its tunable members under string keys. The
 * strings are separate from the C++ identifiers, so renaming a member leaves its key unchanged,
 * while changing a string breaks any data that still uses the old one.
 */
#include "game/elements/elements_registration.h"

#include "engine/core/component_registry.h"
#include "game/elements/acc.h"
#include "game/elements/check_point.h"
#include "game/elements/drop_block.h"
#include "game/elements/drop_player.h"
#include "game/elements/drop_reset.h"
#include "game/elements/end_point.h"
#include "game/elements/fire.h"
#include "game/elements/gold.h"
#include "game/elements/model_rotate.h"
#include "game/elements/reverse_port.h"
#include "game/elements/rotate.h"
#include "game/elements/rush_board.h"
#include "game/elements/rush_board_cup.h"
#include "game/elements/transform_port.h"
#include "game/elements/water.h"

namespace game {

void RegisterElementComponents(engine::ComponentRegistry& registry) {
    registry.Register<Acc>("Acc").Field("Multiple", &Acc::Multiple).Field("Time", &Acc::Time);
    registry.Register<Gold>("Gold").Field("speed", &Gold::speed);
    registry.Register<Fire>("Fire");
    registry.Register<CheckPoint>("CheckPoint");
    registry.Register<EndPoint>("EndPoint");
    // The label panel is not a field here: RushBoard finds it on its own object in Start.
    registry.Register<RushBoard>("RushBoard").Field("Gold", &RushBoard::Gold);
    registry.Register<RushBoardCup>("RushBoardCup");
    registry.Register<DropBlock>("DropBlock").Field("Time", &DropBlock::Time);
    registry.Register<DropPlayer>("DropPlayer");
    // A value set through this field lasts only until DropReset's Start, which clears the list and
    // refills it from the children's local positions.
    registry.Register<DropReset>("DropReset").Field("dropBlockPos", &DropReset::dropBlockPos);
    // Likewise, Rotate's Start overwrites angle with the transform's own Euler angles, so only
    // RotSpeed keeps a configured value.
    registry.Register<Rotate>("Rotate").Field("RotSpeed", &Rotate::RotSpeed).Field("angle", &Rotate::angle);
    registry.Register<ModelRotate>("ModelRotate").Field("RotSpeed", &ModelRotate::RotSpeed);
    registry.Register<Water>("Water")
        .Field("density", &Water::density)
        .Field("g", &Water::g)
        .Field("waterDrag", &Water::waterDrag);
    registry.Register<ReversePort>("ReversePort")
        .Field("Force", &ReversePort::Force)
        .Field("isReverse", &ReversePort::isReverse);
    registry.Register<TransformPort>("TransformPort")
        .Field("LeftPos", &TransformPort::LeftPos)
        .Field("RightPos", &TransformPort::RightPos)
        .Field("Offset", &TransformPort::Offset)
        .Field("Speed", &TransformPort::Speed);
}

}  // namespace game
