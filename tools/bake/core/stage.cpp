/*
 * Gives a build its output paths and scratch folder, and gives planning its sorted source lists.
 * outputPath() registers a temporary and target pair in `pending`, the build fills the temporary,
 * and commit() renames the pairs or discard() deletes the temporaries. Both clear `pending`, so
 * outputs() has to be read before either of them.
 */
#include "tools/bake/core/stage.h"

#include <algorithm>
#include <cstdio>

#include "tools/bake/core/atomic_file.h"
#include "tools/bake/core/bake_error.h"
#include "tools/bake/core/parallel_for.h"

namespace bake {

namespace fs = std::filesystem;

BuildContext::BuildContext(fs::path out, fs::path scratchPath, ThreadBudget* threads)
    : outDir(std::move(out)), scratchDir(std::move(scratchPath)), budget(threads) {
  std::error_code ec;
  fs::create_directories(scratchDir, ec);
  if (ec) throw BakeError("cannot create scratch folder " + scratchDir.string());
}

// After a commit `pending` is empty and discard() does nothing; after a failed build it removes
// the leftover temporaries. Errors are ignored here because a destructor should not throw.
BuildContext::~BuildContext() {
  discard();
  std::error_code ec;
  fs::remove_all(scratchDir, ec);
}

fs::path BuildContext::outputPath(const std::string& relative) {
  fs::path target = outDir / relative;
  std::error_code ec;
  fs::create_directories(target.parent_path(), ec);
  if (ec) throw BakeError("cannot create folder " + target.parent_path().string());
  fs::path temporary = temporaryPathFor(target);
  // Asking again for the same target returns the first temporary, so the target is renamed once
  // and listed once in outputs().
  for (const auto& entry : pending)
    if (entry.second == target) return entry.first;
  pending.emplace_back(temporary, target);
  return temporary;
}

void BuildContext::writeOutput(const std::string& relative, std::string_view bytes) {
  fs::path temporary = outputPath(relative);
  FILE* file = std::fopen(temporary.c_str(), "wb");
  if (!file) throw BakeError("cannot write " + temporary.string());
  size_t written = std::fwrite(bytes.data(), 1, bytes.size(), file);
  // fclose comes first in the test so that the file is closed even after a short write. It also
  // flushes buffered bytes, so a full disk may show only here.
  bool ok = (std::fclose(file) == 0) && written == bytes.size();
  if (!ok) throw BakeError("cannot write " + temporary.string());
}

void BuildContext::parallelFor(int count, const std::function<void(int)>& body,
                               const std::vector<int>& order) {
  // Without a budget the thread count is 1, which starts no helpers and runs the indices on the
  // calling thread.
  if (budget)
    bake::parallelFor(count, *budget, body, order);
  else
    bake::parallelFor(count, 1, body, order);
}

void BuildContext::run(const std::vector<std::string>& argv) {
  SpawnOptions options;
  // A new number per run keeps earlier logs: run-0.log, then run-1.log.
  options.logFile = scratchDir / ("run-" + std::to_string(runCount++) + ".log");
  runProgram(argv, options);
}

std::vector<std::string> BuildContext::outputs() const {
  std::vector<std::string> relative;
  for (const auto& entry : pending)
    relative.push_back(entry.second.lexically_relative(outDir));
  return relative;
}

void BuildContext::commit() {
  // All temporaries are checked before the first rename, so a build that forgot one output throws
  // with the old files still in place.
  for (const auto& [temporary, target] : pending) {
    if (!fs::exists(temporary))
      throw BakeError("the build wrote no " + fs::relative(target, outDir).string());
  }
  for (const auto& [temporary, target] : pending)
    commitTemporary(temporary, target);
  pending.clear();
}

void BuildContext::discard() {
  std::error_code ec;
  for (const auto& entry : pending)
    fs::remove(entry.first, ec);
  pending.clear();
}

std::vector<fs::path> PlanContext::sourceFiles(const std::string& relative,
                                               const std::vector<std::string>& extensions) const {
  std::vector<fs::path> files;
  fs::path root = sources / relative;
  std::error_code ec;
  if (!fs::is_directory(root, ec)) return files;
  for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::end(it);
       it.increment(ec)) {
    if (!it->is_regular_file()) continue;
    std::string name = it->path().filename().string();
    if (name.starts_with(".")) continue;
    // An empty extension list accepts each file that got this far; otherwise one matching suffix
    // is enough.
    bool wanted = extensions.empty();
    for (const std::string& ext : extensions)
      wanted = wanted || name.ends_with(ext);
    if (wanted) files.push_back(it->path());
  }
  // Directory iteration order is unspecified, so only the sort makes plans repeatable.
  std::sort(files.begin(), files.end());
  return files;
}

}  // namespace bake
