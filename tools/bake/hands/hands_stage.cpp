// The baker's "hands" stage: the skinned 3D hands of the lessons, one model file per
// demonstration listed in assets/hands/hands.txt (hands_catalog.h names the files), and a
// contact sheet of every clip, Review/hands_contact_sheet.png, for a person to look at.
//
// The movements are code (movements_*.cpp): bump version() when one changes.
#include <memory>

#include "tools/bake/core/atomic_file.h"
#include "tools/bake/core/bake_error.h"
#include "tools/bake/core/stage.h"
#include "tools/bake/hands/contact_sheet.h"
#include "tools/bake/hands/gltf_writer.h"
#include "tools/bake/hands/hands_catalog.h"
#include "tools/bake/hands/hands_model.h"
#include "tools/bake/image/image.h"
#include "tools/bake/image/png_io.h"

namespace bake {

namespace fs = std::filesystem;

namespace {

constexpr const char* kSheet = "Review/hands_contact_sheet.png";

// Dereferences the lookup unchecked, so entries must come from parseCatalog, which refuses unknown
// movements.
hands::HandsModel modelFor(const hands::CatalogEntry& entry) {
  return hands::buildHandsModel(*hands::findDemonstration(entry.name), entry.seconds);
}

// The text form of an entry for product parameters, such as "BALL 2.000000"; a changed length
// therefore changes the parameters.
std::string describe(const hands::CatalogEntry& entry) {
  return entry.name + " " + std::to_string(entry.seconds);
}

// Planning reads only the list; models are built inside the products' build functions, so
// describing the work stays cheap.
class HandsStage : public Stage {
 public:
  std::string name() const override { return "hands"; }
  int version() const override { return 1; }

  std::vector<Product> plan(const PlanContext& context) override {
    const fs::path list = context.sources / "hands" / "hands.txt";
    std::vector<hands::CatalogEntry> entries;
    // A bad line in the list is rethrown as the baker's own error type, with its file, line and
    // reason kept.
    try {
      entries = hands::parseCatalog(readFileBytes(list), list.string());
    } catch (const hands::CatalogError& e) {
      throw BakeError(e.what());
    }

    std::vector<Product> products;
    std::string all;
    for (const hands::CatalogEntry& entry : entries) {
      Product p;
      p.id = "hands:" + entry.name;
      p.params = describe(entry);
      p.outputs = hands::outputPaths(entry.name);
      // Captures copies, because the loop's entry and the local p are gone once plan returns,
      // while this function is kept in the product.
      p.build = [entry, outputs = p.outputs](BuildContext& build) {
        const hands::HandsModel model = modelFor(entry);
        // One model is written to every output of the name, and a std::runtime_error on the way
        // becomes a BakeError.
        try {
          for (const std::string& out : outputs)
            build.writeOutput(out, hands::isTextModel(out) ? hands::writeGltfText(model)
                                                           : hands::writeGlb(model));
        } catch (const std::runtime_error& e) {
          throw BakeError(e.what());
        }
      };
      products.push_back(std::move(p));
      // Joins the whole list, as in "BALL 2.000000;H1 2.000000;", so the sheet's parameters change
      // when an entry is added, dropped, moved or given another length.
      all += describe(entry) + ";";
    }

    Product sheet;
    sheet.id = "hands:contact-sheet";
    sheet.params = all;
    sheet.outputs = {kSheet};
    // Builds its models afresh instead of taking them from the other products, so it does not
    // depend on those having been built first.
    sheet.build = [entries](BuildContext& build) {
      std::vector<hands::HandsModel> models;
      for (const hands::CatalogEntry& entry : entries)
        models.push_back(modelFor(entry));
      const hands::RgbaImage picture = hands::contactSheet(models, {});
      Image image(picture.width, picture.height);
      image.rgba = picture.rgba;
      build.writeOutput(kSheet, encodePng(image));
    };
    products.push_back(std::move(sheet));
    return products;
  }
};

}  // namespace

std::unique_ptr<Stage> makeHandsStage() {
  return std::make_unique<HandsStage>();
}

}  // namespace bake
