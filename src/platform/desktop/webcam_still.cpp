/*
 * Lists the V4L2 devices that can capture video and passes captures on to the "webcam" module,
 * which the first one loads. loaded remembers the module's table so that shutdown can free
 * GStreamer without loading it, and shutDown turns away captures that begin later.
 */
#include "platform/desktop/webcam_still.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/videodev2.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>

#include "engine/loader/shared_module.h"
#include "platform/desktop/webcam_module.h"

namespace {

std::atomic<bool> shutDown{false};
std::atomic<const WebcamModule*> loaded{nullptr};

bool canCapture(const std::string& device) {
  const int fd = ::open(device.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  v4l2_capability caps{};
  const bool ok = ::ioctl(fd, VIDIOC_QUERYCAP, &caps) == 0;
  ::close(fd);
  if (!ok) return false;
  // capabilities covers the whole device and device_caps this node alone; a webcam's metadata node
  // can list capture in the first but not in the second.
  const unsigned flags =
      (caps.capabilities & V4L2_CAP_DEVICE_CAPS) ? caps.device_caps : caps.capabilities;
  return (flags & V4L2_CAP_VIDEO_CAPTURE) != 0;
}

}  // namespace

void WebcamStill::shutdown() {
  // Set first, so captures that begin from here on are refused.
  shutDown = true;
  // GStreamer is only there to be freed if a capture loaded it.
  if (const WebcamModule* module = loaded.load()) module->shutdown();
}

std::vector<std::string> WebcamStill::findDevices() {
  std::vector<std::string> devices;
  DIR* dir = ::opendir("/dev");
  if (!dir) return devices;
  while (dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    // Skips a bare "video", 5 letters with no number.
    if (name.rfind("video", 0) != 0 || name.size() == 5) continue;
    if (!std::all_of(name.begin() + 5, name.end(), [](char c) { return c >= '0' && c <= '9'; }))
      continue;
    const std::string path = "/dev/" + name;
    if (canCapture(path)) devices.push_back(path);
  }
  ::closedir(dir);
  // Shorter names first puts video2 before video10, which plain text order would reverse.
  std::sort(devices.begin(), devices.end(), [](const std::string& a, const std::string& b) {
    return a.size() != b.size() ? a.size() < b.size() : a < b;
  });
  return devices;
}

bool WebcamStill::capture(const std::string& sourceElement, const std::string& device,
                          int skipFrames, double timeoutSeconds, std::vector<unsigned char>& jpeg,
                          std::string* error) {
  jpeg.clear();
  if (shutDown) {
    if (error) *error = "the game is ending";
    return false;
  }
  std::string reason;
  const auto* module =
      engine::SharedModule::table<WebcamModule>("webcam", WEBCAM_MODULE_ENTRY, &reason);
  if (!module) {
    if (error) *error = "no camera support: " + reason;
    return false;
  }
  // Stored before the capture starts, so shutdown can find the module.
  loaded = module;
  return module->capture(sourceElement, device, skipFrames, timeoutSeconds, jpeg, error);
}
