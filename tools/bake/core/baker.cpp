/*
 * Runs a bake from planning to the saved manifest. The calling thread plans each stage once the
 * stages it comes after are complete, and hands the products to a pool, whose workers compare keys
 * with the manifest and build what has changed. Workers and planner share the stage states, the
 * manifest entries, the output owners and the result, all guarded by one mutex while products run.
 * Stale outputs go only after every stage has planned without error, and the manifest is saved
 * last, so it describes what is on disk.
 */
#include "tools/bake/core/baker.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <set>

#include "tools/bake/core/bake_error.h"
#include "tools/bake/core/content_hash.h"
#include "tools/bake/core/cpu_time.h"
#include "tools/bake/core/manifest.h"
#include "tools/bake/core/progress.h"
#include "tools/bake/core/thread_pool.h"

namespace bake {

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

// One stage's progress. The time fields start at opposite extremes so that the first product's min
// and max replace them; they mean nothing for a stage without products.
struct StageState {
  Stage* stage = nullptr;
  bool planned = false;
  bool complete = false;
  int remaining = 0;
  int products = 0;
  int built = 0;
  Clock::time_point firstStart = Clock::time_point::max();
  Clock::time_point lastEnd = Clock::time_point::min();
  double cpuSeconds = 0;
};

// Inputs under the sources folder enter the key by their relative path, so a checkout
// elsewhere keeps its keys.
std::string keyPath(const fs::path& input, const fs::path& sources) {
  std::string text = input.lexically_normal().string();
  std::string root = sources.lexically_normal().string();
  // The closing slash keeps a sibling folder from matching: with sources at /w/assets,
  // /w/assets2/a.svg stays as it is, while /w/assets/a.svg becomes @sources/a.svg.
  if (!root.empty() && root.back() != '/') root += '/';
  if (text.starts_with(root)) return "@sources/" + text.substr(root.size());
  return text;
}

// Holds the state of a single bake. The options and stages are kept by reference and pointer, so
// they must outlive it.
class Bake {
 public:
  Bake(const BakeOptions& opts, const std::vector<std::unique_ptr<Stage>>& all)
      : options(opts),
        progress(opts.log, opts.quiet),
        budget(opts.jobs),
        pool(opts.jobs * kProductsPerJob) {
    // The vector is filled here and never grows again, because the pool's tasks hold references to
    // its elements.
    for (const auto& stage : all)
      states.push_back({stage.get()});
  }

  BakeResult run() {
    auto started = Clock::now();
    std::error_code ec;
    fs::create_directories(options.out, ec);
    if (ec) {
      result.errors.push_back("bake: cannot create " + options.out.string());
      return result;
    }
    scratchRoot = options.out / ".bake-scratch";
    // Clears what an interrupted bake may have left behind.
    fs::remove_all(scratchRoot, ec);
    std::string warning;
    oldManifest = Manifest::load(options.out, &warning);
    if (!warning.empty()) progress.message("bake: " + warning);

    schedule();
    // schedule() returns only when no planned stage has products left to report, so the code from
    // here on can read the stage states without the mutex.
    pool.wait();
    if (!planFailed) removeStaleOutputs();
    // Saved even when products failed: those that succeeded are not built again next time, and the
    // failed ones keep their old entry or none.
    try {
      oldManifest.save(options.out);
    } catch (const BakeError& e) {
      result.errors.push_back(std::string("bake: ") + e.what());
    }
    fs::remove_all(scratchRoot, ec);
    result.built = progress.builtCount();
    result.upToDate = progress.upToDateCount();
    for (const StageState& state : states) {
      // Without products the start and end times still hold their extremes, and subtracting them
      // would overflow.
      if (state.products == 0) continue;
      double wall = std::chrono::duration<double>(state.lastEnd - state.firstStart).count();
      result.stageTimes.push_back({state.stage->name(), state.built, wall, state.cpuSeconds});
      progress.stageTime(state.stage->name(), state.built, state.products, wall, state.cpuSeconds);
    }
    double seconds = std::chrono::duration<double>(Clock::now() - started).count();
    progress.summary(static_cast<int>(result.errors.size()), seconds);
    return result;
  }

 private:
  // A star stands for every stage but this one, so such a stage doesn't wait for itself. A name
  // that matches no stage holds nothing up.
  bool dependenciesDone(const StageState& state) const {
    for (const std::string& name : state.stage->after()) {
      for (const StageState& other : states) {
        if (&other == &state) continue;
        bool named = name == "*" || other.stage->name() == name;
        if (named && !other.complete) return false;
      }
    }
    return true;
  }

  // Sweeps over the stages, planning those whose dependencies are complete, until all are complete
  // or none can move.
  void schedule() {
    std::unique_lock lock(mutex);
    for (;;) {
      bool plannedAny = false;
      for (StageState& state : states) {
        if (state.planned || !dependenciesDone(state)) continue;
        state.planned = true;
        plannedAny = true;
        // planStage() locks the mutex itself, and it isn't recursive. Letting go also allows
        // running products to report while a stage plans.
        lock.unlock();
        std::vector<Product> products = planStage(state);
        lock.lock();
        state.remaining = static_cast<int>(products.size());
        state.products = state.remaining;
        // No worker will ever count this stage down, so it completes here. That includes a stage
        // whose plan failed, so the stages after it still run.
        if (products.empty()) state.complete = true;
        for (Product& product : products) {
          // Read before the call, since the order in which arguments are evaluated is not fixed
          // and the product is moved into the lambda.
          double weight = product.weight;
          pool.submit(
              [this, &state, p = std::move(product)]() mutable {
                // The pool has kProductsPerJob workers per job, so with 8 jobs 32 products can be
                // in hand, and each waits here for its share of the budget. The clock starts
                // afterwards, so that wait is not counted.
                budget.takeOne();
                Clock::time_point start = Clock::now();
                // Empties the account, so that nothing an earlier task left on this worker is
                // charged to this product.
                takeCpuOnBehalf();
                double cpuBefore = threadCpuSeconds();
                bool built = process(*state.stage, p);
                double cpu = threadCpuSeconds() - cpuBefore + takeCpuOnBehalf();
                budget.give(1);
                std::lock_guard guard(mutex);
                state.firstStart = std::min(state.firstStart, start);
                state.lastEnd = std::max(state.lastEnd, Clock::now());
                state.cpuSeconds += cpu;
                if (built) ++state.built;
                if (--state.remaining == 0) state.complete = true;
                stageDone.notify_all();
              },
              weight);
        }
      }
      bool allComplete = true, anyRunning = false;
      for (const StageState& state : states) {
        allComplete = allComplete && state.complete;
        anyRunning = anyRunning || (state.planned && !state.complete);
      }
      if (allComplete) return;
      // Stages are left, none has products running and this sweep planned nothing, so no later
      // event could free them.
      if (!anyRunning && !plannedAny) {
        addErrorLocked("bake: stages wait for each other in a cycle");
        planFailed = true;
        return;
      }
      // After a sweep that planned something, look again at once: a stage without products may
      // have freed another, or a product may have finished while the mutex was released. Otherwise
      // the mutex has been held since the sweep began, so no finish can slip in before the wait.
      if (!plannedAny) stageDone.wait(lock);
    }
  }

  std::vector<Product> planStage(StageState& state) {
    std::vector<Product> products;
    try {
      PlanContext context{options.sources, options.out};
      products = state.stage->plan(context);
    } catch (const std::exception& e) {
      std::lock_guard lock(mutex);
      addErrorLocked(state.stage->name() + ": " + e.what());
      planFailed = true;
      return {};
    }
    std::vector<Product> accepted;
    std::lock_guard lock(mutex);
    // The first product to claim an id or an output keeps it. A later one is dropped with an error
    // naming the first clash found, and the rest of its stage goes on.
    for (Product& product : products) {
      std::string clash;
      if (!productIds.insert(product.id).second) clash = "a second product " + product.id;
      for (const std::string& output : product.outputs) {
        auto [it, fresh] = outputOwners.emplace(output, product.id);
        if (!fresh && clash.empty()) clash = output + " is made by " + it->second + " too";
      }
      if (!clash.empty()) {
        addErrorLocked(product.id + ": " + clash);
        planFailed = true;
        continue;
      }
      accepted.push_back(std::move(product));
    }
    progress.addTotal(static_cast<int>(accepted.size()));
    return accepted;
  }

  // Whatever should cause a rebuild has to enter here: stage name and version, id, params, output
  // names, and each input's path and content. A missing input throws, which process() reports as
  // that product's error.
  std::string keyOf(const Stage& stage, const Product& product) {
    ContentHasher hasher;
    hasher.add(stage.name());
    hasher.addNumber(static_cast<uint64_t>(stage.version()));
    hasher.add(product.id);
    hasher.add(product.params);
    for (const std::string& output : product.outputs)
      hasher.add(output);
    for (const fs::path& input : product.inputs) {
      hasher.add(keyPath(input, options.sources));
      hasher.add(oldManifest.fileHash(input));
    }
    return hasher.hex();
  }

  bool upToDate(const Product& product, const std::string& key) {
    std::vector<std::string> outputs;
    {
      std::lock_guard lock(mutex);
      const ManifestEntry* entry = oldManifest.find(product.id);
      if (!entry || entry->key != key) return false;
      // The recorded outputs are checked, not the declared ones, since a build may write more than
      // it declared. They are copied so that the disk is queried without holding the mutex.
      outputs = entry->outputs;
    }
    std::error_code ec;
    for (const std::string& output : outputs)
      if (!fs::exists(options.out / output, ec)) return false;
    return true;
  }

  // Returns whether the product was built (not found up to date).
  bool process(const Stage& stage, Product& product) {
    bool built = false;
    try {
      std::string key = keyOf(stage, product);
      if (!upToDate(product, key)) {
        // Ids such as a:b and a_b both turn into a_b, so the hash of the id is added to keep their
        // scratch folders apart.
        std::string folder;
        for (char c : product.id)
          folder += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        BuildContext context(options.out, scratchRoot / (folder + "-" + hashBytes(product.id)),
                             &budget);
        for (const std::string& output : product.outputs)
          context.outputPath(output);
        product.build(context);
        std::vector<std::string> written = context.outputs();
        // The manifest entry changes only after the commit. If the build or the commit throws, the
        // old key stays and the product is tried again next time.
        context.commit();
        built = true;
        std::lock_guard lock(mutex);
        if (const ManifestEntry* old = oldManifest.find(product.id)) {
          // Files this product wrote last time but not now (an atlas lost a page).
          for (const std::string& output : old->outputs) {
            bool kept = std::find(written.begin(), written.end(), output) != written.end();
            // A file that another planned product now makes is left alone, whichever of the two
            // finishes first.
            if (!kept && !outputOwners.count(output)) {
              std::error_code ec;
              fs::remove(options.out / output, ec);
            }
          }
        }
        oldManifest.set(product.id, {key, written});
        result.builtIds.push_back(product.id);
      }
    } catch (const std::exception& e) {
      addError(product.id + ": " + e.what());
    }
    progress.finished(product.id, built);
    return built;
  }

  // Products that are no longer planned take their outputs with them (unless another product
  // now makes the same file). Only after a complete plan: a stage that failed to plan would
  // otherwise lose all its outputs.
  void removeStaleOutputs() {
    std::lock_guard lock(mutex);
    // Ids are collected first, because removing an entry inside the loop would pull it from under
    // the iteration. A failed product was still planned, so its id is known and its files stay.
    std::vector<std::string> gone;
    for (const auto& [id, entry] : oldManifest.entries()) {
      if (productIds.count(id)) continue;
      gone.push_back(id);
      for (const std::string& output : entry.outputs) {
        if (outputOwners.count(output)) continue;
        std::error_code ec;
        fs::remove(options.out / output, ec);
      }
    }
    for (const std::string& id : gone)
      oldManifest.remove(id);
  }

  void addError(const std::string& line) {
    std::lock_guard lock(mutex);
    addErrorLocked(line);
  }
  // The caller must hold the mutex; code that doesn't uses addError().
  void addErrorLocked(const std::string& line) {
    result.errors.push_back(line);
    progress.message("error: " + line);
  }

  const BakeOptions& options;
  Progress progress;
  std::vector<StageState> states;
  Manifest oldManifest;  // read at the start, updated as products finish, saved at the end
  std::set<std::string> productIds;
  // Maps each output to the product that claimed it first, filled as stages are planned.
  std::map<std::string, std::string> outputOwners;
  fs::path scratchRoot;
  bool planFailed = false;
  BakeResult result;
  std::mutex mutex;
  std::condition_variable stageDone;
  ThreadBudget budget;
  ThreadPool pool;  // last: its workers stop before the fields they use go away
};

}  // namespace

BakeResult runBake(const BakeOptions& options, const std::vector<std::unique_ptr<Stage>>& stages) {
  return Bake(options, stages).run();
}

}  // namespace bake
