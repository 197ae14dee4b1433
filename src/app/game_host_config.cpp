#include "app/game_host_config.h"

#include "app/game_options.h"

engine::HostConfig gameHostConfig(GameOptions& options) {
  engine::HostConfig config;
  config.programName = "glebnik";
  config.title = "GLEBNIK";
  config.width = 1480;
  config.height = 720;
  config.writableFolder = "glebnik";
  config.flags = GameOptions::hostFlags(options);
  // The string table and the first shared sheet: an asset folder with neither holds no game.
  config.contentMarkers = {"Localizable.xml", "Shared/GUI/gui0.plist"};
  return config;
}
