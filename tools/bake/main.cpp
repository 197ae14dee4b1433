// bake [--sources DIR] --out DIR [--jobs N] [--quiet]   bakes assets/ into DIR
// bake check [--sources DIR] --out DIR                  verifies every named asset exists
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tools/bake/check/asset_check.h"
#include "tools/bake/core/baker.h"
#include "tools/bake/core/stage.h"
#include "tools/bake/core/usable_cores.h"

namespace {

// Status 2 marks a bad command line, apart from the 1 that main returns for missing assets or bake
// errors. It is returned rather than passed to exit, so main can end with it directly.
int usage(const std::string& problem) {
  std::fprintf(stderr,
               "bake: %s\nusage: bake [--sources DIR] --out DIR [--jobs N] [--quiet]\n"
               "       bake check [--sources DIR] --out DIR\n",
               problem.c_str());
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  // Only the first argument can select check; it is erased so the loop below sees options alone.
  // Given later, as in --quiet check, it is refused as an unknown argument.
  bool check = !args.empty() && args[0] == "check";
  if (check) args.erase(args.begin());

  bake::BakeOptions options;
  options.sources = "assets";
  options.jobs = bake::usableCores();
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Moves i onto the value, so the loop does not read it again as an option; null means the
    // option came last. The next word is taken whatever it looks like: --out --quiet names a
    // folder called --quiet.
    auto value = [&]() -> const std::string* { return i + 1 < args.size() ? &args[++i] : nullptr; };
    if (a == "--sources" || a == "--out" || a == "--jobs") {
      const std::string* v = value();
      if (!v) return usage(a + " needs a value");
      if (a == "--sources") options.sources = *v;
      if (a == "--out") options.out = *v;
      if (a == "--jobs") {
        char* end = nullptr;
        long jobs = std::strtol(v->c_str(), &end, 10);
        // 8x leaves end at the x and is refused; an empty value parses as 0 and an overflowing one
        // is clamped to a long's limit, both out of range.
        if (*end != '\0' || jobs < 1 || jobs > 256) return usage("--jobs wants 1 to 256");
        options.jobs = static_cast<int>(jobs);
      }
    } else if (a == "--quiet") {
      options.quiet = true;
    } else {
      return usage("unknown argument " + a);
    }
  }
  if (options.out.empty()) return usage("--out is required");
  options.sources = std::filesystem::absolute(options.sources);
  options.out = std::filesystem::absolute(options.out);

  if (check) {
    bake::CheckReport report = bake::checkAssets(options.sources, options.out);
    for (const std::string& line : report.notes)
      std::printf("note: %s\n", line.c_str());
    for (const std::string& line : report.misses)
      std::printf("missing: %s\n", line.c_str());
    std::printf("bake check: %d references checked, %zu missing, %zu pending\n", report.checked,
                report.misses.size(), report.notes.size());
    // Notes are counted as pending and do not fail the check; misses do.
    return report.misses.empty() ? 0 : 1;
  }

  bake::BakeResult result = bake::runBake(options, bake::makeStages());
  return result.errors.empty() ? 0 : 1;
}
