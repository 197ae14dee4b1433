// What the game tells the engine's host about itself: its name in diagnostics, the desktop
// window "GLEBNIK" of 1480 x 720 points, the writable folder "glebnik" and the game's own
// command-line flags (GameOptions).
#pragma once

#include "engine/host/host_config.h"

struct GameOptions;

engine::HostConfig gameHostConfig(GameOptions& options);
