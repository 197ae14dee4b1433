// The module "webcam": GStreamer's side of WebcamStill (webcam_module.h), built as its own
// shared library so that only a game that takes a photo loads GStreamer.
#include <gst/app/gstappsink.h>
#include <gst/gst.h>

#include <algorithm>
#include <mutex>

#include "platform/desktop/webcam_module.h"

namespace {

// Guards the two flags below, so that threads calling capture at once run gst_init once.
std::mutex libraryMutex;
bool initialised = false;
bool shutDown = false;

// False once the library has been shut down.
bool initialiseOnce() {
  std::lock_guard lock(libraryMutex);
  // GStreamer cannot be started again after gst_deinit, so the refusal is final.
  if (shutDown) return false;
  if (!initialised) gst_init(nullptr, nullptr);
  initialised = true;
  return true;
}

// Why the bus says the pipeline failed, on one line.
std::string busError(GstElement* pipeline) {
  GstBus* bus = gst_element_get_bus(pipeline);
  std::string reason;
  // Empties the bus without waiting and keeps the first error, as later ones often follow from it.
  // With no error queued the result is empty.
  while (GstMessage* message = gst_bus_pop_filtered(bus, GST_MESSAGE_ERROR)) {
    GError* error = nullptr;
    gst_message_parse_error(message, &error, nullptr);
    if (error && reason.empty()) reason = error->message;
    if (error) g_error_free(error);
    gst_message_unref(message);
  }
  gst_object_unref(bus);
  std::replace(reason.begin(), reason.end(), '\n', ' ');
  return reason;
}

// The flag is set even when GStreamer was never started, so a later capture is refused. The lock
// is not held while a capture runs, so captures must have ended before this is called.
void shutdown() {
  std::lock_guard lock(libraryMutex);
  if (initialised && !shutDown) gst_deinit();
  shutDown = true;
}

bool capture(const std::string& sourceElement, const std::string& device, int skipFrames,
             double timeoutSeconds, std::vector<unsigned char>& jpeg, std::string* error) {
  jpeg.clear();
  if (!initialiseOnce()) {
    if (error) *error = "the game is ending";
    return false;
  }
  GstElement* pipeline = gst_pipeline_new("still");
  GstElement* source = gst_element_factory_make(sourceElement.c_str(), "source");
  GstElement* convert = gst_element_factory_make("videoconvert", "convert");
  GstElement* encode = gst_element_factory_make("jpegenc", "encode");
  GstElement* sink = gst_element_factory_make("appsink", "sink");
  if (!pipeline || !source || !convert || !encode || !sink) {
    if (error)
      *error = std::string("the GStreamer element ") +
               (!source    ? sourceElement
                : !convert ? "videoconvert"
                : !encode  ? "jpegenc"
                           : "appsink") +
               " is not installed";
    // No element has joined the pipeline yet, so each is released by itself; after
    // gst_bin_add_many the pipeline owns them and releasing it is enough.
    for (GstElement* element : {pipeline, source, convert, encode, sink})
      if (element) gst_object_unref(element);
    return false;
  }
  if (!device.empty()) g_object_set(source, "device", device.c_str(), nullptr);
  // Only a few frames are needed; the source does not have to run on.
  g_object_set(sink, "max-buffers", 2, "drop", TRUE, "sync", FALSE, nullptr);
  gst_bin_add_many(GST_BIN(pipeline), source, convert, encode, sink, nullptr);
  if (!gst_element_link_many(source, convert, encode, sink, nullptr)) {
    if (error) *error = "the camera pipeline cannot be linked";
    gst_object_unref(pipeline);
    return false;
  }
  if (gst_element_set_state(pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
    const std::string reason = busError(pipeline);
    if (error) *error = "the camera does not start" + (reason.empty() ? "" : ": " + reason);
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(pipeline);
    return false;
  }
  // In nanoseconds, 2.5 seconds being 2,500,000,000, and applied to each frame: with skipFrames 3
  // the loop below may wait 4 times 2.5, or 10 seconds.
  const GstClockTime timeout = static_cast<GstClockTime>(timeoutSeconds * GST_SECOND);
  GstSample* still = nullptr;
  // Keeps only the newest frame: skipFrames 3 pulls four and leaves the fourth. If the source
  // stops early, the last frame that came is used; a negative skipFrames pulls none and ends as no
  // picture.
  for (int frame = 0; frame <= skipFrames; ++frame) {
    GstSample* sample = gst_app_sink_try_pull_sample(GST_APP_SINK(sink), timeout);
    if (!sample) break;
    if (still) gst_sample_unref(still);
    still = sample;
  }
  bool captured = false;
  if (still) {
    GstBuffer* buffer = gst_sample_get_buffer(still);
    GstMapInfo map;
    if (buffer && gst_buffer_map(buffer, &map, GST_MAP_READ)) {
      jpeg.assign(map.data, map.data + map.size);
      gst_buffer_unmap(buffer, &map);
      captured = !jpeg.empty();
    }
    gst_sample_unref(still);
  }
  if (!captured) {
    // Read before the state goes to NULL, which flushes the pipeline's bus.
    const std::string reason = busError(pipeline);
    if (error) *error = "the camera gave no picture" + (reason.empty() ? "" : ": " + reason);
  }
  gst_element_set_state(pipeline, GST_STATE_NULL);
  gst_object_unref(pipeline);
  return captured;
}

const WebcamModule table = [] {
  WebcamModule module;
  module.capture = capture;
  module.shutdown = shutdown;
  return module;
}();

}  // namespace

// C linkage keeps the name unmangled, so it can be looked up as WEBCAM_MODULE_ENTRY.
extern "C" __attribute__((visibility("default"))) const void* glebnik_webcam_module() {
  return &table;
}
