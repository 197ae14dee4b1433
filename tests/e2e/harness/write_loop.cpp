// write_loop: writes the settings and the photo card export 100 times, one pair a frame, so
// that a test can kill it at any moment and look at what is left:
//
//   write_loop --start N HOST-OPTIONS…
//
// Write i (1…100) stores N + i under "WRITE_LOOP" in the settings store, then renders a card
// whose red channel is (N + i) % 256 and saves it as the photo card's "tobrik.png" in the
// writable folder, the way the card export saves it; then prints N + i on its own line.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/core/application.h"
#include "engine/core/director.h"
#include "engine/core/layer_color.h"
#include "engine/core/ref_ptr.h"
#include "engine/core/scene.h"
#include "engine/host/host.h"
#include "engine/host/host_config.h"
#include "engine/io/file_utils.h"
#include "engine/io/settings_store.h"
#include "engine/render/render_texture.h"
#include "photo/share_scene.h"

namespace {

constexpr int kWrites = 100;
constexpr int kCardWidth = 320, kCardHeight = 240;

class WriteLoopLayer : public engine::LayerColor {
 public:
  explicit WriteLoopLayer(int start) : start(start) {}

  void update(float) override {
    if (written == kWrites) return;
    const int value = start + ++written;
    engine::SettingsStore::getInstance().setIntegerForKey("WRITE_LOOP", value);
    engine::RefPtr<engine::LayerColor> card(engine::LayerColor::create(
        {static_cast<uint8_t>(value % 256), 40, 200, 255}, kCardWidth, kCardHeight));
    engine::RefPtr<engine::RenderTexture> target(
        engine::RenderTexture::create(kCardWidth, kCardHeight));
    target->render(card.get());
    const std::string path =
        engine::FileUtils::getInstance().getWritablePath() + ShareScene::kExportFile;
    if (!target->saveToFile(path))
      std::fprintf(stderr, "write_loop: %s not written\n", path.c_str());
    std::printf("%d\n", value);
    std::fflush(stdout);
  }

 private:
  int start;
  int written = 0;
};

class WriteLoopApplication : public engine::Application {
 public:
  explicit WriteLoopApplication(const int& start) : start(start) {}

  bool applicationDidFinishLaunching() override {
    engine::Scene* scene = engine::Scene::create();
    auto* layer = new WriteLoopLayer(start);
    layer->initWithColor({255, 255, 255, 255}, kCardWidth, kCardHeight);
    layer->autorelease();
    scene->addChild(layer);
    layer->scheduleUpdate();
    engine::Director::getInstance()->runWithScene(scene);
    return true;
  }

 private:
  const int& start;
};

}  // namespace

int main(int argc, char** argv) {
  int start = 0;
  engine::HostConfig config;
  config.programName = "write_loop";
  config.title = "write loop";
  config.width = kCardWidth;
  config.height = kCardHeight;
  config.writableFolder = "glebnik-write-loop";
  config.flags = {{"--start", "N", [&start](const std::string& value, std::string* error) {
                     char* end = nullptr;
                     const long n = std::strtol(value.c_str(), &end, 10);
                     if (end == value.c_str() || *end || n < 0 || n > 1000000) {
                       *error = "--start needs a whole number from 0 to 1000000";
                       return false;
                     }
                     start = static_cast<int>(n);
                     return true;
                   }}};
  WriteLoopApplication application(start);
  return engine::runHost(argc, argv, application, config);
}
