// Builds "Localizable.xml" from every strings/<LANG>.tsv below assets/ (see string_table.h).
#include "tools/bake/core/stage.h"
#include "tools/bake/strings/string_table.h"

namespace bake {

namespace fs = std::filesystem;

namespace {

// Plans at most one product, since every key needs all languages side by side and the sources
// can't be built apart.
class StringStage : public Stage {
 public:
  std::string name() const override { return "strings"; }
  int version() const override { return 1; }

  std::vector<Product> plan(const PlanContext& context) override {
    std::vector<fs::path> files;
    // Only the direct parent folder counts, so the narration tables in speech/ stay out.
    for (const fs::path& file : context.sourceFiles("", {".tsv"}))
      if (file.parent_path().filename() == "strings") files.push_back(file);
    if (files.empty()) return {};
    Product p;
    p.id = "strings:Localizable.xml";
    p.inputs = files;
    p.outputs = {"Localizable.xml"};
    // The list is a local of plan(), so the lambda holds its own copy for when the build runs.
    p.build = [files](BuildContext& build) {
      build.writeOutput("Localizable.xml", writeLocalizableXml(readStringSources(files)));
    };
    return {std::move(p)};
  }
};

}  // namespace

std::unique_ptr<Stage> makeStringStage() {
  return std::make_unique<StringStage>();
}

}  // namespace bake
