// The bake: plans every stage (in dependency order), decides per product from its key whether
// it must be rebuilt, builds on a thread pool, removes outputs that no product makes any more,
// and records the result in the manifest. A failing product is reported in one line and does
// not stop the others; its old outputs stay and it is retried on the next bake.
#pragma once

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "tools/bake/core/stage.h"

namespace bake {

constexpr int kProductsPerJob = 4;

struct BakeOptions {
  std::filesystem::path sources;
  std::filesystem::path out;
  // Threads of CPU work (the budget pictures borrow from). Up to kProductsPerJob times as many
  // products are under way at once: most of the bake's products wait on their programs or on
  // the disk (every output is synced before it replaces the old one) for much of their time.
  int jobs = 1;
  bool quiet = false;
  std::FILE* log = stdout;
};

// Time spent on one stage's products: wall from the first start to the last end (stages
// overlap), CPU of every product's thread, its helper threads and the programs it ran.
struct StageTime {
  std::string stage;
  int built = 0;
  double wallSeconds = 0;
  double cpuSeconds = 0;
};

struct BakeResult {
  int built = 0;
  int upToDate = 0;
  std::vector<std::string> errors;  // one line each
  std::vector<std::string> builtIds;
  std::vector<StageTime> stageTimes;  // in registration order, stages with products only
};

BakeResult runBake(const BakeOptions& options, const std::vector<std::unique_ptr<Stage>>& stages);

}  // namespace bake
