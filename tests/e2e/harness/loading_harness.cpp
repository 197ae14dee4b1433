// loading_harness: shows the game's loading scene and keeps it, so that it can be scripted and
// shot like the game (HOST-OPTIONS… are the game's own: --headless, --size, --script, …).
//
// In the game the scene is drawn for one frame only (its callback then builds the next scene
// before another frame is drawn), and a script's shot always lands a frame after the tap that
// opens it; here the callback asks for nothing. The screen metrics and the language are the game's.
#include "app/parameters.h"
#include "app/screen_metrics.h"
#include "engine/core/application.h"
#include "engine/core/director.h"
#include "engine/host/host.h"
#include "engine/host/host_config.h"
#include "menus/loading.h"

namespace {

class LoadingApplication : public engine::Application {
 public:
  bool applicationDidFinishLaunching() override {
    engine::Director* director = engine::Director::getInstance();
    Parameters::getInstance()->setScreenMetrics(
        computeScreenMetrics(director->getVisibleSize(), director->getWinSize()));
    director->runWithScene(Loading::createScene([] {}));
    return true;
  }
};

}  // namespace

int main(int argc, char** argv) {
  engine::HostConfig config;
  config.programName = "loading_harness";
  config.title = "loading harness";
  config.width = 1480;
  config.height = 720;
  config.writableFolder = "glebnik-loading-harness";
  LoadingApplication application;
  return engine::runHost(argc, argv, application, config);
}
