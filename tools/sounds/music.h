#pragma once
// The game's two music loops: a gentle one for the home screen and a brisk one for races. Each
// buffer is exactly one loop long, its echo tail folded back onto its start, so that it repeats
// without a seam.
#include "tools/sounds/synth.h"

namespace sounds {

Buffer HomeMusic();
Buffer RaceMusic();

}  // namespace sounds
