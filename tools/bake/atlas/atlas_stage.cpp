// Atlases described by recipes, assets/atlases/**/*.atlas, one setting a line:
//
//   output Shared/GUI/gui        path without extension in the baked tree
//   pages numbered               "numbered" (gui0, gui1, …) or "single" (default)
//   format png                   png | png-stored | pkm | pvr | pvr.ccz
//   max 2048                     largest page side
//   padding 2                    extruded pixels around every frame
//   rotation on                  on | off
//   pot on                       power-of-two page sides: on | off
//   from baked GUI/pictures      every .png in that folder of the baked tree (after the
//   from sources art/gui         stages that make pictures) or of assets/; frame name = file
//                                name; several "from" lines add up
//
// Runs after every other stage, so it can pack what they rendered.
#include <sstream>

#include "tools/bake/atlas/atlas_files.h"
#include "tools/bake/core/bake_error.h"
#include "tools/bake/core/source_lines.h"
#include "tools/bake/image/png_io.h"

namespace bake {

namespace fs = std::filesystem;

namespace {

struct AtlasRecipe {
  std::string output;
  bool numbered = false;
  std::string format = "png";
  AtlasOptions options;
  std::vector<fs::path> pictures;
};

bool onOff(const std::string& value, const std::string& where) {
  if (value == "on") return true;
  if (value == "off") return false;
  throw BakeError(where + ": expected on or off, got \"" + value + "\"");
}

AtlasRecipe readRecipe(const fs::path& file, const PlanContext& context) {
  AtlasRecipe recipe;
  for (const auto& [line, where] : readRecipeLines(file)) {
    std::istringstream words(line);
    std::string key, value, extra;
    if (!(words >> key)) continue;
    if (!(words >> value)) throw BakeError(where + ": \"" + key + "\" needs a value");
    try {
      if (key == "output")
        recipe.output = value;
      else if (key == "pages")
        recipe.numbered = value == "numbered";
      else if (key == "format")
        textureFormatFromName(recipe.format = value);
      else if (key == "max")
        recipe.options.maxSize = std::stoi(value);
      else if (key == "padding")
        recipe.options.padding = std::stoi(value);
      else if (key == "rotation")
        recipe.options.allowRotation = onOff(value, where);
      else if (key == "pot")
        recipe.options.powerOfTwo = onOff(value, where);
      else if (key == "from") {
        if (!(words >> extra)) throw BakeError(where + ": from baked|sources FOLDER");
        fs::path root = value == "baked" ? context.out : context.sources;
        if (value != "baked" && value != "sources")
          throw BakeError(where + ": from wants baked or sources");
        std::error_code ec;
        std::vector<fs::path> found;
        for (const auto& entry : fs::directory_iterator(root / extra, ec))
          if (entry.is_regular_file() && entry.path().extension() == ".png" &&
              !entry.path().filename().string().starts_with("."))
            found.push_back(entry.path());
        if (ec) throw BakeError(where + ": no folder " + (root / extra).string());
        std::sort(found.begin(), found.end());
        recipe.pictures.insert(recipe.pictures.end(), found.begin(), found.end());
      } else {
        throw BakeError(where + ": unknown setting \"" + key + "\"");
      }
    } catch (const std::invalid_argument&) {
      throw BakeError(where + ": \"" + value + "\" is not a number");
    }
  }
  if (recipe.output.empty()) throw BakeError(file.string() + ": no output line");
  if (recipe.options.maxSize < 16 || recipe.options.maxSize > 2048)
    throw BakeError(file.string() + ": max must lie between 16 and 2048");
  return recipe;
}

class AtlasStage : public Stage {
 public:
  std::string name() const override { return "atlas"; }
  int version() const override { return 1; }
  std::vector<std::string> after() const override { return {"*"}; }

  std::vector<Product> plan(const PlanContext& context) override {
    std::vector<Product> products;
    for (const fs::path& file : context.sourceFiles("atlases", {".atlas"})) {
      AtlasRecipe recipe = readRecipe(file, context);
      Product p;
      p.id = "atlas:" + recipe.output;
      p.inputs = {file};
      p.inputs.insert(p.inputs.end(), recipe.pictures.begin(), recipe.pictures.end());
      for (const fs::path& picture : recipe.pictures)
        p.params += picture.filename().string() + ";";
      p.build = [recipe](BuildContext& build) {
        std::vector<NamedImage> images;
        for (const fs::path& picture : recipe.pictures)
          images.push_back({picture.filename().string(), readPng(picture)});
        writeAtlasFiles(build, recipe.output, packAtlas(images, recipe.options),
                        textureFormatFromName(recipe.format), recipe.numbered);
      };
      products.push_back(std::move(p));
    }
    return products;
  }
};

}  // namespace

std::unique_ptr<Stage> makeAtlasStage() {
  return std::make_unique<AtlasStage>();
}

}  // namespace bake
