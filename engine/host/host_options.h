// The command line of the glebnik executable:
//   glebnik [--size WxH] [--headless] [--fixed-step] [--seconds S | --frames N]
//           [--script FILE] [--screenshot-dir DIR] [--trace FILE] [--audio-out FILE.wav]
//           [--assets DIR] [--writable DIR] [--lang CODE] [--device-lang CODE]
//           [--camera-image FILE] [--frame-stats FILE] [--dpi N]
// --dpi sets the screen's dots per inch (default: the display's own on the desktop, 160
// headless, so headless runs turn gestures the same way on every machine).
// Every option takes its value as the next argument (or after '=': --size=800x600).
// parseHostOptions fails on an unknown option, a missing or bad value, --seconds together with
// --frames, and --audio-out without --fixed-step (only the offline mixer renders a file).
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace engine {

struct HostOptions {
  int width = 1480;
  int height = 720;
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
  std::string lang;         // the game reads it: the language to start in
  std::string deviceLang;   // what the device reports (DeviceLanguage override)
  std::string cameraImage;  // the game's camera hands this picture back
  std::string frameStats;
  std::optional<float> dpi;
  bool help = false;
};

// False with a one-line reason in *error.
bool parseHostOptions(const std::vector<std::string>& args, HostOptions& options,
                      std::string* error);
const char* hostUsage();

}  // namespace engine
