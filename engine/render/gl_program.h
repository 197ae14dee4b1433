// A linked GLSL ES 1.00 program with the engine's fixed attribute locations:
//   a_position  location 0 (vec4; x, y, z of the vertex, w = 1)
//   a_color     location 1 (vec4; 0..1, from unsigned bytes)
//   a_texCoord  location 2 (vec2)
// Extra attributes (3D meshes: normals, joints, weights) are bound to 3, 4, ... in the order
// given. The renderer sets these uniforms when the program declares them:
//   u_MVPMatrix (mat4)  projection * view * model
//   u_MVMatrix  (mat4)  view * model (meshes)
//   u_PMatrix   (mat4)  projection (meshes)
//   u_texture   (sampler2D) the command's texture on unit 0
// A fragment shader without a "precision" statement gets "precision mediump float;" put in
// front, so the same files build on desktop GL ES and on devices.
//
// Compiling needs a current GL context; a program made before one exists compiles on first
// use. Compile and link errors give one diagnostic line (the shader log joined) and a failed
// create.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/ref.h"

namespace engine {

class GLProgram : public Ref {
 public:
  static constexpr unsigned VERTEX_ATTRIB_POSITION = 0;
  static constexpr unsigned VERTEX_ATTRIB_COLOR = 1;
  static constexpr unsigned VERTEX_ATTRIB_TEX_COORD = 2;
  static constexpr unsigned VERTEX_ATTRIB_FIRST_EXTRA = 3;

  // Keys of the built-in programs in the ShaderCache.
  static constexpr const char* SHADER_POSITION_TEXTURE_COLOR = "ShaderPositionTextureColor";
  // Texture alpha only, tinted by the vertex colour (glyphs in A8 textures).
  static constexpr const char* SHADER_POSITION_TEXTURE_A8_COLOR = "ShaderPositionTextureA8Color";
  static constexpr const char* SHADER_POSITION_COLOR = "ShaderPositionColor";

  // Sources read through FileUtils' search paths.
  static GLProgram* createWithFilenames(const std::string& vertexFile,
                                        const std::string& fragmentFile,
                                        const std::vector<std::string>& extraAttributes = {});
  static GLProgram* createWithByteArrays(const std::string& vertexSource,
                                         const std::string& fragmentSource,
                                         const std::vector<std::string>& extraAttributes = {},
                                         const std::string& name = "(inline)");
  ~GLProgram() override;

  // Compiles and links now if it has not yet; false after a diagnostic when it cannot.
  bool link();
  bool isLinked() const { return program != 0; }
  // Makes it the current program (linking first if needed).
  bool use();
  // -1 when the program has no such active uniform / attribute.
  int getUniformLocation(const std::string& uniformName);
  int getAttribLocation(const std::string& attributeName);
  unsigned getProgram() const { return program; }
  const std::string& getName() const { return name; }

 private:
  GLProgram() = default;
  unsigned compile(unsigned type, const std::string& source);

  std::string vertexSource;
  std::string fragmentSource;
  std::vector<std::string> extraAttributes;
  std::string name;
  unsigned program = 0;
  unsigned contextGeneration = 0;
  // Asking the GL for a location costs a string lookup in the driver; every batch needs two.
  std::unordered_map<std::string, int> uniformLocations;
  bool failed = false;
};

}  // namespace engine
