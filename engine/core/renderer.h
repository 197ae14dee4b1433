// What the director draws with. Nodes describe their drawing as commands (render_command.h);
// the GL renderer (engine/render/gl_renderer.h) orders, batches and executes them. NullRenderer
// ignores them, so everything above drawing runs and is tested without a GPU.
#pragma once

#include "engine/core/math.h"

namespace engine {

class Camera;
class Node;
class Scene;
struct CustomCommand;
struct MeshCommand;
struct QuadCommand;
struct TrianglesCommand;

class Renderer {
 public:
  virtual ~Renderer() = default;
  virtual void beginFrame() {}
  // Draws one frame of the scene; the base walks the tree so visit/draw hooks still run.
  virtual void render(Scene& scene);
  virtual void endFrame() {}

  // Commands of the current visit (see render_command.h).
  virtual void addTriangles(const TrianglesCommand& /*command*/) {}
  virtual void addQuads(const QuadCommand& /*command*/) {}
  virtual void addMesh(const MeshCommand& /*command*/) {}
  virtual void addCustom(const CustomCommand& /*command*/) {}
  // A camera met during the visit; it draws the nodes whose mask has its flag.
  virtual void addCamera(Camera* /*camera*/) {}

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
