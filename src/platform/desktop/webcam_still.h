// WebcamStill: one still picture from a video source, encoded as JPEG, through GStreamer:
//   SOURCE ! videoconvert ! jpegenc ! appsink
// The source is "v4l2src" with a device (/dev/videoN) for a real webcam; any other source
// element (tests use "videotestsrc") works the same. A camera's first frames are often dark
// while its exposure settles, so the still is the frame after `skipFrames` others.
// The pipeline is built element by element — no pipeline text is parsed — so a device path
// cannot change what runs. Blocks for up to the timeout: call it off the engine thread.
#pragma once

#include <string>
#include <vector>

class WebcamStill {
 public:
  // The V4L2 devices that can capture video (/dev/video0 …), in order.
  static std::vector<std::string> findDevices();

  // Frees what GStreamer holds, once no capture runs any more (at exit). Later captures start
  // nothing.
  static void shutdown();

  // True with the JPEG in `jpeg`; false with a one-line reason in *error.
  static bool capture(const std::string& sourceElement, const std::string& device, int skipFrames,
                      double timeoutSeconds, std::vector<unsigned char>& jpeg, std::string* error);
};
