// The vertex shader of every gradient program.
//
// Attributes (bound by the game before linking):
//   0 a_position   vec4  position in the node's space
//   1 a_color      vec4  vertex colour with the node's tint and opacity
//   2 a_texCoord   vec2  texture coordinate of the sprite frame
// Uniforms:
//   u_MVPMatrix    mat4  model-view-projection matrix, set by the renderer per draw
//   u_texture      sampler2D, unit 0 (read by the fragment shaders)
// The fragment shaders add their own uniforms:
//   Shader_LinearGradient.fsh             startColor, endColor (vec4)
//   Shader_LinearGradientProgressBar.fsh  percent (float, 0..1)
//   Shader_TrippleLinearGradient.fsh      startColor, intermediateColor, endColor (vec4),
//                                         colorWeight (float, 0..1)
attribute vec4 a_position;
attribute vec4 a_color;
attribute vec2 a_texCoord;

uniform mat4 u_MVPMatrix;

varying lowp vec4 v_fragmentColor;
varying mediump vec2 v_texCoord;

void main()
{
    gl_Position = u_MVPMatrix * a_position;
    v_fragmentColor = a_color;
    v_texCoord = a_texCoord;
}
