// A two-colour gradient from startColor (bottom) to endColor (top) laid over the sprite's
// shape: the sprite's alpha cuts the shape out, its brightness keeps the drawn shading.
#ifdef GL_ES
precision mediump float;
#endif

varying lowp vec4 v_fragmentColor;
varying mediump vec2 v_texCoord;

uniform sampler2D u_texture;
uniform vec4 startColor;
uniform vec4 endColor;

void main()
{
    vec4 texel = texture2D(u_texture, v_texCoord);
    // Texture rows run top to bottom, so 1 - t is the height inside the frame.
    vec4 gradient = mix(startColor, endColor, clamp(1.0 - v_texCoord.y, 0.0, 1.0));
    float shade = max(texel.r, max(texel.g, texel.b));
    gl_FragColor = vec4(gradient.rgb * shade, texel.a * gradient.a) * v_fragmentColor;
}
