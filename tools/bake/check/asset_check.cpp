/*
 * Checks a baked output folder for missing files and atlas frames and returns the misses, notes on
 * pending items and a count of checks. Checker first indexes frame names by atlas, then copies
 * them into start-up, carousel and group sets as the asset list and the texture lists name those
 * atlases, and last looks up the names found in XML files among files and these sets. The steps in
 * run() must keep this order, since later lookups read what earlier steps stored. Problems are
 * gathered in one report instead of stopping the check.
 */
#include "tools/bake/check/asset_check.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "tools/bake/check/character_check.h"

namespace bake {

namespace fs = std::filesystem;

namespace {

const std::vector<std::string> kAssetExtensions = {".png", ".jpg", ".jpeg", ".plist", ".mp3",
                                                   ".wav", ".ttf", ".c3b",  ".c3t",   ".pkm",
                                                   ".pvr", ".ccz", ".xml",  ".vsh",   ".fsh"};

// Decides by the ending alone whether a string found in XML is treated as a file name. A bare
// extension such as ".png" doesn't count, as the text must be longer than the ending. Matching is
// case-sensitive, and text with a line break is rejected.
bool isAssetName(const std::string& text) {
  if (text.empty() || text.size() > 512 || text.find('\n') != std::string::npos) return false;
  for (const std::string& ext : kAssetExtensions)
    if (text.size() > ext.size() && text.ends_with(ext)) return true;
  return false;
}

bool isPicture(const std::string& name) {
  return name.ends_with(".png") || name.ends_with(".jpg") || name.ends_with(".jpeg");
}

class Checker {
 public:
  Checker(const fs::path& s, const fs::path& o) : sources(s), out(o) {}

  CheckReport run() {
    readAtlases();
    readAssetList();
    readTextureLists();
    checkXmlReferences();
    // Gets the same report before the sort, so misses it adds are ordered and deduplicated with
    // the others.
    checkCharacters(out, report);
    std::sort(report.misses.begin(), report.misses.end());
    // unique drops neighbours that are equal, so it relies on the sort above. One missing picture
    // named twice in the same XML file gives one miss, though report.checked counts both
    // references.
    report.misses.erase(std::unique(report.misses.begin(), report.misses.end()),
                        report.misses.end());
    return report;
  }

 private:
  // Paths are taken from the output root. The error_code overload turns a file system error into
  // false instead of an exception.
  bool exists(const std::string& relative) const {
    std::error_code ec;
    return !relative.empty() && fs::is_regular_file(out / relative, ec);
  }

  void miss(const std::string& line) { report.misses.push_back(line); }

  // Reads the brace notation of atlas property lists by blanking the punctuation:
  // "{{2,4},{100,50}}" gives 2, 4, 100, 50. Reading stops at the first thing that isn't a number,
  // so callers check how many values they got.
  static bool parseNumbers(const std::string& text, std::vector<double>& numbers) {
    numbers.clear();
    std::string cleaned = text;
    for (char& c : cleaned)
      if (c == '{' || c == '}' || c == ',') c = ' ';
    std::istringstream in(cleaned);
    double v;
    while (in >> v)
      numbers.push_back(v);
    return !numbers.empty();
  }

  // Every plist with a "frames" dictionary is an atlas.
  void readAtlases() {
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(out, ec); !ec && it != fs::end(it);
         it.increment(ec)) {
      if (!it->is_regular_file() || it->path().extension() != ".plist") continue;
      std::string name = it->path().filename().string();
      if (name.starts_with(".")) continue;
      std::string relative = it->path().lexically_relative(out).string();
      pugi::xml_document doc;
      if (!doc.load_file(it->path().c_str())) {
        miss(relative + ": not a readable property list");
        continue;
      }
      pugi::xml_node root = doc.child("plist").child("dict");
      pugi::xml_node frames, metadata;
      // In a property list dictionary the value is the element right after its key, hence
      // next_sibling() here and in the loops below.
      for (pugi::xml_node key = root.child("key"); key; key = key.next_sibling("key")) {
        std::string k = key.text().get();
        if (k == "frames") frames = key.next_sibling();
        if (k == "metadata") metadata = key.next_sibling();
      }
      // Property lists without frames are no atlases; they are neither counted nor reported.
      if (!frames) continue;
      ++report.checked;
      std::string texture;
      std::vector<double> size;
      for (pugi::xml_node key = metadata.child("key"); key; key = key.next_sibling("key")) {
        std::string k = key.text().get();
        if (k == "textureFileName") texture = key.next_sibling().text().get();
        if (k == "size") parseNumbers(key.next_sibling().text().get(), size);
      }
      fs::path folder = it->path().lexically_relative(out).parent_path();
      // The texture name is resolved against the folder of the plist, not the output root.
      if (texture.empty() || !exists((folder / texture).string()))
        miss(relative + ": texture \"" + texture + "\" is missing");
      std::set<std::string>& names = atlasFrames[relative];
      for (pugi::xml_node key = frames.child("key"); key; key = key.next_sibling("key")) {
        std::string frame = key.text().get();
        // The name is recorded before its rectangle is tested, so a frame with a bad rectangle
        // isn't reported again as missing where it is used.
        names.insert(frame);
        std::vector<double> rect;
        bool rotated = false;
        pugi::xml_node dict = key.next_sibling();
        for (pugi::xml_node k = dict.child("key"); k; k = k.next_sibling("key")) {
          std::string field = k.text().get();
          if (field == "frame") parseNumbers(k.next_sibling().text().get(), rect);
          if (field == "rotated") rotated = std::string(k.next_sibling().name()) == "true";
        }
        if (rect.size() != 4 || size.size() != 2) {
          miss(relative + ": frame " + frame + " has no rectangle");
          continue;
        }
        // The rectangle holds the unrotated size, while a rotated frame lies on its side in the
        // texture, so width and height swap. For example, {{10,20},{100,50}} rotated covers 50 by
        // 100 and ends at x 60, y 120, which fits a 64 by 128 texture; without the swap it would
        // end at x 110 and be reported.
        double w = rotated ? rect[3] : rect[2], h = rotated ? rect[2] : rect[3];
        if (rect[0] < 0 || rect[1] < 0 || rect[0] + w > size[0] || rect[1] + h > size[1])
          miss(relative + ": frame " + frame + " lies outside the texture");
      }
    }
  }

  // The plist path must be written as in atlasFrames, relative to the output root. An unknown
  // atlas adds nothing, so its frames turn up as misses where they are looked up.
  void addAtlasFrames(const std::string& plist, std::set<std::string>& into) {
    auto it = atlasFrames.find(plist);
    if (it != atlasFrames.end()) into.insert(it->second.begin(), it->second.end());
  }

  void readAssetList() {
    fs::path list = sources / "asset-list.txt";
    std::ifstream in(list);
    if (!in) {
      miss("asset-list.txt: cannot be read from " + list.string());
      return;
    }
    std::string line, section;
    int number = 0;
    std::vector<std::pair<std::string, std::string>> frames;  // where, name
    while (std::getline(in, line)) {
      ++number;
      // The comment goes first, so that the blanks before a # are trimmed with the line end.
      // Leading blanks stay and become part of the name.
      if (auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
      while (!line.empty() && std::isspace(static_cast<unsigned char>(line.back())))
        line.pop_back();
      if (line.empty()) continue;
      if (line.front() == '[') {
        section = line;
        continue;
      }
      std::string where = "asset-list.txt:" + std::to_string(number);
      bool frame = line.starts_with("frame ");
      std::string name = frame ? line.substr(6) : line;
      if (section == "[startup]") {
        ++report.checked;
        if (!exists(name)) miss(where + ": start-up atlas " + name + " is missing");
        addAtlasFrames(name, startupFrames);
      } else if (section == "[required]" || section == "[pending]") {
        if (frame) {
          // Frames wait until the whole list is read, because a [startup] section further down can
          // still supply them. The "?" added to the position marks a pending frame and is cut off
          // again before the note is written.
          frames.push_back({where + (section == "[pending]" ? "?" : ""), name});
          continue;
        }
        ++report.checked;
        if (exists(name)) continue;
        if (section == "[pending]")
          report.notes.push_back(where + ": " + name + " (pending)");
        else
          miss(where + ": " + name);
      } else {
        miss(where + ": outside [required], [pending] or [startup]");
      }
    }
    for (const auto& [where, name] : frames) {
      ++report.checked;
      if (startupFrames.count(name)) continue;
      if (where.ends_with("?"))
        report.notes.push_back(where.substr(0, where.size() - 1) + ": frame " + name +
                               " (pending)");
      else
        miss(where + ": frame " + name + " is in no start-up atlas");
    }
  }

  // src → its plist and the first texture that exists.
  void checkAtlasSource(const std::string& where, const std::string& src,
                        std::set<std::string>& frames) {
    ++report.checked;
    if (!exists(src + ".plist")) miss(where + ": atlas " + src + ".plist is missing");
    // One texture in any of these formats is enough.
    bool texture = false;
    for (const char* ext : {".png", ".pvr", ".pvr.ccz", ".pkm"})
      texture = texture || exists(src + ext);
    if (!texture) miss(where + ": atlas " + src + " has no texture");
    addAtlasFrames(src + ".plist", frames);
  }

  void readTextureLists() {
    pugi::xml_document doc;
    if (doc.load_file((out / "Carousel/Textures.xml").c_str())) {
      for (pugi::xml_node set : doc.child("Textures").children())
        for (pugi::xml_node atlas : set.child("SD").children("atlass"))
          checkAtlasSource("Carousel/Textures.xml", atlas.attribute("src").value(), carouselFrames);
    }
    pugi::xml_document groups;
    if (groups.load_file((out / "Textures.xml").c_str())) {
      for (pugi::xml_node group : groups.child("Textures").children())
        for (const char* variant : {"Full", "Half"})
          for (pugi::xml_node atlas : group.child(variant).children("atlass")) {
            std::set<std::string>& frames = groupFrames[group.name()];
            std::set<std::string> ignored;
            // The game loads Half on every screen it computes; Full must still be complete.
            checkAtlasSource("Textures.xml", atlas.attribute("src").value(),
                             std::string(variant) == "Half" ? frames : ignored);
          }
    }
  }

  // Collects asset names from attributes and text of the node and, by recursion, of the elements
  // below it. Text is compared untrimmed, so a name with a line break or blanks after it isn't
  // picked up.
  void collectNames(pugi::xml_node node, std::vector<std::string>& names) {
    for (pugi::xml_attribute a : node.attributes())
      if (isAssetName(a.value())) names.push_back(a.value());
    for (pugi::xml_node child : node.children()) {
      if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata) {
        std::string text = child.value();
        if (isAssetName(text)) names.push_back(text);
      } else if (child.type() == pugi::node_element) {
        collectNames(child, names);
      }
    }
  }

  void checkXmlReferences() {
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(out, ec); !ec && it != fs::end(it);
         it.increment(ec)) {
      if (!it->is_regular_file() || it->path().extension() != ".xml") continue;
      fs::path relative = it->path().lexically_relative(out);
      std::string rel = relative.string();
      // Both texture lists name atlases without an extension and have been handled by
      // readTextureLists.
      if (rel.starts_with(".") || rel == "Localizable.xml" || rel == "Textures.xml" ||
          rel == "Carousel/Textures.xml")
        continue;
      pugi::xml_document doc;
      if (!doc.load_file(it->path().c_str())) {
        miss(rel + ": not well-formed XML");
        continue;
      }
      std::vector<std::string> names;
      collectNames(doc, names);
      // The first folder of the path selects the texture group: "Farm/scenes/a.xml" may use frames
      // of the group "Farm". A file directly in the output root gets "".
      std::string topFolder = relative.begin() != relative.end() && relative.has_parent_path()
                                  ? relative.begin()->string()
                                  : "";
      for (const std::string& name : names) {
        ++report.checked;
        // A name may be relative to the output root or to the folder of the XML file.
        if (exists(name) || exists((relative.parent_path() / name).string())) continue;
        if (isPicture(name)) {
          // Start-up and carousel frames are accepted for XML files in any folder, group frames
          // just for the folder named like the group.
          if (startupFrames.count(name) || carouselFrames.count(name)) continue;
          auto group = groupFrames.find(topFolder);
          if (group != groupFrames.end() && group->second.count(name)) continue;
          miss(rel + ": picture " + name + " is neither a file nor a frame of a loaded atlas");
        } else {
          miss(rel + ": " + name);
        }
      }
    }
  }

  fs::path sources, out;
  CheckReport report;
  std::map<std::string, std::set<std::string>> atlasFrames;  // plist path → frame names
  std::set<std::string> startupFrames, carouselFrames;
  std::map<std::string, std::set<std::string>> groupFrames;  // group → frames
};

}  // namespace

CheckReport checkAssets(const fs::path& sources, const fs::path& out) {
  return Checker(sources, out).run();
}

}  // namespace bake
