/*
 * Loads a file, cuts it into numbered lines and lets a callback trim each line and decide whether
 * it stays. The recipe and table readers differ only in that callback, and the word reader builds
 * on the recipe lines.
 */
#include "tools/bake/core/source_lines.h"

#include <sstream>

#include "tools/bake/core/atomic_file.h"

namespace bake {

namespace {

template <typename Keep>
std::vector<SourceLine> readLines(const std::filesystem::path& file, const Keep& keep) {
  std::vector<SourceLine> kept;
  std::istringstream lines(readFileBytes(file));
  std::string line;
  int number = 0;
  while (std::getline(lines, line)) {
    ++number;
    // keep() may edit the line in place, so what is stored is the trimmed text.
    if (keep(line)) kept.push_back({line, file.string() + ":" + std::to_string(number)});
  }
  return kept;
}

}  // namespace

std::vector<SourceLine> readRecipeLines(const std::filesystem::path& file) {
  return readLines(file, [](std::string& line) {
    if (auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
    return true;
  });
}

std::vector<std::string> wordsOf(const std::string& text) {
  std::vector<std::string> words;
  std::istringstream in(text);
  for (std::string word; in >> word;)
    words.push_back(word);
  return words;
}

std::vector<SourceWords> readRecipeWords(const std::filesystem::path& file) {
  std::vector<SourceWords> kept;
  int number = 0;
  for (SourceLine& line : readRecipeLines(file)) {
    // readRecipeLines keeps blank lines, so this count matches the number inside `where`.
    ++number;
    std::vector<std::string> words = wordsOf(line.text);
    if (!words.empty()) kept.push_back({std::move(words), std::move(line.where), number});
  }
  return kept;
}

std::vector<SourceLine> readTableLines(const std::filesystem::path& file) {
  return readLines(file, [](std::string& line) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return !line.empty() && line[0] != '#';
  });
}

}  // namespace bake
