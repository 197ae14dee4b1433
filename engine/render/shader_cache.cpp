/*
 * Hands out shared GL programs from a map that fills on demand: a key not found there is built
 * from the sources below and kept for later requests. The map is searched first, so a program
 * added under a built-in key takes that key over.
 */
#include "engine/render/shader_cache.h"

namespace engine {

namespace {
const char* DEFAULT_VERTEX = R"(
attribute vec4 a_position;
attribute vec4 a_color;
attribute vec2 a_texCoord;
uniform mat4 u_MVPMatrix;
varying vec4 v_color;
varying vec2 v_texCoord;
void main() {
  gl_Position = u_MVPMatrix * a_position;
  v_color = a_color;
  v_texCoord = a_texCoord;
}
)";

const char* TEXTURE_COLOR_FRAGMENT = R"(
varying vec4 v_color;
varying vec2 v_texCoord;
uniform sampler2D u_texture;
void main() {
  gl_FragColor = v_color * texture2D(u_texture, v_texCoord);
}
)";

// An alpha-only texture samples as black, so its rgb is left out and only alpha is scaled: 0.5 in
// the vertex and 0.5 in the texel give 0.25.
const char* TEXTURE_A8_COLOR_FRAGMENT = R"(
varying vec4 v_color;
varying vec2 v_texCoord;
uniform sampler2D u_texture;
void main() {
  gl_FragColor = vec4(v_color.rgb, v_color.a * texture2D(u_texture, v_texCoord).a);
}
)";

const char* COLOR_FRAGMENT = R"(
varying vec4 v_color;
void main() {
  gl_FragColor = v_color;
}
)";

GLProgram* makeBuiltIn(const std::string& key) {
  const char* fragment = nullptr;
  if (key == GLProgram::SHADER_POSITION_TEXTURE_COLOR) fragment = TEXTURE_COLOR_FRAGMENT;
  if (key == GLProgram::SHADER_POSITION_TEXTURE_A8_COLOR) fragment = TEXTURE_A8_COLOR_FRAGMENT;
  if (key == GLProgram::SHADER_POSITION_COLOR) fragment = COLOR_FRAGMENT;
  if (!fragment) return nullptr;
  return GLProgram::createWithByteArrays(DEFAULT_VERTEX, fragment, {}, key);
}
}  // namespace

ShaderCache& ShaderCache::getInstance() {
  static ShaderCache cache;
  return cache;
}

// A null program drops the entry; a built-in key is then built afresh on the next request.
void ShaderCache::addGLProgram(GLProgram* program, const std::string& key) {
  if (program)
    programs[key] = program;
  else
    programs.erase(key);
}

GLProgram* ShaderCache::getGLProgram(const std::string& key) {
  auto found = programs.find(key);
  if (found != programs.end()) return found->second.get();
  GLProgram* builtIn = makeBuiltIn(key);
  // Null is not stored, so a later request tries again.
  if (builtIn) programs[key] = builtIn;
  return builtIn;
}

}  // namespace engine
