// The stage interface. A stage turns sources into products; a product is one unit of work with
// its inputs, its parameters, the files it writes and the function that writes them.
//
// The baker (baker.h) decides what runs: a product's key is the hash of its stage's name and
// version, its id, its parameters and the bytes of its inputs; it is rebuilt only when the key
// differs from the one in the manifest or one of its outputs is missing. Builds run on the
// thread pool, so a build function touches nothing but its BuildContext and its inputs.
//
// Adding a stage: a folder tools/bake/<stage>/ with a function returning the stage, and one
// line in core/stage_registry.cpp (see tools/bake/README.md).
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "tools/bake/core/spawn.h"
#include "tools/bake/core/thread_budget.h"

namespace bake {

// Where a build writes. Outputs are written to temporary files beside their targets and
// renamed over them only when the build function returns normally, all together; a build that
// throws leaves the old outputs as they were.
class BuildContext {
 public:
  // `budget`: the bake's threads (thread_budget.h); without one, a build runs on its own thread.
  BuildContext(std::filesystem::path outDir, std::filesystem::path scratchDir,
               ThreadBudget* budget = nullptr);
  ~BuildContext();
  BuildContext(const BuildContext&) = delete;
  BuildContext& operator=(const BuildContext&) = delete;

  // The path to write output `relative` to (its folder exists). External programs write here.
  std::filesystem::path outputPath(const std::string& relative);
  void writeOutput(const std::string& relative, std::string_view bytes);
  // A private folder for intermediate files, removed after the build.
  const std::filesystem::path& scratch() const { return scratchDir; }
  // runProgram with the log kept in the scratch folder.
  void run(const std::vector<std::string>& argv);

  // body(i) for i in [0, count), on this thread and on the bake's threads that are idle, or
  // fall idle, while indices are left (parallel_for.h; `order` as there).
  void parallelFor(int count, const std::function<void(int)>& body,
                   const std::vector<int>& order = {});

  // Outputs asked for so far, relative, in the order first asked.
  std::vector<std::string> outputs() const;

  // Baker only: renames every temporary over its target (commit) or removes them (discard).
  void commit();
  void discard();

 private:
  std::filesystem::path outDir;
  std::filesystem::path scratchDir;
  std::vector<std::pair<std::filesystem::path, std::filesystem::path>> pending;  // temp, target
  int runCount = 0;
  ThreadBudget* budget = nullptr;
};

struct Product {
  std::string id;                             // unique in the bake, "<stage>:<name>"
  std::vector<std::filesystem::path> inputs;  // files whose bytes the result depends on
  std::string params;                         // everything else it depends on
  // Paths relative to the out dir, '/' separated, known when planning. A build may write more
  // (an atlas whose page count shows only when packing); the manifest records all it wrote.
  std::vector<std::string> outputs;
  std::function<void(BuildContext&)> build;  // writes every output; throws BakeError
  // Rough cost (any unit, larger = longer). Waiting products start largest first, so that a
  // parallel bake does not end on one long product running alone.
  double weight = 0;
};

// What plan() may look at.
struct PlanContext {
  std::filesystem::path sources;  // assets/
  std::filesystem::path out;      // the baked tree (outputs of earlier stages are there)

  // Regular files under sources/<relative> (recursively) whose name ends with one of
  // `extensions` (all files when empty), sorted by path so plans are deterministic.
  std::vector<std::filesystem::path> sourceFiles(const std::string& relative,
                                                 const std::vector<std::string>& extensions) const;
};

class Stage {
 public:
  virtual ~Stage() = default;
  virtual std::string name() const = 0;
  // Bump when the stage's code changes its outputs: every product of the stage rebuilds.
  virtual int version() const = 0;
  // Stages whose outputs this one reads; it is planned only after they finished. Names of
  // stages that are not registered are ignored; "*" means every other stage.
  virtual std::vector<std::string> after() const { return {}; }
  // Lists the products. Throws BakeError for sources it cannot read.
  virtual std::vector<Product> plan(const PlanContext& context) = 0;
};

// Every stage of the bake, in registration order (core/stage_registry.cpp).
std::vector<std::unique_ptr<Stage>> makeStages();

}  // namespace bake
