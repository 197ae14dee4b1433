// The desktop's gallery: where pictures go, that a name is never reused, and that a kill in
// the middle of a save leaves no half picture under a picture's name.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utime.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/desktop/desktop_gallery.h"
#include "platform/platform_bridge.h"
#include "platform_test.h"
#include "support/scoped_env.h"

namespace {

namespace fs = std::filesystem;
using testing_support::ScopedEnv;

// Checks how DesktopGallery turns picture bytes into files: the folder, the name and extension,
// and what is left when the writing is cut short. The pictures are filler behind a PNG signature,
// which is enough for save to take them. The fixture points HOME and XDG_CONFIG_HOME into the
// temporary folder, so the default gallery lies there, and names() lists finished pictures and
// hidden temporaries apart. The last test goes through the bridge and reads its trace.
std::vector<unsigned char> pngLike(size_t size, unsigned char fill) {
  std::vector<unsigned char> bytes(size, fill);
  const unsigned char signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  // The eight signature bytes are copied whatever the size is, so a caller must ask for at least
  // 8. The smallest picture in these tests has 10.
  std::copy(std::begin(signature), std::end(signature), bytes.begin());
  return bytes;
}

class Gallery : public platform_test::PlatformTest {
 protected:
  std::vector<std::string> names(const std::string& folder, bool hidden = false) const {
    std::vector<std::string> found;
    // The folder may not exist yet, and directory_iterator would throw on it; no folder counts as
    // no files.
    if (!fs::exists(folder)) return found;
    for (const auto& entry : fs::directory_iterator(folder)) {
      const std::string name = entry.path().filename().string();
      // A leading dot marks a temporary. The comparison keeps dotted names when hidden is true and
      // all other names when it is false.
      if ((name[0] == '.') == hidden) found.push_back(name);
    }
    std::sort(found.begin(), found.end());
    return found;
  }
  // Must stay above homeEnv, which is initialized from it.
  std::string home = dir.file("home");
  ScopedEnv homeEnv{"HOME", home};
  ScopedEnv configEnv{"XDG_CONFIG_HOME", dir.file("config")};
};

TEST_F(Gallery, GoesToTheXdgPicturesFolderElsePictures) {
  EXPECT_EQ(DesktopGallery::getFolder(), home + "/Pictures/GLEBNIK");
  // The file is rewritten several times with no reset in between, so getFolder has to read it anew
  // at each call.
  dir.write("config/user-dirs.dirs",
            "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
            "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n");
  EXPECT_EQ(DesktopGallery::getFolder(), home + "/Bilder/GLEBNIK");
  dir.write("config/user-dirs.dirs", "XDG_PICTURES_DIR=\"/srv/photos\"\n");
  // An absolute path is taken as it stands, without the home folder. Only the name is asked for,
  // so nothing is written there.
  EXPECT_EQ(DesktopGallery::getFolder(), "/srv/photos/GLEBNIK");
  // "$HOME/" means the user has no pictures folder: ~/Pictures it is.
  dir.write("config/user-dirs.dirs", "XDG_PICTURES_DIR=\"$HOME/\"\n");
  EXPECT_EQ(DesktopGallery::getFolder(), home + "/Pictures/GLEBNIK");
}

TEST_F(Gallery, EverySaveGetsANewNameAndNothingIsOverwritten) {
  const std::string folder = DesktopGallery::getFolder();
  std::vector<std::string> saved;
  for (unsigned char fill = 1; fill <= 3; ++fill) {
    // Size and fill differ for each save, so mixed-up contents would show: the second file must
    // have 1002 bytes and end in 2.
    const std::vector<unsigned char> bytes = pngLike(1000 + fill, fill);
    saved.push_back(DesktopGallery::save(bytes.data(), bytes.size()));
    ASSERT_FALSE(saved.back().empty());
  }
  EXPECT_EQ(names(folder).size(), 3u);
  for (unsigned char fill = 1; fill <= 3; ++fill) {
    const std::string& path = saved[fill - 1];
    EXPECT_EQ(fs::path(path).parent_path(), folder);
    EXPECT_EQ(fs::path(path).extension(), ".png");
    EXPECT_EQ(fs::path(path).filename().string().rfind("GLEBNIK-", 0), 0u);
    const std::string content = testing_support::readFile(path);
    ASSERT_EQ(content.size(), 1000u + fill);
    EXPECT_EQ(static_cast<unsigned char>(content.back()), fill);
  }
  EXPECT_TRUE(names(folder, true).empty()) << "no temporary is left";
}

TEST_F(Gallery, AFileAlreadyUnderTheNextNameIsKept) {
  const std::vector<unsigned char> first = pngLike(100, 1);
  const std::string path = DesktopGallery::save(first.data(), first.size());
  ASSERT_FALSE(path.empty());
  // Someone else's file where the next two names would go.
  const std::string stem = path.substr(0, path.size() - 4);
  // The stem is the first path without the four characters of ".png", so a first picture a.png
  // puts these files at a-2.png and a-3.png. dir.write takes names relative to its own folder,
  // hence the conversion.
  for (const char* suffix : {"-2.png", "-3.png"})
    dir.write(fs::relative(stem + suffix, dir.path()).string(), "theirs");
  const std::vector<unsigned char> second = pngLike(200, 2);
  const std::string next = DesktopGallery::save(second.data(), second.size());
  ASSERT_FALSE(next.empty());
  // The new name itself is left open; it only has to differ from the taken ones, whose contents
  // are checked next.
  EXPECT_NE(next, stem + "-2.png");
  EXPECT_NE(next, stem + "-3.png");
  EXPECT_EQ(testing_support::readFile(stem + "-2.png"), "theirs");
  EXPECT_EQ(testing_support::readFile(stem + "-3.png"), "theirs");
  EXPECT_EQ(testing_support::readFile(next).size(), 200u);
}

TEST_F(Gallery, JpegKeepsItsExtensionAndOtherBytesAreRefused) {
  const std::vector<unsigned char> jpeg = {0xFF, 0xD8, 0xFF, 0xE0, 1, 2, 3};
  // save is given no name or type, so the extension can only come from the bytes.
  EXPECT_EQ(fs::path(DesktopGallery::save(jpeg.data(), jpeg.size())).extension(), ".jpg");

  struct Bad {
    std::vector<unsigned char> bytes;
    const char* line;
  };
  // The data pointer of an empty vector may be null, so this case also covers a null pointer with
  // size 0.
  const Bad bad[] = {{{}, "platform: Nothing to save to the gallery: the picture is empty\n"},
                     {{'G', 'I', 'F', '8', '9', 'a'},
                      "platform: Not saved to the gallery: the picture is neither PNG nor JPEG\n"}};
  for (const Bad& b : bad) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(DesktopGallery::save(b.bytes.data(), b.bytes.size()), "");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), b.line);
  }
  // The one file is the JPEG from the start of the test; the refused pictures left nothing.
  EXPECT_EQ(names(DesktopGallery::getFolder()).size(), 1u);
}

TEST_F(Gallery, AKillMidWriteLeavesNoHalfPictureAndTheNextSaveCleansUp) {
  const std::string folder = DesktopGallery::getFolder();
  const std::vector<unsigned char> big = pngLike(1 << 20, 7);
  // The kill takes down a whole process, so the write happens in a child and the parent stays to
  // look at the folder.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Set in the child only, so the parent's saves further down run without the hook.
    DesktopGallery::setWriteHookForTests([](size_t written) {
      // SIGKILL cannot be caught, so no cleanup code gets to run. The limit of 65536 bytes is a
      // sixteenth of the 1 MiB picture, which leaves the file well short of its end.
      if (written >= 64 * 1024) ::raise(SIGKILL);
    });
    DesktopGallery::save(big.data(), big.size());
    ::_exit(0);  // not reached: the hook kills the writer first
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  // A normal exit would mean that the hook never fired and the checks below would prove nothing.
  ASSERT_TRUE(WIFSIGNALED(status)) << "the writer was killed mid-write";
  EXPECT_TRUE(names(folder).empty()) << "no picture name was used";
  std::vector<std::string> temporaries = names(folder, true);
  ASSERT_EQ(temporaries.size(), 1u);
  const std::string stale = folder + "/" + temporaries[0];
  EXPECT_LT(fs::file_size(stale), big.size());

  // A fresh temporary may be another save under way; one from minutes ago is not.
  const std::vector<unsigned char> small = pngLike(10, 1);
  ASSERT_FALSE(DesktopGallery::save(small.data(), small.size()).empty());
  EXPECT_TRUE(fs::exists(stale));
  // Sets both file times back by 300 seconds, which makes the temporary look abandoned without a
  // real wait.
  utimbuf old{time(nullptr) - 300, time(nullptr) - 300};
  ASSERT_EQ(utime(stale.c_str(), &old), 0);
  ASSERT_FALSE(DesktopGallery::save(small.data(), small.size()).empty());
  EXPECT_FALSE(fs::exists(stale));
  // The two small pictures; the killed save never became one.
  EXPECT_EQ(names(folder).size(), 2u);
}

TEST_F(Gallery, TheBridgeSavesAndTracesWhereTo) {
  std::vector<unsigned char> bytes = pngLike(50, 3);
  PlatformBridge::saveToGallery(bytes.data(), bytes.size());
  std::vector<nlohmann::json> bridge = traced("bridge");
  // One entry for the request and one for its outcome, in that order.
  ASSERT_EQ(bridge.size(), 2u);
  EXPECT_EQ(bridge[0]["op"], "saveToGallery");
  EXPECT_EQ(bridge[0]["bytes"], 50);
  EXPECT_EQ(bridge[1]["outcome"], "saved");
  const std::string file = bridge[1]["file"];
  EXPECT_EQ(fs::path(file).parent_path(), DesktopGallery::getFolder());
  EXPECT_EQ(testing_support::readFile(file).size(), 50u);
}

}  // namespace
