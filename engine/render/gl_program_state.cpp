/*
 * Stores uniform values by name and sends them to a shared program when its geometry is about to
 * be drawn. The setters only write to the uniforms map, with no GL call, so they work before the
 * program is linked or a context exists. apply() makes the program current, then walks the map and
 * picks the GL call by the type each value holds; addToHash() walks the same map to describe those
 * values to the frame hash.
 */
#include "engine/render/gl_program_state.h"

#include <GLES2/gl2.h>

#include <glm/gtc/type_ptr.hpp>

#include "engine/render/shader_cache.h"

namespace engine {

GLProgramState* GLProgramState::create(GLProgram* program) {
  if (!program) return nullptr;
  auto* state = new GLProgramState();
  state->program = program;
  return autoreleaseIf(state, true);
}

GLProgramState* GLProgramState::getOrCreateWithGLProgramName(const std::string& key) {
  return create(ShaderCache::getInstance().getGLProgram(key));
}

void GLProgramState::setUniformFloat(const std::string& name, float value) {
  uniforms[name] = value;
}
void GLProgramState::setUniformInt(const std::string& name, int value) {
  uniforms[name] = value;
}
void GLProgramState::setUniformVec2(const std::string& name, const Vec2& value) {
  uniforms[name] = value;
}
void GLProgramState::setUniformVec3(const std::string& name, const Vec3& value) {
  uniforms[name] = value;
}
void GLProgramState::setUniformVec4(const std::string& name, const Vec4& value) {
  uniforms[name] = value;
}
void GLProgramState::setUniformMat4(const std::string& name, const Mat4& value) {
  uniforms[name] = value;
}
void GLProgramState::setUniformVec4Array(const std::string& name, const std::vector<Vec4>& values) {
  uniforms[name] = values;
}
void GLProgramState::setUniformMat4Array(const std::string& name, const std::vector<Mat4>& values) {
  uniforms[name] = values;
}

// A name that already holds a texture keeps its unit: with A on unit 1 and B on 2, setting A again
// leaves it on 1. A name that is new, or held another type, takes the next unit.
void GLProgramState::setUniformTexture(const std::string& name, Texture2D* texture) {
  auto found = uniforms.find(name);
  if (found != uniforms.end() && std::holds_alternative<TextureUniform>(found->second)) {
    std::get<TextureUniform>(found->second).texture = texture;
    return;
  }
  uniforms[name] = TextureUniform{RefPtr<Texture2D>(texture), nextTextureUnit++};
}

const float* GLProgramState::getUniformFloat(const std::string& name) const {
  auto found = uniforms.find(name);
  // A name set with another type also gives null, since get_if checks the type held.
  return found == uniforms.end() ? nullptr : std::get_if<float>(&found->second);
}

const Vec4* GLProgramState::getUniformVec4(const std::string& name) const {
  auto found = uniforms.find(name);
  return found == uniforms.end() ? nullptr : std::get_if<Vec4>(&found->second);
}

bool GLProgramState::apply() {
  if (!program || !program->use()) return false;
  for (auto& [name, value] : uniforms) {
    const GLint location = program->getUniformLocation(name);
    // A name the linked program does not use is skipped; for a texture this also skips the bind.
    if (location < 0) continue;
    std::visit(
        [&](auto& v) {
          using T = std::decay_t<decltype(v)>;
          if constexpr (std::is_same_v<T, float>) {
            glUniform1f(location, v);
          } else if constexpr (std::is_same_v<T, int>) {
            glUniform1i(location, v);
          } else if constexpr (std::is_same_v<T, Vec2>) {
            glUniform2fv(location, 1, glm::value_ptr(v));
          } else if constexpr (std::is_same_v<T, Vec3>) {
            glUniform3fv(location, 1, glm::value_ptr(v));
          } else if constexpr (std::is_same_v<T, Vec4>) {
            glUniform4fv(location, 1, glm::value_ptr(v));
          } else if constexpr (std::is_same_v<T, Mat4>) {
            glUniformMatrix4fv(location, 1, GL_FALSE, glm::value_ptr(v));
          } else if constexpr (std::is_same_v<T, std::vector<Vec4>>) {
            // An empty array has no v[0] to point at, so nothing is sent and the program keeps its
            // earlier values.
            if (!v.empty())
              glUniform4fv(location, static_cast<GLsizei>(v.size()), glm::value_ptr(v[0]));
          } else if constexpr (std::is_same_v<T, std::vector<Mat4>>) {
            if (!v.empty())
              glUniformMatrix4fv(location, static_cast<GLsizei>(v.size()), GL_FALSE,
                                 glm::value_ptr(v[0]));
          } else if constexpr (std::is_same_v<T, TextureUniform>) {
            glActiveTexture(GL_TEXTURE0 + v.unit);
            glBindTexture(GL_TEXTURE_2D, v.texture ? v.texture->getName() : 0);
            // Unit 0 is made active again for code that binds without choosing a unit, as
            // GLRendererBackend::ensureObjects does.
            glActiveTexture(GL_TEXTURE0);
            glUniform1i(location, v.unit);
          }
        },
        value);
  }
  return true;
}

void GLProgramState::addToHash(FrameHasher& hasher) const {
  hasher.add(program.get());
  // The map iterates in name order, so the order of the set calls does not alter the hash.
  for (const auto& [name, value] : uniforms) {
    hasher.addBytes(name.data(), name.size());
    // The type index separates values with equal bytes, such as int 0 and float 0.
    hasher.add(value.index());
    std::visit(
        [&](const auto& v) {
          using T = std::decay_t<decltype(v)>;
          if constexpr (std::is_same_v<T, TextureUniform>) {
            hasher.add(v.texture.get());
            // New pixels in the same texture leave the pointer equal; the content version tells
            // them apart.
            hasher.add(v.texture ? v.texture->getContentVersion() : 0);
            hasher.add(v.unit);
          } else if constexpr (std::is_same_v<T, std::vector<Vec4>> ||
                               std::is_same_v<T, std::vector<Mat4>>) {
            // The elements are hashed, not the vector object, whose bytes hold addresses.
            hasher.addBytes(v.data(), v.size() * sizeof(v[0]));
          } else {
            hasher.add(v);
          }
        },
        value);
  }
}

}  // namespace engine
