// Shader sources are copied as they are: assets/shaders/NAME.vsh|fsh → Shared/Shaders/NAME.
// A file that is not plain text (a NUL byte) or lacks a main() is refused here rather than at
// the game's first frame.
#include "tools/bake/core/atomic_file.h"
#include "tools/bake/core/bake_error.h"
#include "tools/bake/core/stage.h"

namespace bake {

namespace fs = std::filesystem;

namespace {

class ShaderStage : public Stage {
 public:
  std::string name() const override { return "shaders"; }
  int version() const override { return 1; }

  std::vector<Product> plan(const PlanContext& context) override {
    std::vector<Product> products;
    for (const fs::path& file : context.sourceFiles("shaders", {".vsh", ".fsh"})) {
      std::string output = "Shared/Shaders/" + file.filename().string();
      Product p;
      p.id = "shaders:" + file.filename().string();
      p.inputs = {file};
      p.outputs = {output};
      p.build = [file, output](BuildContext& build) {
        std::string text = readFileBytes(file);
        if (text.find('\0') != std::string::npos)
          throw BakeError(file.string() + ": not a text file");
        if (text.find("void main") == std::string::npos)
          throw BakeError(file.string() + ": no main() function");
        build.writeOutput(output, text);
      };
      products.push_back(std::move(p));
    }
    return products;
  }
};

}  // namespace

std::unique_ptr<Stage> makeShaderStage() {
  return std::make_unique<ShaderStage>();
}

}  // namespace bake
