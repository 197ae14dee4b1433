/*
 * Gets one photo from a named file, a webcam or a file dialog and hands its bytes to
 * PlatformBridge::onPhotoTaken. A call of open() picks the source, claims the busy flag, joins the
 * previous thread and starts a new one with its own copies of the settings it needs. That thread
 * clears busy as its last step. The flag is atomic because the thread clears it without the mutex,
 * which open() and the test functions take for the thread handle and the test source.
 */
#include "platform/desktop/desktop_camera.h"

#include <atomic>
#include <cstring>
#include <mutex>
#include <string_view>
#include <thread>
#include <vector>

#include "app/game_options.h"
#include "app/localizable_string.h"
#include "engine/core/log.h"
#include "engine/io/file_utils.h"
#include "engine/trace/trace.h"
#include "platform/desktop/desktop_process.h"
#include "platform/desktop/webcam_still.h"
#include "platform/platform_bridge.h"

namespace {

constexpr int kSkipFrames = 10;  // lets a webcam's exposure settle
constexpr double kFrameTimeout = 5.0;
// 64 MiB, or 67,108,864 bytes; a file of exactly this size still passes.
constexpr size_t kLargestPicture = 64u << 20;

void diagnostic(std::string_view line) {
  engine::Log::diagnostic("platform", line);
}

// The one picture under way, and the thread taking it.
struct Worker {
  std::mutex mutex;
  std::thread thread;
  std::atomic<bool> busy{false};
  std::string testSource;
  // Runs at program exit, since the instance is static. Destroying a thread that is still joinable
  // would end the program at once, so a picture under way is waited for; WebcamStill is shut down
  // only after that, because the thread may be capturing until then.
  ~Worker() {
    if (thread.joinable()) thread.join();
    WebcamStill::shutdown();
  }
};

Worker& worker() {
  static Worker instance;
  return instance;
}

bool isPicture(const std::string& bytes) {
  static const unsigned char png[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  // The size is tested before the bytes, so a short file is never read past its end. The casts
  // below matter where char is signed: there 0xFF would be -1 and never equal 255.
  if (bytes.size() >= sizeof png && std::memcmp(bytes.data(), png, sizeof png) == 0) return true;
  return bytes.size() >= 3 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
         static_cast<unsigned char>(bytes[1]) == 0xD8 &&
         static_cast<unsigned char>(bytes[2]) == 0xFF;
}

void deliver(const std::string& bytes) {
  PlatformBridge::onPhotoTaken(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

// A picture file from the command line or the dialog.
void deliverFile(const std::string& path, const char* from) {
  std::string bytes;
  if (!engine::FileUtils::readWholeFile(path, bytes)) {
    diagnostic(std::string("No photo: the picture ") + from + " (" + path + ") cannot be read");
    return;
  }
  // The first bytes decide, not the file's extension, so a text file renamed to .png passes the
  // dialog's filter but is refused here.
  if (bytes.size() > kLargestPicture || !isPicture(bytes)) {
    diagnostic(std::string("No photo: the picture ") + from + " (" + path +
               ") is not a PNG or JPEG picture");
    return;
  }
  deliver(bytes);
}

void takeFromWebcam(const std::string& element, const std::string& device) {
  std::vector<unsigned char> jpeg;
  std::string error;
  if (!WebcamStill::capture(element, device, kSkipFrames, kFrameTimeout, jpeg, &error)) {
    diagnostic("No photo: " + error);
    return;
  }
  PlatformBridge::onPhotoTaken(jpeg.data(), jpeg.size());
}

void chooseWithDialog(const std::string& title) {
  std::string chosen;
  const int status = DesktopProcess::run({"zenity", "--file-selection", "--title=" + title,
                                          "--file-filter=*.png *.jpg *.jpeg *.PNG *.JPG *.JPEG"},
                                         chosen);
  if (status != 0) {
    // A status above 0 means the dialog ran and gave no file. A failed start is -1, and
    // DesktopProcess::run has already logged it.
    if (status > 0) diagnostic("No photo: no picture was chosen");
    return;
  }
  // The dialog prints the path with a line end, which is not part of the name: "/tmp/a.png\n"
  // becomes "/tmp/a.png".
  while (!chosen.empty() && (chosen.back() == '\n' || chosen.back() == '\r'))
    chosen.pop_back();
  if (chosen.empty()) return;
  deliverFile(chosen, "chosen");
}

}  // namespace

const char* DesktopCamera::nameOf(Source source) {
  switch (source) {
    case Source::CommandLine:
      return "command line";
    case Source::Webcam:
      return "webcam";
    case Source::FileDialog:
      return "file dialog";
    case Source::None:
      break;
  }
  return "none";
}

DesktopCamera::Source DesktopCamera::getSource() {
  if (!GameOptions::getInstance().cameraImage.empty()) return Source::CommandLine;
  {
    // Held for this one read only. open() locks the same mutex after getSource() has returned, and
    // a thread must not lock a std::mutex it already holds.
    std::lock_guard lock(worker().mutex);
    if (!worker().testSource.empty()) return Source::Webcam;
  }
  if (!WebcamStill::findDevices().empty()) return Source::Webcam;
  if (DesktopProcess::hasDisplay() && DesktopProcess::isInstalled("zenity"))
    return Source::FileDialog;
  return Source::None;
}

void DesktopCamera::open() {
  const Source source = getSource();
  engine::Trace::getInstance().write("bridge", {{"op", "openCamera"}, {"outcome", nameOf(source)}});
  if (source == Source::None) {
    diagnostic("No photo: this computer has no camera, no file dialog and no --camera-image");
    return;
  }
  Worker& state = worker();
  // Tests and sets the flag in one step, so of two calls at the same moment only one goes on.
  if (state.busy.exchange(true)) {
    diagnostic("The camera is already taking a picture");
    return;
  }
  std::lock_guard lock(state.mutex);
  // With busy clear, the old thread has finished its picture and this join is short. It cannot be
  // left out: assigning to a thread that is still joinable ends the program.
  if (state.thread.joinable()) state.thread.join();
  // Everything the worker needs is read here, on the engine thread.
  const std::string file = GameOptions::getInstance().cameraImage;
  const std::string element = state.testSource.empty() ? "v4l2src" : state.testSource;
  std::string device;
  // getSource() tells only the kind of source, so the devices are listed again. If the webcam was
  // unplugged in between, the device name stays empty.
  if (source == Source::Webcam && state.testSource.empty()) {
    const std::vector<std::string> devices = WebcamStill::findDevices();
    if (!devices.empty()) device = devices.front();
  }
  const std::string title = LocalizableString::get("CHOOSE_PHOTO");
  state.thread = std::thread([source, file, element, device, title] {
    if (source == Source::CommandLine)
      deliverFile(file, "of --camera-image");
    else if (source == Source::Webcam)
      takeFromWebcam(element, device);
    else
      chooseWithDialog(title);
    worker().busy = false;
  });
}

void DesktopCamera::setWebcamSourceForTests(const std::string& element) {
  std::lock_guard lock(worker().mutex);
  worker().testSource = element;
}

void DesktopCamera::waitForTests() {
  // Joining with the mutex held cannot block the worker, whose code in this file never takes it.
  std::lock_guard lock(worker().mutex);
  if (worker().thread.joinable()) worker().thread.join();
}
