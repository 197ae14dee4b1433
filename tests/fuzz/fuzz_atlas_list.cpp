// Feeds arbitrary bytes to the atlas loader as the per-character list "Textures.xml" and as the
// carousel's "Carousel/Textures.xml", then loads and removes groups the way the colours screen
// and the carousel do: a group named in the input, one that is not, and every set. A folder of
// its own holds the input and one real atlas ("a.plist" with "a.png", a frame "a_frame.png"), so
// inputs that name it reach the sprite-frame cache. Besides the sanitizers it checks that
// removing what was loaded leaves the cache as it was.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <pugixml.hpp>
#include <string>

#include "app/parameters.h"
#include "app/texture_loader.h"
#include "engine/core/autorelease_pool.h"
#include "engine/io/file_utils.h"
#include "engine/io/settings_store.h"
#include "engine/nodes/sprite_frame_cache.h"
#include "engine/render/image.h"

namespace {

void check(bool condition) {
  if (!condition) __builtin_trap();
}

std::string folder;

void write(const std::string& relative, const std::string& bytes) {
  const std::filesystem::path path = std::filesystem::path(folder) / relative;
  std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

void setUpOnce() {
  char pattern[] = "/tmp/fuzz_atlas_list.XXXXXX";
  folder = mkdtemp(pattern) ? pattern : "/tmp";
  engine::FileUtils::getInstance().setSearchPaths({folder});
  write("a.plist",
        "<plist><dict><key>frames</key><dict><key>a_frame.png</key><dict><key>frame</key>"
        "<string>{{0,0},{4,4}}</string></dict></dict></dict></plist>");
  engine::Image image;
  image.initWithRawData(std::vector<uint8_t>(64, 255), 4, 4, engine::PixelFormat::RGBA8888, false);
  image.saveToFile(folder + "/a.png");
  // Parameters stores the language; keep that out of the machine's own settings.
  engine::SettingsStore::getInstance().setFilePath(folder + "/settings.json");
  Parameters* p = Parameters::getInstance();
  p->layoutScale = 0.5f;
  p->textureScale = 1.0f;
  // The loader's lines go to standard output; they would drown the fuzzer's own.
  if (!std::freopen("/dev/null", "w", stdout)) std::perror("fuzz_atlas_list");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = (setUpOnce(), true);
  (void)ready;
  const std::string text(reinterpret_cast<const char*>(data), size);
  write("Textures.xml", text);
  write("Carousel/Textures.xml", text);

  engine::SpriteFrameCache& cache = engine::SpriteFrameCache::getInstance();
  pugi::xml_document list;
  list.load_buffer(text.data(), text.size());
  const pugi::xml_node first = list.child("Textures").first_child();
  const std::string named = first ? first.name() : "";
  for (const std::string& group : {named, std::string("Nobody")}) {
    TextureLoader::parseAndLoad(group);
    TextureLoader::remove(group);
    check(cache.getSpriteFrameCount() == 0);
  }
  TextureLoader::loadEveryGroup("Carousel/Textures.xml", "SD");
  cache.removeSpriteFramesFromFile("a.plist");
  check(cache.getSpriteFrameCount() == 0);
  engine::AutoreleasePool::getInstance().clear();
  return 0;
}
