// Pieces the settings panel, the info scene and the sign-up share.
#pragma once

#include "engine/nodes/sprite.h"

namespace settings_widgets {

// A sprite of the frame, or an empty one when the frame is not loaded (the layout still works).
engine::Sprite* frameOrEmpty(const char* frame);

// The home button that closes the screen, in the top-right corner at the layout scale; on a
// screen at most half as high as it is wide it stands 30 layout units further in.
engine::Sprite* cornerCloseButton();

}  // namespace settings_widgets
