// The GL ES 2.0 renderer, the same on the desktop window and on the headless EGL context.
//
// A frame: render(scene) visits the scene, which hands commands (render_command.h) and cameras
// to the renderer; then, for the default camera and each extra camera in turn, the commands
// whose camera mask has the camera's flag are sorted by global z (stable: equal z keeps the
// visit order, which is the scene order) and executed. 2D geometry is batched: consecutive
// commands that share texture, program state and blend function become one draw call. Meshes
// use the depth buffer; 2D geometry neither tests nor writes depth.
//
// The renderer draws into the framebuffer object set with setFramebuffer (0, the window's own,
// by default) at the size set with setFramebufferSize; the host sets both.
// Needs a current GL context from the first frame on.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/renderer.h"
#include "engine/render/image.h"
#include "engine/render/render_command.h"

namespace engine {

class GLRendererBackend;

class GLRenderer : public Renderer {
 public:
  GLRenderer();
  ~GLRenderer() override;

  void setFramebuffer(unsigned fbo) { framebuffer = fbo; }
  unsigned getFramebuffer() const { return framebuffer; }
  void setFramebufferSize(int width, int height);
  int getFramebufferWidth() const { return fbWidth; }
  int getFramebufferHeight() const { return fbHeight; }
  // The colour the frame is cleared with (default opaque black).
  void setClearColor(const Color4F& c) { clearColor = c; }

  void beginFrame() override;
  void render(Scene& scene) override;
  void endFrame() override;

  void addTriangles(const TrianglesCommand& command) override;
  void addQuads(const QuadCommand& command) override;
  void addMesh(const MeshCommand& command) override;
  void addCustom(const CustomCommand& command) override;
  void addCamera(Camera* camera) override;
  void drawSolidRect(const Mat4& transform, const Rect& rect, const Color4B& color, float globalZ,
                     unsigned short cameraMask) override;

  // Draws a subtree (parent transform identity) into a framebuffer object of the given size
  // with an orthographic projection (0..width, 0..height), for render textures. Every camera
  // mask is drawn; clears to clearTo first.
  void renderNode(Node& node, unsigned fbo, int width, int height, const Color4F& clearTo);

  // The pixels of the current target (after render), RGBA rows top first, alpha forced to 255
  // (a screenshot shows what is on screen).
  Image* captureFramebuffer();
  // captureFramebuffer saved as a PNG file (RGB, no alpha), atomically.
  bool saveScreenshot(const std::string& fullPath);

  // Waits until the GL has finished drawing everything submitted (benchmarks time whole frames).
  void finish();

  unsigned getDrawCalls() const override { return drawCalls; }
  unsigned getDrawnVertices() const override { return drawnVertices; }
  // CPU milliseconds of the calling thread in the last frame's render call (visit, sort,
  // fingerprint and GL submission); the rasterizer's own threads are not in it.
  double getLastRenderCpuMilliseconds() const { return renderCpuMilliseconds; }

  // A frame whose every command, vertex, texture version, uniform and camera equals the last
  // frame's is not drawn again: the target keeps the picture it holds (on by default).
  void setSkipUnchangedFrames(bool skip) { skipUnchanged = skip; }
  // The next frame is drawn even if unchanged (a window's back buffer after a swap, before a
  // screenshot of it).
  void requestRedraw() { redrawRequested = true; }
  // Whether the last frame put new pixels into the target (false: it kept the previous ones).
  bool didDrawLastFrame() const { return frameState == FrameState::Drawn; }

 private:
  // The current target's pixels as captureFramebuffer gives them; false without a context.
  bool readFramebufferRows(std::vector<uint8_t>& rows);
  enum class FrameState { Empty, Drawn, Kept };
  void clearTarget();
  uint64_t frameFingerprint(const Size& win) const;

  std::unique_ptr<GLRendererBackend> backend;
  unsigned framebuffer = 0;
  int fbWidth = 960;
  int fbHeight = 640;
  Color4F clearColor{0, 0, 0, 1};
  unsigned drawCalls = 0;
  unsigned drawnVertices = 0;
  double renderCpuMilliseconds = 0;
  bool skipUnchanged = true;
  bool redrawRequested = false;
  bool hasLastFingerprint = false;
  uint64_t lastFingerprint = 0;
  FrameState frameState = FrameState::Empty;
};

}  // namespace engine
