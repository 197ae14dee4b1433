// Pieces the settings panel, the info scene and the sign-up share.
#pragma once

#include "engine/nodes/sprite.h"

namespace settings_widgets {

// A sprite of the frame, or an empty one when the frame is not loaded (the layout still works).
engine::Sprite* frameOrEmpty(const char* frame);

}  // namespace settings_widgets
