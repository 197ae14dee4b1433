// assets/deployment/Deployment.xml is copied to the root of the tree as it is. A file that is
// not well-formed XML or lacks its <Deployment> root is refused here, so that a release never
// ships without its addresses; the game checks each address itself when it reads them.
#include <pugixml.hpp>

#include "tools/bake/core/atomic_file.h"
#include "tools/bake/core/bake_error.h"
#include "tools/bake/core/stage.h"

namespace bake {

namespace fs = std::filesystem;

namespace {

class DeploymentStage : public Stage {
 public:
  std::string name() const override { return "deployment"; }
  int version() const override { return 1; }

  std::vector<Product> plan(const PlanContext& context) override {
    std::vector<Product> products;
    for (const fs::path& file : context.sourceFiles("deployment", {".xml"})) {
      std::string output = file.filename().string();
      Product p;
      p.id = "deployment:" + output;
      p.inputs = {file};
      p.outputs = {output};
      p.build = [file, output](BuildContext& build) {
        std::string text = readFileBytes(file);
        pugi::xml_document doc;
        pugi::xml_parse_result parsed = doc.load_buffer(text.data(), text.size());
        if (!parsed)
          throw BakeError(file.string() + ": " + parsed.description() + " at byte " +
                          std::to_string(parsed.offset));
        if (!doc.child("Deployment")) throw BakeError(file.string() + ": no <Deployment> root");
        build.writeOutput(output, text);
      };
      products.push_back(std::move(p));
    }
    return products;
  }
};

}  // namespace

std::unique_ptr<Stage> makeDeploymentStage() {
  return std::make_unique<DeploymentStage>();
}

}  // namespace bake
