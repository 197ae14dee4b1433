// The "confetti" stage of the bake: the final scene's confetti (assets/confetti/).
//
//   assets/confetti/cnft<N>.svg     → Shared/Confetti/Confetti/cnft<N>.png, at the SVG's own
//                                     (square: particles are drawn square) pixel size
//   assets/confetti/Confetti.plist  → Shared/Confetti/Confetti.plist, checked, copied as is
//   all pictures                    → contact/confetti.png, the reviewers' sheet
#pragma once

#include <memory>

#include "tools/bake/core/stage.h"

namespace bake {

std::unique_ptr<Stage> makeConfettiStage();

}  // namespace bake
