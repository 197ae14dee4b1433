/*
 * Counts finished products and shows the tally either as a bar redrawn in place on a terminal or
 * as throttled plain lines elsewhere. The printing methods share one mutex, and draw() relies on
 * finished() already holding it. barShown remembers that the cursor still sits on an unfinished
 * bar line, so the next printer has to erase or end that line first.
 */
#include "tools/bake/core/progress.h"

#include <unistd.h>

namespace bake {

Progress::Progress(std::FILE* stream, bool quietMode)
    : out(stream), quiet(quietMode), terminal(::isatty(::fileno(stream)) == 1) {}

void Progress::addTotal(int products) {
  std::lock_guard lock(mutex);
  total += products;
}

void Progress::finished(const std::string& productId, bool wasBuilt) {
  std::lock_guard lock(mutex);
  (wasBuilt ? built : upToDate) += 1;
  if (!quiet) draw(productId);
}

void Progress::draw(const std::string& productId) {
  int done = built + upToDate;
  if (terminal) {
    constexpr int kWidth = 30;
    // With 7 of 20 done, 7 * 30 / 20 gives 10 '#' and 20 dots. A total of 0 gives a full bar
    // instead of a division by zero.
    int filled = total > 0 ? done * kWidth / total : kWidth;
    std::string bar(filled, '#');
    bar.append(kWidth - filled, '.');
    std::string label =
        productId.size() > 40 ? "…" + productId.substr(productId.size() - 39) : productId;
    std::fprintf(out, "\r\033[2Kbake [%s] %d/%d %s", bar.c_str(), done, total, label.c_str());
    std::fflush(out);
    barShown = true;
    return;
  }
  auto now = std::chrono::steady_clock::now();
  // Reaching the total bypasses the two-second wait, so the closing count is printed even right
  // after another line.
  if (done == total || now - lastLine >= std::chrono::seconds(2)) {
    std::fprintf(out, "bake: %d/%d products (%d built)\n", done, total, built);
    std::fflush(out);
    lastLine = now;
  }
}

void Progress::message(const std::string& line) {
  std::lock_guard lock(mutex);
  // Erases the bar so the message takes its place; the next finished() draws it again below.
  if (barShown) std::fprintf(out, "\r\033[2K");
  std::fprintf(out, "%s\n", line.c_str());
  std::fflush(out);
  barShown = false;
}

void Progress::stageTime(const std::string& stage, int builtHere, int products, double wallSeconds,
                         double cpuSeconds) {
  std::lock_guard lock(mutex);
  // Ends the bar's line instead of erasing it, so the bar stays visible above the times.
  if (barShown) std::fprintf(out, "\n");
  barShown = false;
  std::fprintf(out, "bake: %-14s %4d/%-4d built  wall %6.1f s  cpu %6.1f s\n", stage.c_str(),
               builtHere, products, wallSeconds, cpuSeconds);
}

void Progress::summary(int errors, double seconds) {
  std::lock_guard lock(mutex);
  if (barShown) std::fprintf(out, "\n");
  barShown = false;
  std::fprintf(out, "bake: %d built, %d up to date, %d failed in %.1f s\n", built, upToDate, errors,
               seconds);
  std::fflush(out);
}

}  // namespace bake
