// The baker's "set-pictures" stage, from assets/sets/:
//
//   title_lettering.clay  →  usa/title.png                 the title card's name, in clay letters
//   title_card.clay       →  usa/PIMLOT/HD/-0.plist/.png   the sheet loaded at launch: the title
//                                                          card's picture PIMLOT.png and its
//                                                          blurred copy PIMLOT_b.png
//   finish.txt            →  Shared/Finish/<IMAGE>.jpg     the final scene's promoted characters
//
// The decoration cards of the companion sets are baked with the set list (characters stage).
#include <algorithm>
#include <memory>

#include "tools/bake/atlas/atlas_files.h"
#include "tools/bake/characters/character_pictures.h"
#include "tools/bake/characters/recipe.h"
#include "tools/bake/characters/set_list.h"
#include "tools/bake/clay/clay_error.h"
#include "tools/bake/clay/figure_text.h"
#include "tools/bake/clay/image_codec.h"
#include "tools/bake/clay/logo_still.h"
#include "tools/bake/clay/render.h"
#include "tools/bake/core/bake_error.h"
#include "tools/bake/core/stage.h"
#include "tools/bake/set_pictures/finish_list.h"

namespace bake {

namespace fs = std::filesystem;

namespace {

constexpr int kTitleWidth = 880, kTitleHeight = 260;
constexpr int kCardWidth = 480, kCardHeight = 360;
constexpr float kCardElevation = 38;  // from higher up, so the board shows its face
constexpr int kFinishSize = 320;

// The pixel buffer is copied whole, which relies on both image types storing RGBA in the same
// layout.
Image toBakeImage(const clay::Image& picture) {
  Image image(picture.width, picture.height);
  image.rgba = picture.rgba;
  return image;
}

clay::RenderOptions oneThread() {
  clay::RenderOptions options;
  options.threads = 1;  // products already run in parallel
  return options;
}

// Runs a build body and rethrows a ClayError as a BakeError with the same text, the type the other
// checks in this stage throw. Other exceptions pass through unchanged.
template <typename Body>
void guarded(const Body& body) {
  try {
    body();
  } catch (const clay::ClayError& e) {
    throw BakeError(e.what());
  }
}

// A promoted figure: its own description, or a character's finished figure.
clay::Figure promotedFigure(const fs::path& file) {
  // The extension decides how the file is read, matching the two kinds of path that addFinish can
  // choose. For a recipe, the names of all its pieces are handed to figureOf, so the figure is
  // built complete rather than at some earlier step.
  if (file.extension() == ".clay") return clay::readFigureFile(file.string()).figure;
  characters::Recipe recipe = characters::readRecipe(file);
  std::vector<std::string> all;
  for (const characters::ClayPiece& piece : recipe.pieces)
    all.push_back(piece.name);
  return characters::figureOf(recipe, all);
}

// Plans up to two fixed products and one more per row of finish.txt. Rendering happens inside the
// build functions; planning only looks for files and reads the lists.
class SetPicturesStage : public Stage {
 public:
  std::string name() const override { return "set-pictures"; }
  int version() const override { return 1; }

  std::vector<Product> plan(const PlanContext& context) override {
    std::vector<Product> products;
    fs::path folder = context.sources / "sets";
    fs::path lettering = folder / "title_lettering.clay", card = folder / "title_card.clay";
    // Each source is optional: a missing file drops its product and leaves the others alone.
    if (fs::is_regular_file(lettering)) {
      Product p;
      p.id = "set-pictures:usa/title.png";
      p.inputs = {lettering};
      p.outputs = {"usa/title.png"};
      // The path is captured by value, since the build runs after plan has returned; the figure
      // file is read then, not now.
      p.build = [lettering](BuildContext& build) {
        guarded([&] {
          clay::Figure letters = clay::readFigureFile(lettering.string()).figure;
          build.writeOutput("usa/title.png",
                            clay::encodePng(clay::renderLogoStill(
                                letters, kTitleWidth, kTitleHeight, 0.04f, oneThread())));
        });
      };
      products.push_back(std::move(p));
    }
    if (fs::is_regular_file(card)) {
      Product p;
      p.id = "set-pictures:usa/PIMLOT/HD/-0";
      p.inputs = {card};
      // Records the texture format used in the build below, which neither the input nor the output
      // names show. The two should change together.
      p.params = "png-stored";
      // writeAtlasFiles gets the prefix ending in - and the sheet number follows it, so these
      // names stand for sheet 0 alone.
      p.outputs = {"usa/PIMLOT/HD/-0.plist", "usa/PIMLOT/HD/-0.png"};
      p.build = [card](BuildContext& build) {
        guarded([&] {
          clay::Figure figure = clay::readFigureFile(card.string()).figure;
          // The 0 before the elevation is the yaw, the argument for which addFinish passes the
          // row's own angle; the card is seen straight on, only from higher up.
          clay::Image image = clay::render(
              figure, clay::framing(figure, kCardWidth, kCardHeight, 0.06f, 0, kCardElevation), {},
              oneThread());
          // Both pictures come from one render, so the blurred copy always shows the same view as
          // the sharp one.
          std::vector<NamedImage> pictures = {
              {"PIMLOT.png", toBakeImage(image)},
              {"PIMLOT_b.png", toBakeImage(characters::blurredQuarter(image))}};
          // The launch loads this sheet: stored, to be copied rather than inflated.
          writeAtlasFiles(build, "usa/PIMLOT/HD/-", packAtlas(pictures, AtlasOptions{}),
                          TextureFormat::PngStored, true);
        });
      };
      products.push_back(std::move(p));
    }
    fs::path finish = folder / "finish.txt";
    if (fs::is_regular_file(finish)) addFinish(context, finish, products);
    return products;
  }

 private:
  // Checks each row against the set list and the figure files while planning, so a wrong name
  // stops the bake before any figure of this list is rendered. The set name is only checked here;
  // it has no effect on the picture.
  static void addFinish(const PlanContext& context, const fs::path& finish,
                        std::vector<Product>& products) {
    std::vector<sets::FinishEntry> entries = sets::readFinishList(finish);
    fs::path setsFile = context.sources / "sets" / "sets.txt";
    // Stays empty when sets.txt does not exist, and then the first row fails the check below.
    std::vector<std::string> setNames;
    if (fs::is_regular_file(setsFile))
      for (const characters::SetEntry& set : characters::readSetList(setsFile).sets)
        setNames.push_back(set.name);
    for (const sets::FinishEntry& entry : entries) {
      // Rebuilds the file:line: prefix from the stored line number, so errors found here read like
      // those of readFinishList.
      std::string where = finish.string() + ":" + std::to_string(entry.line) + ": ";
      if (std::find(setNames.begin(), setNames.end(), entry.set) == setNames.end())
        throw BakeError(where + "set " + entry.set + " is not in sets/sets.txt");
      // A description in sets/ wins over a character of the same name: for a figure bob,
      // sets/bob.clay is tried first, then characters/bob/recipe.txt.
      fs::path file = context.sources / "sets" / (entry.figure + ".clay");
      if (!fs::is_regular_file(file))
        file = context.sources / "characters" / entry.figure / "recipe.txt";
      if (!fs::is_regular_file(file))
        throw BakeError(where + "no sets/" + entry.figure + ".clay and no character " +
                        entry.figure);
      std::string out = "Shared/Finish/" + entry.image + ".jpg";
      Product p;
      // Unique for each row, since readFinishList refuses a repeated image name.
      p.id = "set-pictures:" + out;
      p.inputs = {file};
      // The yaw comes from finish.txt, which is not among the inputs, so it is recorded here; a
      // yaw of 30 gives yaw=30.000000. The row's image and figure already show in the output and
      // input paths.
      p.params = "yaw=" + std::to_string(entry.yaw);
      p.outputs = {out};
      // file, out and yaw are copied, because the entry they come from ends with this function.
      p.build = [file, out, yaw = entry.yaw](BuildContext& build) {
        guarded([&] {
          clay::Figure figure = promotedFigure(file);
          clay::Image image = clay::render(
              figure, clay::framing(figure, kFinishSize, kFinishSize, 0.06f, yaw), {}, oneThread());
          build.writeOutput(out, clay::encodeJpeg(image));  // laid over white
        });
      };
      products.push_back(std::move(p));
    }
  }
};

}  // namespace

std::unique_ptr<Stage> makeSetPicturesStage() {
  return std::make_unique<SetPicturesStage>();
}

}  // namespace bake
