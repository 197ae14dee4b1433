/*
 * Holds the GLSL sources of the lit program and builds it once, on the first call, into a static
 * reference that later calls share.
 */
#include "engine/nodes/sprite3d_shader.h"

#include "engine/core/ref_ptr.h"

namespace engine {

namespace {

const char* const kVertexShader = R"(
attribute vec4 a_position;
attribute vec3 a_normal;
uniform mat4 u_MVPMatrix;
uniform mat4 u_MVMatrix;
varying vec3 v_normal;
void main() {
  v_normal = (u_MVMatrix * vec4(a_normal, 0.0)).xyz;
  gl_Position = u_MVPMatrix * a_position;
}
)";

// The absolute dot product lights both faces alike. Brightness runs from 0.35, where the normal is
// square to the light, to 1.0, where it points along it.
const char* const kFragmentShader = R"(
precision mediump float;
uniform vec4 u_color;
varying vec3 v_normal;
void main() {
  vec3 n = normalize(v_normal);
  float diffuse = abs(dot(n, normalize(vec3(-0.3, 0.5, 1.0))));
  gl_FragColor = vec4(u_color.rgb * (0.35 + 0.65 * diffuse), u_color.a);
}
)";

}  // namespace

GLProgram* sprite3dProgram() {
  static RefPtr<GLProgram> program(
      GLProgram::createWithByteArrays(kVertexShader, kFragmentShader, {"a_normal"}, "Sprite3D"));
  return program.get();
}

}  // namespace engine
