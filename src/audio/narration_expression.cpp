/*
 * Expands an expression by calling split at '+', then ',', then '-', each call stripping one pair
 * of marks from the pieces it keeps. parse follows one path through the alternatives by random
 * draws and returns file paths; reachable walks the same levels without drawing and returns bare
 * names. Each holds its own copy of the grammar, so a change to one must be made in the other.
 */
#include "audio/narration_expression.h"

#include <sstream>

namespace {

// A piece this short cannot hold a name inside its two marks.
constexpr size_t kShortestPiece = 4;

std::string narrationFile(const std::string& language, const std::string& name) {
  return language + "/" + name + ".mp3";
}

std::string replaceAll(std::string text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

}  // namespace

std::vector<std::string> NarrationExpression::split(const std::string& text, char separator) {
  std::vector<std::string> insides;
  std::istringstream stream(text);
  std::string piece;
  while (std::getline(stream, piece, separator)) {
    if (piece.size() < kShortestPiece) continue;
    // The marks are removed by position and not looked at: "{cat},{dog}" cut at ',' gives cat and
    // dog.
    insides.push_back(piece.substr(1, piece.size() - 2));
  }
  return insides;
}

std::vector<NarrationName> NarrationExpression::reachable(const std::string& text) {
  std::vector<NarrationName> names;
  for (const std::string& item : split(text, '+')) {
    std::vector<std::string> alternatives = split(item, ',');
    // With fewer than two alternatives the item's inside is played as it stands.
    if (alternatives.size() < 2) alternatives = {item};
    for (const std::string& alternative : alternatives) {
      const std::vector<std::string> parts = split(alternative, '-');
      if (parts.size() < 2) {
        names.push_back({alternative, true});
        continue;
      }
      for (const std::string& part : parts)
        names.push_back({part, false});
    }
  }
  return names;
}

// For r1 = 25, r2 = 7 and count = 3 the result is (7 * 2) % 3 = 2. The count must not be 0; parse
// calls this with two or more.
unsigned NarrationExpression::choose(unsigned r1, unsigned r2, unsigned count) {
  // Unsigned on purpose: the product of two draws overflows, and the game has always wrapped.
  return (r2 * (r1 % 23u)) % count;
}

NarrationFiles NarrationExpression::parse(const std::string& text, const std::string& language,
                                          bool forVoice, RandomSource random) {
  NarrationFiles result;
  for (const std::string& item : split(text, '+')) {
    const std::vector<std::string> alternatives = split(item, ',');
    std::string chosen = item;
    if (alternatives.size() >= 2) {
      // Two statements, so that r1 is surely drawn before r2.
      const auto r1 = static_cast<unsigned>(random());
      const auto r2 = static_cast<unsigned>(random());
      chosen = alternatives[choose(r1, r2, static_cast<unsigned>(alternatives.size()))];
    }
    const std::vector<std::string> names = split(chosen, '-');
    // With fewer than two pieces the text stays as it is: the item "[cat]" plays cat.
    if (names.size() >= 2) {
      for (const std::string& name : names)
        result.files.push_back(narrationFile(language, name));
      continue;
    }
    if (forVoice) {
      // Assigned rather than appended: names collected from earlier items are dropped, and later
      // items are neither parsed nor drawn for.
      result.files = {replaceAll(narrationFile(language, chosen), ".mp3", ".wav")};
      result.voiceSource = true;
      return result;
    }
    result.files.push_back(narrationFile(language, chosen));
  }
  return result;
}
