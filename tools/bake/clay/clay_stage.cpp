// The baker's "clay" stage: the shared clay pictures every character uses.
//
//   Shared/Clay/ball_1Y.png … ball_5W.png   the five basic clays, 256 x 256, straight alpha
//   Shared/Clay/clay_ball_grey.png          the grey ball for the three-colour shader
//   Intro/Frames/TOBRIK_logo_00.jpg … _69   the logo intro, 1024 x 512, from assets/clay/logo.clay
//
// Atlas recipes pack them from there. One product per picture, each rendered on one thread:
// the baker already runs products side by side.
#include <cstdio>
#include <memory>

#include "tools/bake/clay/clay_balls.h"
#include "tools/bake/clay/figure_text.h"
#include "tools/bake/clay/image_codec.h"
#include "tools/bake/clay/logo_intro.h"
#include "tools/bake/core/bake_error.h"
#include "tools/bake/core/stage.h"

namespace bake {

namespace fs = std::filesystem;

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

  std::vector<Product> plan(const PlanContext& context) override {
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
    grey.params = std::to_string(clay::kBallSize);
    grey.outputs = {std::string("Shared/Clay/") + clay::kGreyBallFrame};
    grey.build = [output = grey.outputs[0]](BuildContext& build) {
      build.writeOutput(output,
                        clay::encodePng(clay::renderGreyBall(clay::kBallSize, oneThread())));
    };
    products.push_back(std::move(grey));

    fs::path logo = context.sources / "clay" / "logo.clay";
    if (!fs::is_regular_file(logo)) throw BakeError("clay: no " + logo.string());
    for (int frame = 0; frame < clay::kLogoFrames; ++frame) {
      char name[32];
      std::snprintf(name, sizeof name, "TOBRIK_logo_%02d.jpg", frame);
      Product p;
      p.id = std::string("clay:") + name;
      p.inputs = {logo};
      p.params = std::to_string(frame) + " " + std::to_string(clay::kLogoWidth) + "x" +
                 std::to_string(clay::kLogoHeight) + " q" + std::to_string(clay::kJpegQuality);
      p.outputs = {std::string("Intro/Frames/") + name};
      p.build = [logo, frame, output = p.outputs[0]](BuildContext& build) {
        clay::LogoIntro intro = clay::makeLogoIntro(clay::readFigureFile(logo.string()).figure);
        build.writeOutput(output,
                          clay::encodeJpeg(clay::renderLogoFrame(intro, frame, oneThread())));
      };
      products.push_back(std::move(p));
    }
    return products;
  }
};

}  // namespace

std::unique_ptr<Stage> makeClayStage() {
  return std::make_unique<ClayStage>();
}

}  // namespace bake
