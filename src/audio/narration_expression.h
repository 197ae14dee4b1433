// Narration expressions: the small text language in which scripts name what a step says.
//
// "[{a},{b}]+[{c}-{d}]" plays either a or b, then c and d. Items are joined by '+', the
// alternatives of an item by ',' (one is drawn at random), the names played in turn by '-';
// every piece keeps its enclosing marks, whatever characters they are, and a piece of three
// characters or fewer, marks included, is dropped. Names become files of the language folder.
// Depends on nothing but the standard library, so the baker's check reads expressions with the
// same grammar; playing the files is the sequencer's business.
#pragma once

#include <string>
#include <vector>

struct NarrationFiles {
  // In playing order; for a pitched voice, the single voice source.
  std::vector<std::string> files;
  // The expression reached a single name while parsing for the pitched voice: files holds its
  // ".wav" voice source and nothing else.
  bool voiceSource = false;
};

// One name an expression can reach.
struct NarrationName {
  std::string name;     // file name without language folder and extension
  bool single = false;  // reached as an item's only name (a voice line plays its .wav)
};

class NarrationExpression {
 public:
  // The random generator's draws; the game uses the C library's rand(), tests script them.
  using RandomSource = int (*)();

  // The insides of the pieces of text between separators, dropping pieces of 3 characters
  // or fewer.
  static std::vector<std::string> split(const std::string& text, char separator);

  // The files an expression plays, as language + "/" + name + ".mp3". With forVoice, the first
  // item that plays a single name ends the parsing and gives that name's ".wav" voice source;
  // when no item does, the names collected are returned as an ordinary narration.
  static NarrationFiles parse(const std::string& text, const std::string& language, bool forVoice,
                              RandomSource random);

  // Every name any draw of the expression can reach, in expression order, repeats kept: what
  // a check of the baked files must find.
  static std::vector<NarrationName> reachable(const std::string& text);

  // Index of the alternative picked out of count by the draws r1 and r2, in that order.
  static unsigned choose(unsigned r1, unsigned r2, unsigned count);
};
