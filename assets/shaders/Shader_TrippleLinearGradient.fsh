// A clay ball in three colours: startColor at the bottom, intermediateColor at the height
// colorWeight, endColor at the top; the sprite's alpha and shading give the ball its form.
#ifdef GL_ES
precision mediump float;
#endif

varying lowp vec4 v_fragmentColor;
varying mediump vec2 v_texCoord;

uniform sampler2D u_texture;
uniform vec4 startColor;
uniform vec4 intermediateColor;
uniform vec4 endColor;
uniform float colorWeight;

void main()
{
    vec4 texel = texture2D(u_texture, v_texCoord);
    float t = clamp(1.0 - v_texCoord.y, 0.0, 1.0);
    float w = clamp(colorWeight, 0.001, 0.999);
    vec4 colour = t < w ? mix(startColor, intermediateColor, t / w)
                        : mix(intermediateColor, endColor, (t - w) / (1.0 - w));
    float shade = max(texel.r, max(texel.g, texel.b));
    gl_FragColor = vec4(colour.rgb * shade, texel.a * colour.a) * v_fragmentColor;
}
