/*
 * Gathers character names from the cards of the current sets in Sets.xml and from the groups of
 * Textures.xml, then checks each character's narration once and finally the carousel's atlas list.
 * The cards are read first because they add names to the same set that the groups do, and they are
 * checked on the way. Narration goes from a character's XML files through a recursive walk of
 * their elements to the sound files each expression can choose. Every step appends to the caller's
 * report and carries on after a miss, so one run lists faults from all of them.
 */
#include "tools/bake/check/character_check.h"

#include <pugixml.hpp>

#include <cctype>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "app/languages.h"
#include "audio/narration_expression.h"

namespace bake {

namespace fs = std::filesystem;

namespace {

constexpr int kTurnFrames = 19;

// A card's name as the carousel opens it: first letter upper case, the rest lower case.
std::string folderName(std::string name) {
  // The cast to unsigned char matters: toupper and tolower are undefined for a negative char,
  // which a non-ASCII byte can be. "cAT" becomes "Cat".
  for (size_t i = 0; i < name.size(); ++i)
    name[i] = char(i == 0 ? std::toupper(static_cast<unsigned char>(name[i]))
                          : std::tolower(static_cast<unsigned char>(name[i])));
  return name;
}

class CharacterChecker {
 public:
  CharacterChecker(const fs::path& o, CheckReport& r) : out(o), report(r) {}

  void run() {
    std::set<std::string> characters;
    readCards(characters);
    pugi::xml_document lists;
    // Group names go in unchanged, unlike card names, which pass through folderName. The set
    // merges a character found in both places, provided the spelling matches exactly, case
    // included.
    if (lists.load_file((out / "Textures.xml").c_str()))
      for (pugi::xml_node group : lists.child("Textures").children())
        if (group.type() == pugi::node_element) characters.insert(group.name());
    for (const std::string& name : characters)
      checkNarration(name);
    checkCarouselList();
  }

 private:
  // The error_code overload makes a path that cannot be examined count as absent instead of
  // throwing.
  bool exists(const std::string& relative) const {
    std::error_code ec;
    return fs::is_regular_file(out / relative, ec);
  }

  void miss(const std::string& line) { report.misses.push_back(line); }

  // The carousel loads only the atlases its list names: an atlas left out is never loaded.
  void checkCarouselList() {
    // If the list cannot be loaded this stays empty, so every atlas found below is reported.
    std::set<std::string> listed;
    pugi::xml_document doc;
    if (doc.load_file((out / "Carousel/Textures.xml").c_str()))
      for (pugi::xml_node set : doc.child("Textures").children())
        for (pugi::xml_node atlas : set.child("SD").children("atlass"))
          listed.insert(atlas.attribute("src").value());
    std::error_code ec;
    // A missing Carousel folder sets ec, and the loop is then not entered.
    for (auto it = fs::recursive_directory_iterator(out / "Carousel", ec); !ec && it != fs::end(it);
         it.increment(ec)) {
      if (!it->is_regular_file() || it->path().extension() != ".plist") continue;
      if (it->path().filename().string().starts_with(".")) continue;
      fs::path relative = it->path().lexically_relative(out);
      // Brings the path to the form of the list's src values: relative to the tree, forward
      // slashes, no extension. Carousel/Cat/cat.plist becomes "Carousel/Cat/cat".
      std::string src = (relative.parent_path() / relative.stem()).generic_string();
      ++report.checked;
      if (!listed.count(src))
        miss("Carousel/Textures.xml: atlas " + src + " is not listed under SD");
    }
  }

  void readCards(std::set<std::string>& characters) {
    pugi::xml_document doc;
    if (!doc.load_file((out / "Sets.xml").c_str())) return;
    for (pugi::xml_node set : doc.child("Sets").children("Set")) {
      // Cards of other sets are neither checked nor added to the characters, though such a
      // character can still arrive through Textures.xml.
      if (std::string(set.attribute("current").value()) != "true") continue;
      for (pugi::xml_node item : set.children("Item")) {
        std::string name = item.attribute("name").value();
        if (name.empty()) continue;  // a decoration
        characters.insert(folderName(name));
        ++report.checked;
        std::string where = "Sets.xml: " + name;
        size_t turns = 0, idle = 0;
        for (pugi::xml_node img : item.child("F360").children("img"))
          turns += img ? 1 : 0;
        for (pugi::xml_node img : item.child("Animation").children("img"))
          idle += img ? 1 : 0;
        // 18 images are a miss, 19 or more pass.
        if (turns < size_t(kTurnFrames))
          miss(where + " turns in " + std::to_string(turns) + " frames, the row needs " +
               std::to_string(kTurnFrames));
        if (idle == 0) miss(where + " has no idle frame");
        // Read as the game reads it: a missing or unreadable number is 0.
        if (std::strtod(item.attribute("imgScale").value(), nullptr) == 0.0)
          miss(where + " has imgScale 0, so its card cannot open");
      }
    }
  }

  void checkNarration(const std::string& name) {
    // A set, because the folder scan below finds the three required files again and each must be
    // walked only once. Other XML files in the folder are optional but get the same walk.
    std::set<std::string> files;
    for (const std::string& own :
         std::vector<std::string>{name + ".xml", "Start.xml", "Finish.xml"}) {
      std::string relative = name + "/" + own;
      if (!exists(relative)) miss(relative + ": missing");
      files.insert(relative);
    }
    std::error_code ec;
    for (auto it = fs::directory_iterator(out / name, ec); !ec && it != fs::end(it);
         it.increment(ec))
      if (it->path().extension() == ".xml")
        files.insert(name + "/" + it->path().filename().string());
    for (const std::string& relative : files) {
      pugi::xml_document doc;
      if (doc.load_file((out / relative).c_str())) walk(relative, doc.document_element());
    }
  }

  // An element holds narration when at least one language child has a text attribute, and then
  // every language must have one: an EN text without a BR text is a miss. Elements without any are
  // passed over, but their children are still visited.
  void walk(const std::string& file, pugi::xml_node node) {
    bool any = false;
    for (const std::string& language : narrationLanguages())
      any = any || node.child(language.c_str()).attribute("text");
    if (any)
      for (const std::string& language : narrationLanguages()) {
        pugi::xml_attribute text = node.child(language.c_str()).attribute("text");
        ++report.checked;
        if (!text) {
          miss(file + ": " + node.name() + " has no " + language + " narration");
          continue;
        }
        checkExpression(file, node.name(), language, text.value());
      }
    for (pugi::xml_node child : node.children())
      if (child.type() == pugi::node_element) walk(file, child);
  }

  // Tests each name that the expression can reach, so one absent alternative is a miss even when
  // the others exist. Sound paths start at the tree's root with the language, not in the
  // character's folder: a name x in EN gives EN/x.mp3, or EN/x.wav when it is the single name of a
  // LipsAudio element.
  void checkExpression(const std::string& file, const std::string& holder,
                       const std::string& language, const std::string& expression) {
    std::vector<NarrationName> names = NarrationExpression::reachable(expression);
    if (names.empty())
      miss(file + ": " + holder + " " + language + " narration \"" + expression +
           "\" names no file");
    // The character's voice line plays the .wav source of its one name.
    bool voice = holder == "LipsAudio";
    for (const NarrationName& n : names) {
      std::string path = language + "/" + n.name + (voice && n.single ? ".wav" : ".mp3");
      ++report.checked;
      if (!exists(path))
        miss(file + ": " + holder + " " + language + " narration \"" + expression + "\" can play " +
             path + ", which is missing");
    }
  }

  fs::path out;
  // Belongs to the caller and must outlive the checker.
  CheckReport& report;
};

}  // namespace

void checkCharacters(const fs::path& out, CheckReport& report) {
  CharacterChecker(out, report).run();
}

}  // namespace bake
