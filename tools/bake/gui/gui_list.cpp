/*
 * Reads the list line by line into sheets and pictures, and stops with an error at the first line
 * it cannot accept. Sheets and pictures keep their list order, and a frame can name only a sheet
 * already read. Frames and files end up in one vector, told apart by whether the sheet name is
 * empty; framesOf and files filter it on that field.
 */
#include "tools/bake/gui/gui_list.h"

#include <set>
#include <sstream>

#include "tools/bake/core/atomic_file.h"
#include "tools/bake/core/bake_error.h"
#include "tools/bake/core/source_lines.h"

namespace bake {

namespace fs = std::filesystem;

namespace {

// Accepts the number only if the whole word was used: "64px" parses as 64 but uses 2 of 4
// characters, so it is refused. Words that stoi rejects or finds too large end in the same
// message.
int readSize(const std::string& word, const std::string& where) {
  size_t used = 0;
  int value = 0;
  try {
    value = std::stoi(word, &used);
  } catch (const std::exception&) {
    used = 0;
  }
  if (used != word.size() || value < 1 || value > 2048)
    throw BakeError(where + ": size \"" + word + "\" must be a whole number from 1 to 2048");
  return value;
}

}  // namespace

std::vector<GuiPicture> GuiList::framesOf(const std::string& sheet) const {
  std::vector<GuiPicture> frames;
  for (const GuiPicture& p : pictures)
    if (p.sheet == sheet) frames.push_back(p);
  return frames;
}

// File entries never get a sheet name, so the empty name selects just them.
std::vector<GuiPicture> GuiList::files() const {
  return framesOf("");
}

GuiList readGuiList(const fs::path& file) {
  GuiList list;
  list.file = file;
  std::istringstream lines(readFileBytes(file));
  // These sets span the whole list: a frame name may appear once over all sheets, not once in
  // each.
  std::set<std::string> frameNames, filePaths, sheetPaths;
  std::string line;
  int number = 0;
  while (std::getline(lines, line)) {
    ++number;
    std::string where = file.filename().string() + ":" + std::to_string(number);
    // Cut before the line is split, so no name or path can contain '#'.
    if (auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
    const std::vector<std::string> words = wordsOf(line);
    if (words.empty()) continue;
    const std::string& kind = words[0];
    if (kind == "sheet") {
      if (words.size() != 3) throw BakeError(where + ": sheet NAME PATH");
      for (const GuiSheet& s : list.sheets)
        if (s.name == words[1]) throw BakeError(where + ": sheet " + words[1] + " twice");
      if (!sheetPaths.insert(words[2]).second)
        throw BakeError(where + ": two sheets write " + words[2]);
      list.sheets.push_back({words[1], words[2]});
    } else if (kind == "frame" || kind == "file") {
      bool frame = kind == "frame";
      // The counts include the keyword itself.
      size_t expected = frame ? 6 : 5;
      if (words.size() != expected)
        throw BakeError(where + (frame ? ": frame SHEET NAME W H SVG" : ": file PATH W H SVG"));
      GuiPicture picture;
      picture.line = number;
      // Index of the next word to read. A frame takes one more word, its sheet, and from there
      // both kinds share the same steps: the name is word 2 for a frame and word 1 for a file.
      size_t at = 1;
      if (frame) {
        picture.sheet = words[at++];
        bool known = false;
        for (const GuiSheet& s : list.sheets)
          known = known || s.name == picture.sheet;
        if (!known) throw BakeError(where + ": no sheet " + picture.sheet + " declared above");
      }
      picture.name = words[at++];
      picture.width = readSize(words[at++], where);
      picture.height = readSize(words[at++], where);
      picture.svg = file.parent_path() / words[at];
      if (frame && !frameNames.insert(picture.name).second)
        throw BakeError(where + ": frame " + picture.name + " is listed twice");
      if (!frame) {
        // The ending also chooses the format when the gui stage writes the file, and it is
        // case-sensitive: "a.PNG" is refused.
        if (!picture.name.ends_with(".png") && !picture.name.ends_with(".jpg"))
          throw BakeError(where + ": file " + picture.name + " must end in .png or .jpg");
        if (!filePaths.insert(picture.name).second)
          throw BakeError(where + ": file " + picture.name + " is listed twice");
      }
      list.pictures.push_back(std::move(picture));
    } else {
      throw BakeError(where + ": unknown entry \"" + kind + "\"");
    }
  }
  return list;
}

}  // namespace bake
