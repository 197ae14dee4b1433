/*
 * Prepares the surroundings in which photo card tests run and makes the PNG bytes they feed in.
 * SetUp points the process-wide services (files, settings, language, caches, trace, audio) at the
 * test's own folder and at known starting values, and TearDown puts them back, ending with the
 * search paths that SetUp saved. While a test runs, the engine writes its trace to a file, and
 * records() reads that file back so the test can see what happened. The PNG makers do not depend
 * on the fixture's state.
 */
#include "game/photo/photo_fixture.h"

#include <zlib.h>

#include <fstream>
#include <memory>

#include "app/localizable_string.h"
#include "app/parameters.h"
#include "app/screen_metrics.h"
#include "audio/audio_constructor.h"
#include "engine/audio/audio_engine.h"
#include "engine/audio/offline_audio_backend.h"
#include "engine/io/file_utils.h"
#include "engine/io/settings_store.h"
#include "engine/nodes/sprite_frame_cache.h"
#include "engine/render/texture_cache.h"
#include "engine/services/device_language.h"
#include "engine/trace/trace.h"
#include "finale/ad_animals.h"

namespace photo_test {

namespace {

// Appends the highest byte first, the order PNG uses for its integers: 13 becomes 0, 0, 0, 13.
void putBig(std::vector<uint8_t>& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8)
    out.push_back(static_cast<uint8_t>(v >> shift));
}

}  // namespace

// Encodes by saving to a file and reading the file back. The temporary folder is local, so the
// bytes are read into the result before it goes away.
std::vector<uint8_t> solidPng(int w, int h, engine::Color4B color) {
  std::vector<uint8_t> pixels;
  for (int i = 0; i < w * h; ++i)
    pixels.insert(pixels.end(), {color.r, color.g, color.b, color.a});
  engine::RefPtr<engine::Image> image(engine::Image::create());
  image->initWithRawData(pixels, w, h, engine::PixelFormat::RGBA8888, false);
  testing_support::TempDir temp;
  image->saveToFile(temp.file("solid.png"));
  std::ifstream in(temp.file("solid.png"), std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Builds the file chunk by chunk: length, type, data, checksum. The checksums are real, so a
// reader gets past them and has to judge the picture by its declared size or its lack of data.
std::vector<uint8_t> pngHeaderOnly(uint32_t w, uint32_t h) {
  std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  std::vector<uint8_t> chunk = {'I', 'H', 'D', 'R'};
  putBig(chunk, w);
  putBig(chunk, h);
  chunk.insert(chunk.end(), {8, 6, 0, 0, 0});  // 8-bit RGBA, no interlace
  // The IHDR length counts the data without the four type letters: 4 + 4 for the sides and 5 for
  // the format bytes. The checksum below does cover the type, which is why type and data share one
  // buffer.
  putBig(out, 13);
  out.insert(out.end(), chunk.begin(), chunk.end());
  putBig(out, static_cast<uint32_t>(crc32(0, chunk.data(), static_cast<uInt>(chunk.size()))));
  // A few bytes of picture data and the end: the header promises far more than the file holds.
  for (std::vector<uint8_t> next :
       {std::vector<uint8_t>{'I', 'D', 'A', 'T', 0x78, 0x9c, 0x03, 0x00},
        std::vector<uint8_t>{'I', 'E', 'N', 'D'}}) {
    // The type letters are left out of the length again: IDAT has 8 - 4 = 4 data bytes and IEND
    // has none.
    putBig(out, static_cast<uint32_t>(next.size() - 4));
    out.insert(out.end(), next.begin(), next.end());
    putBig(out, static_cast<uint32_t>(crc32(0, next.data(), static_cast<uInt>(next.size()))));
  }
  return out;
}

void PhotoTest::SetUp() {
  RenderTest::SetUp();
  engine::FileUtils& files = engine::FileUtils::getInstance();
  savedSearchPaths = files.getSearchPaths();
  // The test's folder comes before the baked assets, so a file placed there is found first.
  files.setSearchPaths({dir.path().string(), GLEBNIK_BAKED_ASSETS});
  files.setWritablePath(dir.file("writable"));
  engine::SettingsStore::getInstance().setFilePath(dir.file("settings.json"));
  engine::SettingsStore::getInstance().reset();
  engine::DeviceLanguage::setOverride("en");
  Parameters::resetForTests();
  LocalizableString::resetForTests();
  AudioConstructor::resetForTests();
  AdAnimals::resetForTests();
  // The caches are emptied before the atlases load, so the frames come from the search paths set
  // above and not from an earlier test.
  engine::SpriteFrameCache::getInstance().removeSpriteFrames();
  engine::TextureCache::getInstance().removeAllTextures();
  for (const char* sheet : {"Shared/GUI/gui0.plist", "Shared/GUI/gui1.plist"})
    ASSERT_TRUE(engine::SpriteFrameCache::getInstance().addSpriteFramesWithFile(sheet)) << sheet;
  ASSERT_TRUE(engine::Trace::getInstance().open(dir.file("trace.jsonl")));
  ASSERT_TRUE(engine::AudioEngine::useBackend(std::make_unique<engine::OfflineAudioBackend>()));
  useScreen(1480, 720);
}

void PhotoTest::TearDown() {
  // Audio and trace are closed first, while the renderer and the test's folder still exist; the
  // shared state is reset after the base class has finished.
  engine::AudioEngine::end();
  engine::Trace::getInstance().close();
  RenderTest::TearDown();
  engine::SpriteFrameCache::getInstance().removeSpriteFrames();
  engine::TextureCache::getInstance().removeAllTextures();
  AudioConstructor::resetForTests();
  AdAnimals::resetForTests();
  LocalizableString::resetForTests();
  Parameters::resetForTests();
  engine::DeviceLanguage::clearOverride();
  engine::SettingsStore::getInstance().setFilePath("");
  engine::SettingsStore::getInstance().reset();
  engine::FileUtils::getInstance().setWritablePath("");
  engine::FileUtils::getInstance().setSearchPaths(savedSearchPaths);
}

void PhotoTest::useScreen(int width, int height) {
  const engine::Size size(static_cast<float>(width), static_cast<float>(height));
  // The same size is passed for both arguments. Metrics set here must be in place before a card is
  // created for that screen.
  Parameters::getInstance()->setScreenMetrics(computeScreenMetrics(size, size));
}

// Reads the whole trace again on each call, so a later call also sees newer records. Lines that do
// not parse are skipped instead of throwing, and a trace that cannot be opened gives an empty
// list. A line that does parse must be a JSON object, since value() throws on other types.
std::vector<nlohmann::json> PhotoTest::records(const std::string& kind) const {
  std::vector<nlohmann::json> found;
  std::ifstream in(dir.file("trace.jsonl"));
  std::string line;
  while (std::getline(in, line)) {
    nlohmann::json record = nlohmann::json::parse(line, nullptr, false);
    if (!record.is_discarded() && record.value("kind", "") == kind) found.push_back(record);
  }
  return found;
}

}  // namespace photo_test
