// finale_harness: shows one character's 360 view (and, later, its finale) on a white screen
// with the real baked assets, so that it can be looked at and scripted like the game:
//
//   finale_harness --character Bunny [--view 360] [--frame N] [--part KEY] HOST-OPTIONS…
//
// The host options are the game's own (--headless, --fixed-step, --size, --assets, --script,
// --screenshot-dir, --trace, …). The character is set up as the clay colours screen would:
// its atlases loaded and its configuration made from its "Start.xml". The 360 view shows
// picture N and flies its parts in, calling out the part KEY.
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "app/parameters.h"
#include "app/screen_metrics.h"
#include "app/texture_loader.h"
#include "engine/core/application.h"
#include "engine/core/director.h"
#include "engine/core/layer_color.h"
#include "engine/core/scene.h"
#include "engine/host/host.h"
#include "engine/io/file_utils.h"
#include "finale/figure360.h"
#include "lesson/current_animal_config.h"
#include "lesson/figure.h"

namespace {

struct HarnessOptions {
  std::string character;
  std::string view = "360";
  int frame = 0;
  std::string part;
};

// Takes the harness's own options out of the command line and leaves the host's.
bool takeOptions(std::vector<std::string>& args, HarnessOptions& options) {
  std::vector<std::string> rest;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    const bool own = a == "--character" || a == "--view" || a == "--frame" || a == "--part";
    if (!own) {
      rest.push_back(a);
      continue;
    }
    if (i + 1 >= args.size()) {
      std::fprintf(stderr, "finale_harness: %s needs a value\n", a.c_str());
      return false;
    }
    const std::string& value = args[++i];
    if (a == "--character") options.character = value;
    if (a == "--view") options.view = value;
    if (a == "--frame") options.frame = std::atoi(value.c_str());
    if (a == "--part") options.part = value;
  }
  args = rest;
  if (options.character.empty()) {
    std::fprintf(stderr, "finale_harness: --character NAME is required\n");
    return false;
  }
  return true;
}

// The configuration the clay colours screen makes from "<Character>/Start.xml".
bool configureCharacter(const std::string& name) {
  pugi::xml_document start;
  const std::string text = engine::FileUtils::getInstance().getStringFromFile(name + "/Start.xml");
  if (!start.load_buffer(text.data(), text.size())) {
    std::printf("finale_harness: cannot read %s/Start.xml\n", name.c_str());
    return false;
  }
  const pugi::xml_node root = start.child("Start");
  const Parameters& p = *Parameters::getInstance();
  Figure* figure =
      Figure::createWithSpriteFrameName(root.child("img").attribute("src").as_string());
  const engine::Size size = figure ? engine::Size(figure->getContentSize().width * p.textureScale,
                                                  figure->getContentSize().height * p.textureScale)
                                   : engine::Size();
  CurrentAnimalConfig::create(
      name, root.child("Color").attribute("hex").as_string(),
      {root.attribute("anchorPointX").as_float(), root.attribute("anchorPointY").as_float()}, size,
      float(root.attribute("persOffsetX").as_double() * p.layoutScale),
      float(root.attribute("persOffsetY").as_double() * p.layoutScale));
  return true;
}

class View360Layer : public engine::LayerColor {
 public:
  static View360Layer* create(const HarnessOptions& options) {
    auto* layer = new View360Layer();
    const Parameters& p = *Parameters::getInstance();
    layer->initWithColor({255, 255, 255, 255}, float(p.visibleWidth), float(p.visibleHeight));
    for (engine::Node* node : layer->view.getNodes())
      layer->addChild(node, dynamic_cast<Figure*>(node) ? 6 : 15);
    layer->view.showWithIndex(options.frame);
    layer->runAction(layer->view.prepare360(options.part));
    layer->autorelease();
    return layer;
  }

 private:
  View360Layer() = default;
  Figure360 view;
};

class HarnessApplication : public engine::Application {
 public:
  explicit HarnessApplication(HarnessOptions options) : options(std::move(options)) {}

  bool applicationDidFinishLaunching() override {
    engine::Director* director = engine::Director::getInstance();
    Parameters::getInstance()->setScreenMetrics(
        computeScreenMetrics(director->getVisibleSize(), director->getWinSize()));
    TextureLoader::parseAndLoad(options.character);
    if (!configureCharacter(options.character)) return false;
    engine::Scene* scene = engine::Scene::create();
    scene->addChild(View360Layer::create(options));
    director->runWithScene(scene);
    return true;
  }

 private:
  HarnessOptions options;
};

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  HarnessOptions options;
  if (!takeOptions(args, options)) return 2;
  std::vector<char*> hostArgv = {argv[0]};
  for (std::string& a : args)
    hostArgv.push_back(a.data());
  HarnessApplication application(options);
  return engine::runHost(static_cast<int>(hostArgv.size()), hostArgv.data(), application);
}
