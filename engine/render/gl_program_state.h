// Per-node uniform values for a shared program: a node that needs its own "percent" or colours
// holds its own GLProgramState, and the renderer applies it just before the node's geometry is
// drawn. Geometry with the same GLProgramState object batches together; different objects never
// do (their uniforms may differ).
//
// Values are remembered by uniform name and may be set before the program is linked. Texture
// uniforms take units 1, 2, ... in the order they are first set (unit 0 is the command's own
// texture).
#pragma once

#include <map>
#include <string>
#include <variant>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "engine/core/ref_ptr.h"
#include "engine/render/frame_hasher.h"
#include "engine/render/gl_program.h"
#include "engine/render/texture2d.h"

namespace engine {

class GLProgramState : public Ref {
 public:
  static GLProgramState* create(GLProgram* program);
  // A new state for the program registered under key in the ShaderCache; null when absent.
  static GLProgramState* getOrCreateWithGLProgramName(const std::string& key);

  GLProgram* getGLProgram() const { return program.get(); }

  void setUniformFloat(const std::string& name, float value);
  void setUniformInt(const std::string& name, int value);
  void setUniformVec2(const std::string& name, const Vec2& value);
  void setUniformVec3(const std::string& name, const Vec3& value);
  void setUniformVec4(const std::string& name, const Vec4& value);
  void setUniformMat4(const std::string& name, const Mat4& value);
  void setUniformVec4Array(const std::string& name, const std::vector<Vec4>& values);
  void setUniformMat4Array(const std::string& name, const std::vector<Mat4>& values);
  void setUniformTexture(const std::string& name, Texture2D* texture);

  // The stored value, for callers and tests; null when the name was never set.
  const float* getUniformFloat(const std::string& name) const;
  const Vec4* getUniformVec4(const std::string& name) const;

  // Renderer side: makes the program current and sends every stored value.
  bool apply();
  // Renderer side: the program and every stored value, for the frame's fingerprint.
  void addToHash(FrameHasher& hasher) const;

 private:
  GLProgramState() = default;
  struct TextureUniform {
    RefPtr<Texture2D> texture;
    int unit = 1;
  };
  using UniformValue = std::variant<float, int, Vec2, Vec3, Vec4, Mat4, std::vector<Vec4>,
                                    std::vector<Mat4>, TextureUniform>;

  RefPtr<GLProgram> program;
  std::map<std::string, UniformValue> uniforms;
  int nextTextureUnit = 1;
};

}  // namespace engine
