// PNG and JPEG output: pictures survive the round trip, the bytes never change from run to
// run, and a file is either fully replaced or left as it was.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "support/temp_dir.h"
#include "tools/bake/clay/clay_error.h"
#include "tools/bake/clay/image_codec.h"
#include "tools/bake/core/atomic_file.h"

namespace clay {
namespace {

namespace fs = std::filesystem;

Image gradient(int w, int h) {
  Image image(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t* p = image.at(x, y);
      p[0] = static_cast<uint8_t>(x * 255 / w);
      p[1] = static_cast<uint8_t>(y * 255 / h);
      p[2] = 77;
      p[3] = static_cast<uint8_t>((x + y) * 255 / (w + h));
    }
  return image;
}

std::vector<std::string> filesIn(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(Png, RoundTripKeepsStraightAlphaExactly) {
  testing_support::TempDir dir;
  Image image = gradient(37, 21);
  writePng(dir.file("out/picture.png"), image);  // the folder is created
  Image back = readPng(dir.file("out/picture.png"));
  EXPECT_EQ(back.width, 37);
  EXPECT_EQ(back.height, 21);
  EXPECT_EQ(back.rgba, image.rgba);
}

TEST(Png, BytesAreTheSameEveryTimeAndCarryNoTimestamp) {
  Image image = gradient(16, 16);
  std::string a = encodePng(image);
  EXPECT_EQ(a, encodePng(image));
  EXPECT_EQ(a.compare(1, 3, "PNG"), 0);
  EXPECT_EQ(a.find("tIME"), std::string::npos);
}

TEST(Jpeg, EncodesOnWhiteAtAFixedQuality) {
  Image clear(64, 32);  // fully transparent
  std::string bytes = encodeJpeg(clear);
  ASSERT_GT(bytes.size(), 4u);
  EXPECT_EQ(static_cast<unsigned char>(bytes[0]), 0xFF);
  EXPECT_EQ(static_cast<unsigned char>(bytes[1]), 0xD8);
  EXPECT_EQ(bytes, encodeJpeg(clear));
  Image dark(64, 32);
  for (size_t i = 3; i < dark.rgba.size(); i += 4)
    dark.rgba[i] = 255;
  EXPECT_NE(bytes, encodeJpeg(dark));
  EXPECT_NE(encodeJpeg(dark, 90), encodeJpeg(dark, 40));
}

TEST(Codec, RefusesEmptyOrMalformedPictures) {
  EXPECT_THROW(encodePng(Image()), ClayError);
  EXPECT_THROW(encodeJpeg(Image()), ClayError);
  Image broken(4, 4);
  broken.rgba.resize(10);
  EXPECT_THROW(encodePng(broken), ClayError);
}

TEST(AtomicWrite, ReplacesTheOldFileAndLeavesNoTemporary) {
  testing_support::TempDir dir;
  std::string target = dir.write("ball.png", "old bytes");
  writePng(target, gradient(8, 8));
  EXPECT_EQ(readPng(target).rgba, gradient(8, 8).rgba);
  EXPECT_EQ(filesIn(dir.path()), std::vector<std::string>{"ball.png"});
}

TEST(AtomicWrite, AFailedWriteKeepsTheOldFileAndLeavesNoTemporary) {
  testing_support::TempDir dir;
  std::string target = dir.write("keep/ball.png", "old bytes");
  // A folder that refuses new files: the temporary cannot be made, the target stays.
  ASSERT_EQ(::chmod(dir.file("keep").c_str(), 0555), 0);
  bool refused = ::access(dir.file("keep").c_str(), W_OK) != 0;  // root may write anyway
  if (refused) {
    EXPECT_THROW(writePng(target, gradient(8, 8)), ClayError);
    EXPECT_EQ(testing_support::readFile(target), "old bytes");
    EXPECT_EQ(filesIn(dir.file("keep")), std::vector<std::string>{"ball.png"});
  }
  ::chmod(dir.file("keep").c_str(), 0755);
  // A target whose folder is a file fails the same way whoever runs the test.
  dir.write("plain", "x");
  try {
    bake::writeFileAtomically(dir.file("plain/ball.png"), "new");
    ADD_FAILURE() << "wrote below a plain file";
  } catch (const ClayError& e) {
    EXPECT_EQ(std::string(e.what()).find('\n'), std::string::npos);
    EXPECT_NE(std::string(e.what()).find("plain"), std::string::npos);
  }
  EXPECT_EQ(testing_support::readFile(dir.file("plain")), "x");
  // A target that is a folder cannot be replaced by a file: the rename fails, nothing is left.
  fs::create_directories(dir.file("folder.png/inner"));
  EXPECT_THROW(bake::writeFileAtomically(dir.file("folder.png"), "new"), ClayError);
  EXPECT_TRUE(fs::is_directory(dir.file("folder.png/inner")));
  for (const std::string& name : filesIn(dir.path()))
    EXPECT_EQ(name.find(".tmp"), std::string::npos) << name;
}

TEST(ReadPng, NamesAFileThatIsNotAPicture) {
  testing_support::TempDir dir;
  std::string path = dir.write("fake.png", "not a png");
  try {
    readPng(path);
    ADD_FAILURE() << "read a fake PNG";
  } catch (const ClayError& e) {
    EXPECT_EQ(std::string(e.what()).rfind("cannot read " + path, 0), 0u);
  }
}

}  // namespace
}  // namespace clay
