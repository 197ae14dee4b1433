// The baker's "intro" stage: the logo animation as the intro scene loads it, one atlas
//
//   Intro/HD/intro.plist + Intro/HD/intro.pkm    frames TOBRIK_logo_00.jpg … TOBRIK_logo_69.jpg
//
// Why it is not an atlas recipe: the 70 frames are drawn straight from assets/clay/logo.clay at
// the atlas's own size, with transparency, so that the packer can trim every frame to its
// letters and shadow; the clay stage's 1024 x 512 JPEGs have neither the size nor the alpha.
//
// - Frames are 800 x 400 (the intro scales them by the screen height: 800 points wide on a
//   1536-high screen). Trimmed, they fit one 4096 x 2048 ETC1 page (4 MB); at 1024 x 512 they
//   would need 4096 x 4096, twice the memory for a scene that lasts three seconds.
// - Identical frames (the empty table at the start, the finished logo at rest) are packed once
//   and named several times in the frame list.
// - ETC1 has no alpha: after packing, the page is laid over white, the intro's background, so
//   the trimmed edges and the space between frames are white, like the scene behind them.
// - The frame names keep ".jpg": the intro asks for those names.
#include <cstdio>
#include <map>
#include <memory>

#include "tools/bake/atlas/atlas_files.h"
#include "tools/bake/clay/figure_text.h"
#include "tools/bake/clay/logo_intro.h"
#include "tools/bake/clay/pose_compare.h"
#include "tools/bake/clay/render.h"
#include "tools/bake/core/bake_error.h"
#include "tools/bake/core/stage.h"

namespace bake {

namespace fs = std::filesystem;

namespace {

constexpr int kFrameWidth = 800;
constexpr int kFrameHeight = 400;
constexpr int kPageMax = 4096;
constexpr const char* kOutput = "Intro/HD/intro";

std::string frameName(int frame) {
  char name[32];
  std::snprintf(name, sizeof name, "TOBRIK_logo_%02d.jpg", frame);
  return name;
}

// The frame list of one page gets the names of the duplicates, at their original's place.
void addDuplicateNames(AtlasPage& page, const std::map<std::string, std::string>& originalOf) {
  std::map<std::string, AtlasFrame> byName;
  for (const AtlasFrame& frame : page.frames)
    byName[frame.name] = frame;
  for (const auto& [copy, original] : originalOf) {
    AtlasFrame frame = byName.at(original);
    frame.name = copy;
    byName[copy] = frame;
  }
  page.frames.clear();
  for (auto& [name, frame] : byName)
    page.frames.push_back(frame);
}

void buildIntroAtlas(BuildContext& build, const fs::path& logo) {
  std::vector<NamedImage> unique;
  std::map<std::string, std::string> originalOf;  // duplicate frame -> the frame packed
  const clay::LogoIntro intro =
      clay::makeLogoIntro(clay::readFigureFile(logo.string()).figure, kFrameWidth, kFrameHeight);
  // Frames whose pose repeats an earlier one's exactly (the empty table before the first drop,
  // the letters standing still at the end) are rendered once and copied.
  std::vector<clay::Pose> poses;
  std::vector<int> rendered, sourceOf;
  for (int frame = 0; frame < clay::kLogoFrames; ++frame) {
    poses.push_back(clay::logoPose(intro, frame));
    int source = frame;
    for (int earlier : rendered)
      if (clay::identicalPoses(poses[size_t(earlier)], poses.back())) source = earlier;
    if (source == frame) rendered.push_back(frame);
    sourceOf.push_back(source);
  }
  // One frame per thread: a frame's pixels do not depend on how it was split.
  std::vector<Image> pictures(clay::kLogoFrames);
  clay::RenderOptions oneThread;
  oneThread.threads = 1;
  build.parallelFor(static_cast<int>(rendered.size()), [&](int i) {
    int frame = rendered[size_t(i)];
    pictures[size_t(frame)] =
        clay::render(intro.letters, intro.view, poses[size_t(frame)], oneThread);
  });
  for (int frame = 0; frame < clay::kLogoFrames; ++frame)
    if (sourceOf[size_t(frame)] != frame)
      pictures[size_t(frame)] = pictures[size_t(sourceOf[size_t(frame)])];
  for (int frame = 0; frame < clay::kLogoFrames; ++frame) {
    Image& picture = pictures[static_cast<size_t>(frame)];
    const NamedImage* same = nullptr;
    for (const NamedImage& earlier : unique)
      if (earlier.image == picture) same = &earlier;
    if (same)
      originalOf[frameName(frame)] = same->name;
    else
      unique.push_back({frameName(frame), std::move(picture)});
  }
  AtlasOptions options;
  options.maxSize = kPageMax;
  std::vector<AtlasPage> pages = packAtlas(unique, options);
  if (pages.size() != 1)
    throw BakeError(std::string(kOutput) + ": the logo frames need " +
                    std::to_string(pages.size()) + " pages of " + std::to_string(kPageMax));
  pages[0].texture = flattenOnto(pages[0].texture, 255, 255, 255);
  addDuplicateNames(pages[0], originalOf);
  writeAtlasFiles(build, kOutput, pages, TextureFormat::Pkm, false);
}

class IntroStage : public Stage {
 public:
  std::string name() const override { return "intro"; }
  int version() const override { return 1; }

  std::vector<Product> plan(const PlanContext& context) override {
    const fs::path logo = context.sources / "clay" / "logo.clay";
    if (!fs::is_regular_file(logo)) throw BakeError("intro: no " + logo.string());
    Product p;
    p.id = "intro:atlas";
    p.inputs = {logo};
    p.params = std::to_string(kFrameWidth) + "x" + std::to_string(kFrameHeight) + " max " +
               std::to_string(kPageMax);
    p.outputs = {std::string(kOutput) + ".plist", std::string(kOutput) + ".pkm"};
    p.build = [logo](BuildContext& build) { buildIntroAtlas(build, logo); };
    p.weight = double(clay::kLogoFrames) * kFrameWidth * kFrameHeight;
    return {std::move(p)};
  }
};

}  // namespace

std::unique_ptr<Stage> makeIntroStage() {
  return std::make_unique<IntroStage>();
}

}  // namespace bake
