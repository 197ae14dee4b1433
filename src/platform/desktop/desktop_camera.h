// DesktopCamera: the desktop's camera. Where the picture comes from, first that applies:
//   1. the file given with --camera-image (someone who names a picture wants that one);
//   2. a webcam (a V4L2 capture device): one still, encoded as JPEG (webcam_still.h);
//   3. with a display, the desktop's file dialog (zenity), to choose a picture file.
// isAvailable() answers truthfully whether any of these is there. The picture is taken on a
// worker thread and arrives exactly as a phone's does: PlatformBridge::onPhotoTaken copies the
// bytes and "DID_TAKE_PHOTO" is posted on the engine thread. A picture that cannot be had (no
// camera, a dialog cancelled, a file that is missing or is neither PNG nor JPEG) gives one
// diagnostic line and no event.
#pragma once

#include <string>

class DesktopCamera {
 public:
  enum class Source { None, CommandLine, Webcam, FileDialog };

  static Source getSource();
  static bool isAvailable() { return getSource() != Source::None; }
  // Takes a picture in the background; a second call while one is under way is ignored.
  static void open();
  static const char* nameOf(Source source);

  // For tests: use this GStreamer source element instead of v4l2src and act as if a webcam
  // were plugged in ("" = back to real devices); wait until a picture under way has arrived.
  static void setWebcamSourceForTests(const std::string& element);
  static void waitForTests();
};
