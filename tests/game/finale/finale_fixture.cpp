/*
 * Gives every finale test its own font, empty text table and sounds on top of the lesson fixture,
 * and builds the XML, pictures and audio that a test's character needs. The base SetUp runs first
 * and the base TearDown last, so the additions here live inside the lesson fixture's lifetime.
 * Tests write their assets, run the stage, then read events back through posted(), which counts
 * from the frame markStart() saved.
 */
#include "game/finale/finale_fixture.h"

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "app/fonts.h"
#include "engine/nodes/font.h"
#include "engine/render/image.h"
#include "support/json_lines.h"
#include "support/wav_bytes.h"

namespace finale_test {

std::string images(const std::vector<std::string>& names) {
  std::string xml;
  for (const std::string& name : names)
    xml += "<img src=\"" + name + "\"/>";
  return xml;
}

// Only numbers below 10 get a leading zero, so a count of 12 ends in "10.png", "11.png", and a
// count of zero gives an empty list.
std::vector<std::string> numbered(const std::string& prefix, int count) {
  std::vector<std::string> names;
  for (int i = 0; i < count; ++i)
    names.push_back(prefix + (i < 10 ? "0" : "") + std::to_string(i) + ".png");
  return names;
}

void FinaleTest::SetUp() {
  LessonTest::SetUp();
  engine::Font::purgeCache();  // fonts are cached by name, and every test has its own files
  const std::filesystem::path font = dir.path() / "assets" / kLatinAppFont;
  // copy_file does not create directories and throws if the target's folder is absent.
  std::filesystem::create_directories(font.parent_path());
  std::filesystem::copy_file("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", font);
  APP_FONT = kLatinAppFont;
  // An empty table: every text shows its key, and no line says the table is missing.
  writeAsset("Localizable.xml", "<LocalizableString/>");
  for (const char* sound : {"SOUND_DESIGN/360_v1.wav", "SOUND_DESIGN/FireWorks.mp3"})
    addSound(sound);
}

void FinaleTest::TearDown() {
  engine::Font::purgeCache();
  LessonTest::TearDown();
}

void FinaleTest::write360(const std::string& xml) {
  writeAsset("Bear/360.xml", xml);
}

void FinaleTest::writeFinish(const std::string& xml) {
  writeAsset("Bear/Finish.xml", xml);
}

void FinaleTest::addFrames(const std::vector<std::string>& names) {
  for (const std::string& name : names)
    addFrame(name);
}

// Also registers the turn pictures as frames, so the returned XML names only pictures that exist.
std::string FinaleTest::mode360(int count, const std::string& parts) {
  const std::vector<std::string> turn = numbered("Bear_360_", count);
  addFrames(turn);
  return "<Mode360><Figure360>" + images(turn) + "</Figure360>" + parts + "</Mode360>";
}

int FinaleTest::countOf(const std::string& text, const std::string& what) {
  int n = 0;
  // The search moves on by one character, so overlapping matches count: "aa" is found twice in
  // "aaa".
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
    ++n;
  return n;
}

void FinaleTest::addSoundOf(const std::string& path, double seconds) {
  writeAsset(path, wav_bytes::wav16(1, 22050, wav_bytes::sine(440, seconds, 22050)));
}

void FinaleTest::writePng(const std::string& path, int w, int h, engine::Color4B color) {
  std::vector<uint8_t> pixels;
  for (int i = 0; i < w * h; ++i)
    pixels.insert(pixels.end(), {color.r, color.g, color.b, color.a});
  engine::Image image;
  ASSERT_TRUE(image.initWithRawData(std::move(pixels), w, h, engine::PixelFormat::RGBA8888, false));
  const std::filesystem::path file = dir.path() / "assets" / path;
  std::filesystem::create_directories(file.parent_path());
  ASSERT_TRUE(image.saveToFile(file.string()));
}

std::vector<Posted> FinaleTest::posted(const std::string& name) const {
  std::vector<Posted> events;
  for (const nlohmann::json& record :
       testing_support::readTrace(dir.file("trace.jsonl"), "event")) {
    if (record.value("name", "") != name) continue;
    const int64_t at = static_cast<int64_t>(record.value("frame", uint64_t{0}));
    // The subtraction is signed because an event from before the start would wrap around in
    // unsigned arithmetic. With startFrame 100, a record of frame 100 gives 1 and one of frame 98
    // gives -1.
    events.push_back({record.value("payload", ""), static_cast<int>(at - int64_t(startFrame)) + 1});
  }
  return events;
}

}  // namespace finale_test
