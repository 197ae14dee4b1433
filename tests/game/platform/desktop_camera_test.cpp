// The desktop's camera: a real GStreamer pipeline with the test source standing in for a
// webcam, the --camera-image file, the file dialog's answer, and what happens without any.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <memory>
#include <string>
#include <vector>

#include "app/game_options.h"
#include "engine/input/event_custom.h"
#include "engine/input/event_dispatcher.h"
#include "engine/io/file_utils.h"
#include "engine/loader/shared_module.h"
#include "engine/render/image.h"
#include "platform/desktop/desktop_camera.h"
#include "platform/desktop/webcam_still.h"
#include "platform/photo_data.h"
#include "platform/platform_bridge.h"
#include "platform_test.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"

namespace {

using testing_support::ScopedEnv;

// Follows a picture from the bridge's openCamera to the event that brings it into the game. The
// fixture's take() asks for a picture, waits for DesktopCamera and runs a frame; the listener then
// copies what arrived into photos, where the tests look. The source is a webcam, the file named in
// GameOptions or the file dialog, and the tests steer the choice through settings and the
// environment. The webcam setting and the file name outlive a test, so TearDown clears them.
// Refusals are checked as exact lines on standard error, with no photo added.
class Camera : public platform_test::PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    director->getEventDispatcher().addCustomEventListener(
        "DID_TAKE_PHOTO", [this](engine::EventCustom* event) {
          // The event carries a bare pointer and the listener owns what it points to. The
          // unique_ptr frees the PhotoData when the listener returns, so the bytes are copied out
          // first.
          std::unique_ptr<PhotoData> photo(static_cast<PhotoData*>(event->getUserData()));
          photos.emplace_back(photo->buffer, photo->buffer + photo->length);
        });
  }
  void TearDown() override {
    // A picture may still be under way when a test ends; it is waited for before the settings it
    // may use are cleared and the base fixture is torn down.
    DesktopCamera::waitForTests();
    DesktopCamera::setWebcamSourceForTests("");
    GameOptions::getInstance().cameraImage.clear();
    PlatformTest::TearDown();
  }
  // Takes a picture and lets it arrive.
  void take() {
    PlatformBridge::openCamera();
    // The wait must come before the frame: a frame run while the picture is still being taken
    // could pass with nothing to deliver, and photos would stay empty.
    DesktopCamera::waitForTests();
    frames(1);
  }
  std::vector<std::vector<unsigned char>> photos;
};

TEST_F(Camera, TheWebcamPathGivesOneJpegStillOfTheSource) {
  DesktopCamera::setWebcamSourceForTests("videotestsrc");
  EXPECT_TRUE(PlatformBridge::canCamera());
  take();
  ASSERT_EQ(photos.size(), 1u);
  const std::vector<unsigned char>& jpeg = photos[0];
  ASSERT_GE(jpeg.size(), 3u);
  // FF D8 is the marker that opens every JPEG stream.
  EXPECT_EQ(jpeg[0], 0xFF);
  EXPECT_EQ(jpeg[1], 0xD8);
  engine::Image image;
  ASSERT_TRUE(image.initWithImageData(jpeg.data(), jpeg.size()));
  EXPECT_EQ(image.getWidth(), 320);
  EXPECT_EQ(image.getHeight(), 240);
  // The test source's colour bars: a light grey at the left edge, blue at the right.
  const std::vector<uint8_t> rgba = image.toRGBA();
  // Gives a pointer to the red byte of a pixel, with blue two bytes further on. For (10, 50) the
  // offset is (50 * 320 + 10) * 4 = 64040. The width is written in, so the size checks above must
  // hold.
  auto pixel = [&](int x, int y) { return &rgba[(size_t(y) * 320 + x) * 4]; };
  // JPEG is lossy, so the colours are held to ranges and not to exact values. Grey shows as red
  // and blue lying within 12 of each other.
  EXPECT_GT(pixel(10, 50)[0], 170);
  EXPECT_NEAR(pixel(10, 50)[0], pixel(10, 50)[2], 12);
  EXPECT_LT(pixel(310, 50)[0], 40);
  EXPECT_GT(pixel(310, 50)[2], 150);
  std::vector<nlohmann::json> bridge = traced("bridge");
  ASSERT_GE(bridge.size(), 2u);
  // The last trace entry is the one that tells how the request ended.
  EXPECT_EQ(bridge[bridge.size() - 1]["outcome"], "webcam");
}

TEST_F(Camera, AWebcamThatCannotStartGivesOneLineAndNoPhoto) {
  std::vector<unsigned char> jpeg;
  std::string error;
  // Calling capture directly shows the bare error text; the same failure through the bridge,
  // further down, gains a prefix and a line end.
  EXPECT_FALSE(WebcamStill::capture("nosuchsrc", "", 0, 1.0, jpeg, &error));
  EXPECT_EQ(error, "the GStreamer element nosuchsrc is not installed");
  // A V4L2 source on a path that is no camera.
  EXPECT_FALSE(WebcamStill::capture("v4l2src", dir.file("not-a-camera"), 0, 1.0, jpeg, &error));
  EXPECT_EQ(error.rfind("the camera does not start", 0), 0u) << error;
  // Only the opening words of the message are fixed, but whatever follows them must stay on the
  // same line.
  EXPECT_EQ(error.find('\n'), std::string::npos);

  DesktopCamera::setWebcamSourceForTests("nosuchsrc");
  testing::internal::CaptureStderr();
  take();
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "platform: No photo: the GStreamer element nosuchsrc is not installed\n");
  EXPECT_TRUE(photos.empty());
}

// Without GStreamer's module the photo is refused with one line, and the game goes on.
TEST_F(Camera, WithoutTheCameraModuleTheWebcamGivesOneLineAndNoPhoto) {
  const testing_support::TempDir empty;
  // With an empty folder as the only place to search, the module cannot be found even on a machine
  // that has it.
  engine::SharedModule::setSearchFolders({empty.path().string()});
  std::vector<unsigned char> jpeg;
  std::string error;
  // This is the source that gives a picture in the first test, so the failure here comes from the
  // module and not from the element.
  EXPECT_FALSE(WebcamStill::capture("videotestsrc", "", 0, 1.0, jpeg, &error));
  EXPECT_EQ(error, "no camera support: the webcam module (libglebnik_webcam.so) is not installed");
  DesktopCamera::setWebcamSourceForTests("videotestsrc");
  testing::internal::CaptureStderr();
  take();
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "platform: No photo: no camera support: the webcam module (libglebnik_webcam.so) is "
            "not installed\n");
  EXPECT_TRUE(photos.empty());
  // The folders are a process-wide setting that Camera's own TearDown does not mention, so the
  // test drops them itself. The checks above are all EXPECTs, which carry on after a failure, so
  // this line is still reached.
  engine::SharedModule::setSearchFolders({});
}

TEST_F(Camera, TheCommandLinePictureArrivesByteForByte) {
  const std::string path = std::string(GLEBNIK_BAKED_ASSETS) + "/Carousel/Bunny/Bunny0.png";
  std::string expected;
  ASSERT_TRUE(engine::FileUtils::readWholeFile(path, expected));
  GameOptions::getInstance().cameraImage = path;
  DesktopCamera::setWebcamSourceForTests("videotestsrc");  // the named file still wins
  EXPECT_EQ(DesktopCamera::getSource(), DesktopCamera::Source::CommandLine);
  take();
  ASSERT_EQ(photos.size(), 1u);
  // The PNG comes through unchanged, neither decoded nor turned into a JPEG as a webcam picture
  // is. Both strings are built with their lengths, so zero bytes are compared too.
  EXPECT_EQ(std::string(photos[0].begin(), photos[0].end()), expected);
}

TEST_F(Camera, ACommandLinePictureThatIsMissingOrNoPictureGivesOneLine) {
  struct Case {
    std::string file;
    std::string line;
  };
  const std::string junk = dir.write("notes.txt", "not a picture");
  // dir.file only names a path, while dir.write above creates the file.
  const std::string missing = dir.file("missing.jpg");
  const Case cases[] = {{missing, "platform: No photo: the picture of --camera-image (" + missing +
                                      ") cannot be read\n"},
                        {junk, "platform: No photo: the picture of --camera-image (" + junk +
                                   ") is not a PNG or JPEG picture\n"}};
  for (const Case& c : cases) {
    GameOptions::getInstance().cameraImage = c.file;
    // A capture for each round, so that each line is compared without the output of the other
    // case.
    testing::internal::CaptureStderr();
    take();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.line);
  }
  EXPECT_TRUE(photos.empty());
}

// The dialog's side is the desktop's own program; a stand-in zenity in PATH answers as the real
// one does (the chosen path on standard output, exit 0; exit 1 when cancelled).
class CameraDialog : public Camera {
 protected:
  void SetUp() override {
    Camera::SetUp();
    // Needed besides DISPLAY: with an opener that does not launch, no file dialog is offered.
    urls.setLaunchEnabled(true);
    ::mkdir(dir.file("bin").c_str(), 0755);
  }
  // A later call replaces the program, so one test can answer first with a file and then with a
  // cancel.
  void fakeZenity(const std::string& script) {
    const std::string path = dir.write("bin/zenity", "#!/bin/sh\n" + script);
    ::chmod(path.c_str(), 0755);
  }
  // It only has to be set, since the fake dialog never opens a window.
  ScopedEnv display{"DISPLAY", std::string(":99")};
  // The fake's folder comes first and so hides a real zenity in /usr/bin. The system folders stay
  // for whatever else has to run.
  ScopedEnv path{"PATH", dir.file("bin") + ":/usr/bin:/bin"};
};

TEST_F(CameraDialog, AChosenFileArrivesAndACancelledDialogGivesNothing) {
  // A webcam ranks above the dialog, so on such a machine the fake would never be asked.
  if (!WebcamStill::findDevices().empty()) GTEST_SKIP() << "a real webcam would be used first";
  const std::string picture = std::string(GLEBNIK_BAKED_ASSETS) + "/Carousel/Bunny/Bunny0.png";
  // The arguments go to a file, which leaves the picture's path as the only thing on standard
  // output.
  fakeZenity("echo \"$@\" > " + dir.file("args") + "\necho '" + picture + "'\n");
  EXPECT_EQ(DesktopCamera::getSource(), DesktopCamera::Source::FileDialog);
  EXPECT_TRUE(PlatformBridge::canCamera());
  take();
  ASSERT_EQ(photos.size(), 1u);
  EXPECT_NE(testing_support::readFile(dir.file("args")).find("--file-selection"),
            std::string::npos);

  fakeZenity("exit 1\n");
  testing::internal::CaptureStderr();
  take();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "platform: No photo: no picture was chosen\n");
  // Still the one photo from the first half; the cancelled dialog added none.
  EXPECT_EQ(photos.size(), 1u);
}

TEST_F(Camera, WithNothingToTakeAPictureWithCanCameraSaysNo) {
  if (!WebcamStill::findDevices().empty()) GTEST_SKIP() << "this machine has a webcam";
  // The fixture's URL opener does not launch: no display, so no dialog either.
  EXPECT_FALSE(PlatformBridge::canCamera());
  testing::internal::CaptureStderr();
  // openCamera may be called even though canCamera said no; it then explains itself and sends no
  // photo.
  take();
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "platform: No photo: this computer has no camera, no file dialog and no "
            "--camera-image\n");
  EXPECT_TRUE(photos.empty());
}

}  // namespace
