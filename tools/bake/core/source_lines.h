// Recipe and table sources are read a line at a time, each line with its "file:number", so that
// every stage names the same place the same way in its single-line diagnostics.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace bake {

struct SourceLine {
  std::string text;
  std::string where;  // "file:number", numbered from 1
};

// Recipe files: "#" starts a comment that runs to the end of the line; it is cut off here.
// Blank lines stay, so that the numbers match the file. Throws BakeError when unreadable.
std::vector<SourceLine> readRecipeLines(const std::filesystem::path& file);

// The words of a line, split at white space.
std::vector<std::string> wordsOf(const std::string& text);

// A recipe line cut into words.
struct SourceWords {
  std::vector<std::string> words;
  std::string where;  // "file:number"
  int number = 0;     // from 1
};

// Recipe files as words: comments cut off as in readRecipeLines, lines without words left out.
std::vector<SourceWords> readRecipeWords(const std::filesystem::path& file);

// Tab-separated tables: a line ending "\r\n" loses its "\r"; blank lines and lines starting
// with "#" are left out. Throws BakeError when unreadable.
std::vector<SourceLine> readTableLines(const std::filesystem::path& file);

}  // namespace bake
