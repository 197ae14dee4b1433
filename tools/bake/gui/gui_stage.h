// The "gui" stage of the bake: the interface art of assets/gui/ (gui.list, svg/).
#pragma once

#include <memory>

#include "tools/bake/core/stage.h"

namespace bake {

std::unique_ptr<Stage> makeGuiStage();

}  // namespace bake
