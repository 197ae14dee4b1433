/*
 * Starts the scene walk with an identity transform and parentDirty false.
 */
#include "engine/core/renderer.h"

#include "engine/core/scene.h"

namespace engine {

void Renderer::render(Scene& scene) {
  scene.visit(*this, Mat4(1.0f), false);
}

}  // namespace engine
