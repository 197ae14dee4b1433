// finale_harness: shows one character's 360 view or its finale on a white screen with the real
// baked assets, so that they can be looked at and scripted like the game:
//
//   finale_harness --character Bunny [--view 360|finale] [--frame N] [--part KEY] HOST-OPTIONS…
//
// The host options are the game's own (--headless, --fixed-step, --size, --assets, --script,
// --screenshot-dir, --trace, --audio-out, …). The character is set up as the clay colours
// screen would: its atlases loaded and its configuration made from its "Start.xml"; then its
// 360 view is built as the modelling scene builds it, which reads its finale description.
// "360" shows picture N and flies the parts in, calling out the part KEY. "finale" runs the
// whole finale on the figure with the confetti, as the final scene does, and posts
// "FINALE_TALKING" when the character starts to talk (for scripts to wait on).
#include <climits>
#include <cstdio>
#include <cstdlib>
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
#include "engine/host/host_config.h"
#include "engine/input/event_dispatcher.h"
#include "engine/io/file_utils.h"
#include "finale/figure360.h"
#include "finale/finale_timeline.h"
#include "lesson/current_animal_config.h"
#include "lesson/figure.h"
#include "modelling/confeti.h"

namespace {

struct HarnessOptions {
  std::string character;
  std::string view = "360";
  int frame = 0;
  std::string part;
};

// The harness's own flags, read by the host with its own.
std::vector<engine::HostFlag> harnessFlags(HarnessOptions& options) {
  auto text = [](std::string& field) {
    return [&field](const std::string& value, std::string*) {
      field = value;
      return true;
    };
  };
  return {{"--character", "NAME", text(options.character)},
          {"--view", "360", text(options.view)},
          {"--frame", "N",
           [&options](const std::string& value, std::string* error) {
             char* end = nullptr;
             const long n = std::strtol(value.c_str(), &end, 10);
             if (end == value.c_str() || *end || n < INT_MIN || n > INT_MAX) {
               *error = "--frame needs a whole number";
               return false;
             }
             options.frame = static_cast<int>(n);
             return true;
           }},
          {"--part", "KEY", text(options.part)}};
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

// The finale on its own: the figure, the confetti, and the timeline hearing "AUDIO_FINISH".
class FinaleLayer : public engine::LayerColor {
 public:
  // Null (with one line) when the character has no finale.
  static FinaleLayer* create() {
    const CurrentAnimalConfig* config = CurrentAnimalConfig::instance;
    if (!config || !config->final360) {
      std::printf("finale_harness: the character has no finale\n");
      return nullptr;
    }
    auto* layer = new FinaleLayer(*config->final360);
    const Parameters& p = *Parameters::getInstance();
    const float W = float(p.visibleWidth), H = float(p.visibleHeight);
    layer->initWithColor({255, 255, 255, 255}, W, H);
    std::vector<std::string> images;
    for (int n = 1; n <= 21; ++n)
      images.push_back("Shared/Confetti/Confetti/cnft" + std::to_string(n) + ".png");
    Confeti* confetti = Confeti::init("Shared/Confetti/Confetti.plist", images);
    confetti->setScale(H / 640);
    confetti->setPosition(W / 2, -0.2f * H);
    layer->addChild(confetti, 25);
    layer->addChild(layer->timeline.getFigure(), 6);
    layer->timeline.onTalking = [] {
      engine::Director::getInstance()->getEventDispatcher().dispatchCustomEvent("FINALE_TALKING");
    };
    layer->timeline.listen(layer);
    layer->runAction(layer->timeline.firstPhase(confetti));
    layer->autorelease();
    return layer;
  }

 private:
  explicit FinaleLayer(const Final360& final360)
      : timeline(final360, FinaleTimeline::createFigure(final360)) {}
  FinaleTimeline timeline;
};

class HarnessApplication : public engine::Application {
 public:
  // The options are filled in by the host before the launch.
  explicit HarnessApplication(const HarnessOptions& options) : options(options) {}

  bool applicationDidFinishLaunching() override {
    if (options.character.empty()) {
      std::fprintf(stderr, "finale_harness: --character NAME is required\n");
      return false;
    }
    engine::Director* director = engine::Director::getInstance();
    Parameters::getInstance()->setScreenMetrics(
        computeScreenMetrics(director->getVisibleSize(), director->getWinSize()));
    TextureLoader::parseAndLoad(options.character);
    if (!configureCharacter(options.character)) return false;
    engine::Scene* scene = engine::Scene::create();
    if (options.view == "360") {
      scene->addChild(View360Layer::create(options));
    } else if (options.view == "finale") {
      // The modelling scene's view reads the finale description, as in the game.
      view = std::make_unique<Figure360>();
      FinaleLayer* finale = FinaleLayer::create();
      if (!finale) return false;
      scene->addChild(finale);
    } else {
      std::fprintf(stderr, "finale_harness: --view is 360 or finale\n");
      return false;
    }
    director->runWithScene(scene);
    return true;
  }

 private:
  const HarnessOptions& options;
  std::unique_ptr<Figure360> view;
};

}  // namespace

int main(int argc, char** argv) {
  HarnessOptions options;
  engine::HostConfig config;
  config.programName = "finale_harness";
  config.title = "finale harness";
  config.width = 1480;
  config.height = 720;
  config.writableFolder = "glebnik-finale-harness";
  config.flags = harnessFlags(options);
  HarnessApplication application(options);
  return engine::runHost(argc, argv, application, config);
}
