// The lit program that draws 3D sprites: one directional light from the viewer's upper left,
// two-sided (mirrored sprites turn their faces over), tinted by the uniform u_color
// (premultiplied). Vertices carry a position and a normal (attribute a_normal).
#pragma once

#include "engine/render/gl_program.h"

namespace engine {

// Shared by every 3D sprite; made once, compiled on first use.
GLProgram* sprite3dProgram();

}  // namespace engine
