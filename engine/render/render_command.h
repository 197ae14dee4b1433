// What drawing nodes hand to the renderer during a visit. The renderer keeps every command of
// the frame, orders them by global z (stable, so equal z keeps scene order), filters them by the
// camera being drawn and executes them.
//
// - TrianglesCommand / QuadCommand: 2D geometry in the node's space. The renderer transforms the
//   vertices on the CPU when the command is added and copies them, so the caller's arrays need
//   not outlive the call. Consecutive commands with the same texture, program state and blend
//   function are drawn with one draw call.
// - MeshCommand: an indexed 3D mesh with its own vertex layout, drawn with depth test and
//   write by default (the depth buffer is cleared before each camera's pass). Its arrays are
//   read when the frame is executed, later in the same Renderer::render call: the node that
//   adds it keeps them alive (nodes live through the whole frame).
// - CustomCommand: a callback run in order with the camera's view-projection, for drawing that
//   fits none of the above (engine/render code only: it may use GL directly).
//
// Blend factors use the GL enum values so that description files can carry them as numbers.
// Colours of textured geometry follow the texture: premultiplied textures want premultiplied
// vertex colours (rgb scaled by alpha).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/core/math.h"

namespace engine {

class GLProgramState;
class Texture2D;

struct BlendFunc {
  // GL_ZERO, GL_ONE, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_DST_ALPHA, GL_ONE_MINUS_DST_ALPHA,
  // GL_SRC_COLOR, GL_ONE_MINUS_SRC_COLOR, GL_DST_COLOR, GL_ONE_MINUS_DST_COLOR.
  static constexpr unsigned ZERO = 0, ONE = 1;
  static constexpr unsigned SRC_COLOR = 0x0300, ONE_MINUS_SRC_COLOR = 0x0301;
  static constexpr unsigned SRC_ALPHA = 0x0302, ONE_MINUS_SRC_ALPHA = 0x0303;
  static constexpr unsigned DST_ALPHA = 0x0304, ONE_MINUS_DST_ALPHA = 0x0305;
  static constexpr unsigned DST_COLOR = 0x0306, ONE_MINUS_DST_COLOR = 0x0307;

  unsigned src = ONE;
  unsigned dst = ONE_MINUS_SRC_ALPHA;
  bool operator==(const BlendFunc&) const = default;

  static const BlendFunc DISABLE;                  // ONE, ZERO: opaque copy
  static const BlendFunc ALPHA_PREMULTIPLIED;      // ONE, ONE_MINUS_SRC_ALPHA
  static const BlendFunc ALPHA_NON_PREMULTIPLIED;  // SRC_ALPHA, ONE_MINUS_SRC_ALPHA
  static const BlendFunc ADDITIVE;                 // SRC_ALPHA, ONE
};

inline const BlendFunc BlendFunc::DISABLE{ONE, ZERO};
inline const BlendFunc BlendFunc::ALPHA_PREMULTIPLIED{ONE, ONE_MINUS_SRC_ALPHA};
inline const BlendFunc BlendFunc::ALPHA_NON_PREMULTIPLIED{SRC_ALPHA, ONE_MINUS_SRC_ALPHA};
inline const BlendFunc BlendFunc::ADDITIVE{SRC_ALPHA, ONE};

// One vertex of 2D geometry: position (node space), colour, texture coordinates.
struct V3F_C4B_T2F {
  Vec3 position{0, 0, 0};
  Color4B color;
  Vec2 texCoords{0, 0};
};

// Corners of a quad; drawn as the triangles (bl, br, tl) and (tl, br, tr).
struct V3F_C4B_T2F_Quad {
  V3F_C4B_T2F bl, br, tl, tr;
};

// Fields shared by every command: where in the frame order it goes and which cameras see it.
struct CommandOrder {
  float globalZ = 0;
  unsigned short cameraMask = 1;
};

struct TrianglesCommand : CommandOrder {
  Texture2D* texture = nullptr;            // null: plain colour (a white texel)
  GLProgramState* programState = nullptr;  // null: the position-texture-colour program
  BlendFunc blend = BlendFunc::ALPHA_PREMULTIPLIED;
  const V3F_C4B_T2F* vertices = nullptr;
  size_t vertexCount = 0;
  const uint16_t* indices = nullptr;  // into vertices; three per triangle
  size_t indexCount = 0;
  Mat4 transform{1.0f};  // node to world
};

struct QuadCommand : CommandOrder {
  Texture2D* texture = nullptr;
  GLProgramState* programState = nullptr;
  BlendFunc blend = BlendFunc::ALPHA_PREMULTIPLIED;
  const V3F_C4B_T2F_Quad* quads = nullptr;
  size_t quadCount = 0;
  Mat4 transform{1.0f};
};

// A float vertex attribute of a mesh: the program's attribute location (see GLProgram for the
// fixed ones), its number of components (1..4) and its offset in floats within a vertex.
struct MeshAttribute {
  unsigned location = 0;
  int components = 3;
  size_t offset = 0;
};

struct MeshCommand : CommandOrder {
  const float* vertices = nullptr;  // interleaved, strideFloats floats per vertex
  size_t vertexCount = 0;
  size_t strideFloats = 0;
  std::vector<MeshAttribute> attributes;
  const uint16_t* indices = nullptr;  // triangles
  size_t indexCount = 0;
  GLProgramState* programState = nullptr;  // required; gets u_MVPMatrix, u_MVMatrix, u_PMatrix
  Texture2D* texture = nullptr;            // bound to unit 0 (u_texture) when set
  BlendFunc blend = BlendFunc::DISABLE;
  bool depthTest = true;
  bool depthWrite = true;
  bool cullBackFaces = false;  // faces wound clockwise on screen (mirrors counted) are not drawn
  Mat4 transform{1.0f};        // model to world
};

struct CustomCommand : CommandOrder {
  // Runs after everything ordered before it has been drawn; gets the camera's view-projection.
  // GL state it changes (other than the bound program, textures, buffers, blend and depth
  // state, which the renderer sets again) must be restored by the callback.
  std::function<void(const Mat4& viewProjection)> callback;
};

}  // namespace engine
