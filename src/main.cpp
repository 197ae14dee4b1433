// The glebnik executable: the one GameApplication, run by the engine's host with the game's
// HostConfig. --lang is applied by the launch, before Parameters reads the stored language;
// --device-lang by the host, before the launch.
#include "app/game_application.h"
#include "app/game_host_config.h"
#include "app/game_options.h"
#include "engine/host/host.h"

int main(int argc, char** argv) {
  GameApplication application;
  return engine::runHost(argc, argv, application, gameHostConfig(GameOptions::getInstance()));
}
