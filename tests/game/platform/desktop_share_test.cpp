// Sharing on the desktop: the picture is handed to the desktop's opener as one argument (never
// through a shell), and recorded with its text; headless it is only recorded.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "platform/platform_bridge.h"
#include "platform_test.h"
#include "support/scoped_env.h"

namespace {

using testing_support::ScopedEnv;

class Share : public platform_test::PlatformTest {
 protected:
  nlohmann::json lastOutcome() const {
    std::vector<nlohmann::json> bridge = traced("bridge");
    return bridge.empty() ? nlohmann::json() : bridge.back();
  }
};

TEST_F(Share, HeadlessItIsRecordedWithItsText) {
  const std::string card = dir.write("tobrik.png", "png");
  PlatformBridge::sharePhoto(card, "Look what I made!");
  const nlohmann::json outcome = lastOutcome();
  EXPECT_EQ(outcome["outcome"], "recorded");
  EXPECT_EQ(outcome["text"], "Look what I made!");
}

TEST_F(Share, AMissingPictureIsNotSharedAndSaysSo) {
  testing::internal::CaptureStderr();
  PlatformBridge::sharePhoto(dir.file("gone.png"), "text");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "platform: Nothing to share: the picture " +
                                                        dir.file("gone.png") + " does not exist\n");
  EXPECT_EQ(lastOutcome()["outcome"], "missing file");
}

TEST_F(Share, WithADisplayThePictureGoesToTheOpenerAsOneArgument) {
  urls.setLaunchEnabled(true);
  ::mkdir(dir.file("bin").c_str(), 0755);
  const std::string record = dir.file("opened");
  // Stands in for xdg-open: writes how many arguments it got and the first one.
  const std::string opener =
      dir.write("bin/xdg-open", "#!/bin/sh\nprintf '%s|%s' \"$#\" \"$1\" > " + record + ".tmp\n" +
                                    "mv " + record + ".tmp " + record + "\n");
  ::chmod(opener.c_str(), 0755);
  ScopedEnv display("DISPLAY", std::string(":99"));
  ScopedEnv path("PATH", dir.file("bin") + ":/usr/bin:/bin");
  const std::string card = dir.write("my card; $(touch pwned) 'x'.png", "png");
  PlatformBridge::sharePhoto(card, "text");
  EXPECT_EQ(lastOutcome()["outcome"], "handed to xdg-open");
  // The opener runs on its own; give it a moment to write.
  for (int i = 0; i < 200 && access(record.c_str(), F_OK) != 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(testing_support::readFile(record), "1|" + card);
  EXPECT_NE(access(dir.file("pwned").c_str(), F_OK), 0) << "nothing in the name ran";
}

}  // namespace
