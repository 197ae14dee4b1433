// Fonts come from Debian's font packages, listed in assets/fonts/fonts.tsv:
//
//   TARGET<TAB>SOURCE FILE<TAB>PACKAGE
//   Shared/Fonts/X.ttf<TAB>/usr/share/fonts/truetype/…/Y.ttf<TAB>fonts-y
//
// Each font is copied to TARGET, and the package's copyright file (its licence) beside it as
// TARGET without extension + ".license.txt". Only single-face TrueType/OpenType files are
// taken: a collection (.ttc) would load its first face, which is rarely the wanted one.
#include <sstream>

#include "tools/bake/core/atomic_file.h"
#include "tools/bake/core/bake_error.h"
#include "tools/bake/core/stage.h"

namespace bake {

namespace fs = std::filesystem;

namespace {

// Used for both the declared output and the written file, so the two names agree. Only the stem is
// kept: a.ttf and a.otf in one folder would give the same licence path.
std::string licencePathFor(const std::string& target) {
  fs::path path(target);
  return (path.parent_path() / (path.stem().string() + ".license.txt")).string();
}

// Judges the font by its first four bytes, not by its file name. A file shorter than that gives a
// shorter string, which matches no accepted mark and is refused.
void checkFontBytes(const std::string& bytes, const fs::path& source) {
  std::string magic = bytes.substr(0, 4);
  if (magic == "ttcf")
    throw BakeError(source.string() + ": a font collection; name a single-face file");
  // The length is given because the mark begins with a zero byte; without it the string would end
  // there and be empty.
  if (magic != std::string("\0\1\0\0", 4) && magic != "OTTO" && magic != "true")
    throw BakeError(source.string() + ": not a TrueType/OpenType font");
}

class FontStage : public Stage {
 public:
  std::string name() const override { return "fonts"; }
  int version() const override { return 1; }

  std::vector<Product> plan(const PlanContext& context) override {
    fs::path list = context.sources / "fonts" / "fonts.tsv";
    std::error_code ec;
    // Without a list there are no fonts to bake, which is not an error.
    if (!fs::exists(list, ec)) return {};
    std::vector<Product> products;
    std::istringstream lines(readFileBytes(list));
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
      // Counted before comments and blank lines are skipped, so messages give the line an editor
      // shows.
      ++number;
      std::string where = list.string() + ":" + std::to_string(number);
      if (line.empty() || line[0] == '#') continue;
      std::vector<std::string> fields;
      std::istringstream cells(line);
      std::string cell;
      // An empty cell in the middle counts as a field, but one after a final tab does not:
      // "A<TAB>B<TAB>" gives two fields and is refused.
      while (std::getline(cells, cell, '\t'))
        fields.push_back(cell);
      if (fields.size() != 3) throw BakeError(where + ": expected TARGET, SOURCE, PACKAGE");
      std::string target = fields[0];
      fs::path source = fields[1];
      fs::path licence = fs::path("/usr/share/doc") / fields[2] / "copyright";
      // Both files must exist at planning time, so a missing package stops the plan; the font's
      // bytes are checked later, in the build step.
      if (!fs::exists(source, ec))
        throw BakeError(where + ": " + source.string() + " is missing (install " + fields[2] +
                        " with ./setup)");
      if (!fs::exists(licence, ec))
        throw BakeError(where + ": " + licence.string() + " is missing");
      Product p;
      p.id = "fonts:" + target;
      p.inputs = {source, licence};
      p.outputs = {target, licencePathFor(target)};
      // Captured by value, since the loop's variables are gone by the time the returned product is
      // built.
      p.build = [target, source, licence](BuildContext& build) {
        std::string bytes = readFileBytes(source);
        checkFontBytes(bytes, source);
        build.writeOutput(target, bytes);
        build.writeOutput(licencePathFor(target), readFileBytes(licence));
      };
      products.push_back(std::move(p));
    }
    return products;
  }
};

}  // namespace

std::unique_ptr<Stage> makeFontStage() {
  return std::make_unique<FontStage>();
}

}  // namespace bake
