// What the director draws with. The engine's GL renderer implements it; NullRenderer lets
// everything above drawing run and be tested without a GPU.
#pragma once

#include "engine/core/math.h"

namespace engine {

class Node;
class Scene;

class Renderer {
 public:
  virtual ~Renderer() = default;
  virtual void beginFrame() {}
  // Draws one frame of the scene; the base walks the tree so visit/draw hooks still run.
  virtual void render(Scene& scene);
  virtual void endFrame() {}
  // A filled rectangle in the node space given by transform (colour layers).
  virtual void drawSolidRect(const Mat4& /*transform*/, const Rect& /*rect*/,
                             const Color4B& /*color*/, float /*globalZ*/,
                             unsigned short /*cameraMask*/) {}
  // Draw calls and vertices of the last frame, for frame statistics.
  virtual unsigned getDrawCalls() const { return 0; }
  virtual unsigned getDrawnVertices() const { return 0; }
};

class NullRenderer : public Renderer {};

}  // namespace engine
