// The host's command line:
//   PROGRAM [--size WxH] [--headless] [--fixed-step] [--seconds S | --frames N]
//           [--script FILE] [--screenshot-dir DIR] [--trace FILE] [--audio-out FILE.wav]
//           [--assets DIR] [--writable DIR] [--device-lang CODE] [--frame-stats FILE]
//           [--redraw-always] [--dpi N]
//           [the application's own flags, from its HostConfig]
// --dpi sets the screen's dots per inch (default: the display's own on the desktop, 160
// headless, so headless runs turn gestures the same way on every machine).
// Every option takes its value as the next argument (or after '=': --size=800x600).
// parseHostOptions fails on an unknown option, a missing or bad value (an application flag's
// own check included), --seconds together with --frames, and --audio-out without --fixed-step
// (only the offline mixer renders a file).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/host/host_config.h"

namespace engine {

struct HostOptions {
  int width = 0;  // the HostConfig's default size unless --size
  int height = 0;
  bool headless = false;
  bool fixedStep = false;
  std::optional<double> seconds;
  std::optional<long> frames;
  std::string script;
  std::string screenshotDir = ".";
  std::string trace;
  std::string audioOut;
  std::string assets;
  std::string writable;
  std::string deviceLang;  // what the device reports (DeviceLanguage override)
  std::string frameStats;
  bool redrawAlways = false;  // draw every frame, even one equal to the last
  std::optional<float> dpi;
  bool help = false;
};

// Starts from the config's default size and hands the config's flags their values. False with
// a one-line reason in *error.
bool parseHostOptions(const std::vector<std::string>& args, const HostConfig& config,
                      HostOptions& options, std::string* error);
// The usage lines (no final line break), the config's flags after the host's own.
std::string hostUsage(const HostConfig& config);

}  // namespace engine
