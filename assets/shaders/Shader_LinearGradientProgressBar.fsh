// The lesson progress bar's fill: the sprite shows up to `percent` of its width, with a soft
// edge (0.5 % of the width; derivatives are an extension in GLSL ES 1.00) so the growing end
// never flickers, and a light shine along the top.
#ifdef GL_ES
precision mediump float;
#endif

varying lowp vec4 v_fragmentColor;
varying mediump vec2 v_texCoord;

uniform sampler2D u_texture;
uniform float percent;

void main()
{
    vec4 texel = texture2D(u_texture, v_texCoord);
    const float edge = 0.005;
    float shown = 1.0 - smoothstep(percent - edge, percent, v_texCoord.x);
    if (percent <= 0.0) shown = 0.0;
    float shine = 1.0 + 0.12 * smoothstep(0.5, 0.1, v_texCoord.y);
    gl_FragColor = vec4(texel.rgb * shine, texel.a * shown) * v_fragmentColor;
}
