// The baker's "clay" stage: the shared clay pictures every character uses.
//
//   Shared/Clay/ball_1Y.png … ball_5W.png   the five basic clays, 256 x 256, straight alpha
//   Shared/Clay/clay_ball_grey.png          the grey ball for the three-colour shader
//
// Atlas recipes pack them from there. One product per picture, each rendered on one thread:
// the baker already runs products side by side. (The logo intro's frames are drawn by the
// intro stage, straight into the intro's atlas.)
#include <memory>

#include "tools/bake/clay/clay_balls.h"
#include "tools/bake/clay/image_codec.h"
#include "tools/bake/core/bake_error.h"
#include "tools/bake/core/stage.h"

namespace bake {

namespace {

clay::RenderOptions oneThread() {
  clay::RenderOptions options;
  options.threads = 1;
  return options;
}

class ClayStage : public Stage {
 public:
  std::string name() const override { return "clay"; }
  int version() const override { return 1; }

  std::vector<Product> plan(const PlanContext&) override {
    std::vector<Product> products;
    for (const clay::BasicClay& ball : clay::basicClays()) {
      Product p;
      p.id = "clay:" + ball.frame;
      p.params = ball.color + " " + std::to_string(clay::kBallSize);
      p.outputs = {"Shared/Clay/" + ball.frame};
      p.build = [ball, output = p.outputs[0]](BuildContext& build) {
        build.writeOutput(output, clay::encodePng(clay::renderClayBall(ball.color, clay::kBallSize,
                                                                       oneThread())));
      };
      products.push_back(std::move(p));
    }
    Product grey;
    grey.id = std::string("clay:") + clay::kGreyBallFrame;
    grey.params = std::to_string(clay::kBallSize) + " standing on its lowest row";
    grey.outputs = {std::string("Shared/Clay/") + clay::kGreyBallFrame};
    grey.build = [output = grey.outputs[0]](BuildContext& build) {
      build.writeOutput(output,
                        clay::encodePng(clay::renderGreyBall(clay::kBallSize, oneThread())));
    };
    products.push_back(std::move(grey));

    return products;
  }
};

}  // namespace

std::unique_ptr<Stage> makeClayStage() {
  return std::make_unique<ClayStage>();
}

}  // namespace bake
