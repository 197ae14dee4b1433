/*
 * Plans the bake of the confetti pictures, their particle description and a contact sheet showing
 * the pictures together. plan() only looks at which sources exist and returns products; each
 * carries a build function that the baker runs later on a worker thread, if the product's key has
 * changed. The SVG file names tie the products together: a picture's output name comes from its
 * SVG, and the description may name only pictures made that way.
 */
#include "tools/bake/confetti/confetti_stage.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "tools/bake/confetti/particle_description.h"
#include "tools/bake/core/atomic_file.h"
#include "tools/bake/core/bake_error.h"
#include "tools/bake/gui/contact_sheet.h"
#include "tools/bake/gui/svg_raster.h"
#include "tools/bake/image/png_io.h"

namespace bake {

namespace fs = std::filesystem;

namespace {

constexpr const char* kDescription = "Confetti.plist";
constexpr const char* kBakedFolder = "Shared/Confetti/";
constexpr const char* kPictureFolder = "Confetti/";  // beside the description
constexpr const char* kContactSheet = "contact/confetti.png";

// The square pixel size an SVG declares.
int squareSize(const fs::path& svg) {
  // Sizes are rounded before they are compared, so 63.6 by 64.4 passes as 64, while 64 by 65 is
  // refused.
  SvgSize size = readSvgSize(svg);
  int width = static_cast<int>(std::lround(size.width));
  int height = static_cast<int>(std::lround(size.height));
  if (width != height)
    throw BakeError(svg.string() + ": drawn " + std::to_string(width) + "x" +
                    std::to_string(height) + ", but confetti pieces are drawn square");
  return width;
}

// The result is relative to the description's folder, the form in which textureFileName is
// checked: cnft3.svg gives Confetti/cnft3.png. With kBakedFolder in front it becomes the output
// path.
std::string pictureName(const fs::path& svg) {
  return kPictureFolder + svg.stem().string() + ".png";
}

Product pictureProduct(const fs::path& svg) {
  Product p;
  p.id = "confetti:" + svg.stem().string();
  p.inputs = {svg};
  p.outputs = {kBakedFolder + pictureName(svg)};
  // The lambda outlives this call, so it holds copies. Reading the size here and not while
  // planning makes a bad SVG fail its own product instead of the whole stage.
  p.build = [svg, output = p.outputs[0]](BuildContext& build) {
    int size = squareSize(svg);
    build.writeOutput(output, encodePng(rasteriseSvg(svg, size, size, build.scratch())));
  };
  return p;
}

Product descriptionProduct(const fs::path& description, const std::vector<fs::path>& svgs) {
  std::set<std::string> pictures;
  for (const fs::path& svg : svgs)
    pictures.insert(pictureName(svg));
  Product p;
  p.id = std::string("confetti:") + kDescription;
  p.inputs = {description};
  // The check depends on which pictures exist, not on what they show, so their names enter the key
  // as params and the SVGs are not inputs. Adding or renaming an SVG therefore runs the check
  // again.
  for (const std::string& picture : pictures)
    p.params += picture + ";";
  p.outputs = {std::string(kBakedFolder) + kDescription};
  p.build = [description, pictures, output = p.outputs[0]](BuildContext& build) {
    std::string xml = readFileBytes(description);
    checkParticleDescription(xml, description.string(), pictures);
    build.writeOutput(output, xml);
  };
  return p;
}

Product contactProduct(const std::vector<fs::path>& svgs) {
  Product p;
  p.id = std::string("confetti:") + kContactSheet;
  p.inputs = svgs;
  p.outputs = {kContactSheet};
  p.build = [svgs](BuildContext& build) {
    // cnft2 before cnft10, as a reviewer counts them.
    std::vector<fs::path> ordered = svgs;
    // Length decides first and text only breaks ties, which gives number order as long as the
    // names share a prefix and have no leading zeros.
    std::sort(ordered.begin(), ordered.end(), [](const fs::path& a, const fs::path& b) {
      std::string x = a.stem().string(), y = b.stem().string();
      return x.size() != y.size() ? x.size() < y.size() : x < y;
    });
    std::vector<ContactItem> items;
    for (const fs::path& svg : ordered) {
      int size = squareSize(svg);
      items.push_back({"Shared/Confetti/Confetti", svg.stem().string() + ".png",
                       rasteriseSvg(svg, size, size, build.scratch())});
    }
    build.writeOutput(kContactSheet, drawContactSheet(items, build.scratch()));
  };
  return p;
}

class ConfettiStage : public Stage {
 public:
  std::string name() const override { return "confetti"; }
  // Part of the key of every product here: raise it when the way they are built changes, or old
  // outputs still count as up to date.
  int version() const override { return 1; }

  std::vector<Product> plan(const PlanContext& context) override {
    fs::path folder = context.sources / "confetti";
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) return {};  // a source tree without confetti
    std::vector<fs::path> svgs = context.sourceFiles("confetti", {".svg"});
    fs::path description = folder / kDescription;
    // Once the folder exists, a missing description or a lack of pictures fails the whole plan,
    // and after a failed plan the baker removes no stale outputs.
    if (!fs::is_regular_file(description, ec))
      throw BakeError("confetti: no " + description.string());
    if (svgs.empty()) throw BakeError("confetti: no pictures (*.svg) in " + folder.string());
    std::vector<Product> products;
    for (const fs::path& svg : svgs)
      products.push_back(pictureProduct(svg));
    products.push_back(descriptionProduct(description, svgs));
    products.push_back(contactProduct(svgs));
    return products;
  }
};

}  // namespace

std::unique_ptr<Stage> makeConfettiStage() {
  return std::make_unique<ConfettiStage>();
}

}  // namespace bake
