// What WebcamStill asks of GStreamer, behind the module "webcam" (libglebnik_webcam.so, see
// engine/loader/shared_module.h): GStreamer and the libraries it brings are loaded by the first
// photo, not by every launch.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

struct WebcamModule {
  size_t size = sizeof(WebcamModule);
  // As WebcamStill::capture.
  bool (*capture)(const std::string& sourceElement, const std::string& device, int skipFrames,
                  double timeoutSeconds, std::vector<unsigned char>& jpeg, std::string* error);
  // As WebcamStill::shutdown.
  void (*shutdown)();
};

inline constexpr const char* WEBCAM_MODULE_ENTRY = "glebnik_webcam_module";
