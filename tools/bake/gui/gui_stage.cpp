// The "gui" stage: the interface art of assets/gui/ (see gui_list.h and assets/gui/STYLE.md).
// Each sheet of the list becomes one atlas page, each file entry one picture, and the whole
// art also goes onto the reviewers' contact sheet contact/gui.png.
#include <memory>
#include <set>

#include "tools/bake/atlas/atlas_files.h"
#include "tools/bake/clay/clay_error.h"
#include "tools/bake/clay/figure_text.h"
#include "tools/bake/clay/logo_still.h"
#include "tools/bake/core/bake_error.h"
#include "tools/bake/core/spawn.h"
#include "tools/bake/gui/contact_sheet.h"
#include "tools/bake/gui/gui_list.h"
#include "tools/bake/gui/gui_stage.h"
#include "tools/bake/gui/svg_raster.h"
#include "tools/bake/image/jpeg_io.h"
#include "tools/bake/image/png_io.h"

namespace bake {

namespace fs = std::filesystem;

namespace {

constexpr const char* kContactSheet = "contact/gui.png";
// The interface pages are photographs of paper; a little more than the clay frames get.
constexpr int kGuiJpegQuality = 92;

// Interface frames are few and large; unrotated frames keep the sheets easy to inspect.
AtlasOptions sheetOptions() {
  AtlasOptions options;
  options.maxSize = 2048;
  options.padding = 2;
  options.allowRotation = false;
  options.powerOfTwo = true;
  return options;
}

void requireRasteriser() {
  if (!programExists("rsvg-convert"))
    throw BakeError("rsvg-convert not found in PATH (Debian package librsvg2-bin)");
}

// Inputs and parameters of a product that draws `pictures`.
void describe(Product& product, const GuiList& list, const std::vector<GuiPicture>& pictures) {
  product.inputs = {list.file};
  std::set<fs::path> svgs;
  for (const GuiPicture& p : pictures) {
    if (svgs.insert(p.svg).second) product.inputs.push_back(p.svg);
    product.params += p.sheet + " " + p.name + " " + std::to_string(p.width) + "x" +
                      std::to_string(p.height) + " " +
                      p.svg.lexically_relative(list.file.parent_path()).string() + ";";
  }
}

// The clay logo is modelled, not drawn: a ".clay" source goes through the clay renderer.
Image drawClay(const GuiPicture& picture) {
  try {
    clay::RenderOptions options;
    options.threads = 1;  // the baker already runs products side by side
    return clay::renderLogoStill(clay::readFigureFile(picture.svg.string()).figure, picture.width,
                                 picture.height, 0.05f, options);
  } catch (const clay::ClayError& e) {
    throw BakeError(picture.svg.string() + ": " + e.what());
  }
}

Image draw(const GuiPicture& picture, const BuildContext& build) {
  if (picture.svg.extension() == ".clay") return drawClay(picture);
  return rasteriseSvg(picture.svg, picture.width, picture.height, build.scratch());
}

Product sheetProduct(const GuiList& list, const GuiSheet& sheet) {
  std::vector<GuiPicture> frames = list.framesOf(sheet.name);
  Product p;
  p.id = "gui:" + sheet.path;
  describe(p, list, frames);
  p.params += "png-stored;";
  p.outputs = {sheet.path + ".plist", sheet.path + ".png"};
  p.build = [sheet, frames](BuildContext& build) {
    if (frames.empty()) throw BakeError("sheet " + sheet.name + " has no frames");
    requireRasteriser();
    std::vector<NamedImage> images;
    for (const GuiPicture& frame : frames)
      images.push_back({frame.name, draw(frame, build)});
    std::vector<AtlasPage> pages = packAtlas(images, sheetOptions());
    if (pages.size() != 1)
      throw BakeError("sheet " + sheet.name + " needs " + std::to_string(pages.size()) +
                      " pages of 2048; move some frames to another sheet");
    // Every interface sheet is loaded at launch: stored, to be copied rather than inflated.
    writeAtlasFiles(build, sheet.path, pages, TextureFormat::PngStored, false);
  };
  return p;
}

Product fileProduct(const GuiList& list, const GuiPicture& picture) {
  Product p;
  p.id = "gui:" + picture.name;
  describe(p, list, {picture});
  p.outputs = {picture.name};
  p.build = [picture](BuildContext& build) {
    requireRasteriser();
    Image image = draw(picture, build);
    bool jpeg = picture.name.ends_with(".jpg");
    build.writeOutput(picture.name, jpeg ? encodeJpeg(image, kGuiJpegQuality) : encodePng(image));
  };
  return p;
}

Product contactProduct(const GuiList& list) {
  Product p;
  p.id = std::string("gui:") + kContactSheet;
  describe(p, list, list.pictures);
  p.outputs = {kContactSheet};
  p.build = [list](BuildContext& build) {
    requireRasteriser();
    std::vector<ContactItem> items;
    for (const GuiSheet& sheet : list.sheets)
      for (const GuiPicture& frame : list.framesOf(sheet.name))
        items.push_back({sheet.path, frame.name, draw(frame, build)});
    for (const GuiPicture& file : list.files())
      items.push_back({"Pictures of their own", file.name, draw(file, build)});
    build.writeOutput(kContactSheet, drawContactSheet(items, build.scratch()));
  };
  return p;
}

class GuiStage : public Stage {
 public:
  std::string name() const override { return "gui"; }
  int version() const override { return 1; }

  std::vector<Product> plan(const PlanContext& context) override {
    fs::path listFile = context.sources / "gui" / "gui.list";
    std::error_code ec;
    if (!fs::exists(listFile, ec)) return {};  // a source tree without interface art
    GuiList list = readGuiList(listFile);
    std::vector<Product> products;
    for (const GuiSheet& sheet : list.sheets)
      products.push_back(sheetProduct(list, sheet));
    for (const GuiPicture& file : list.files())
      products.push_back(fileProduct(list, file));
    if (!list.pictures.empty()) products.push_back(contactProduct(list));
    return products;
  }
};

}  // namespace

std::unique_ptr<Stage> makeGuiStage() {
  return std::make_unique<GuiStage>();
}

}  // namespace bake
