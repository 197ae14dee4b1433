// Feeds arbitrary bytes to the string table as the text of "Localizable.xml" and looks keys
// up: the first line of the input names a key, the second a language, the rest is the table.
// Every key and language element that the parser kept is looked up as well, so deep paths
// are reached without guessing names. Besides the sanitizers it checks the rules a caller
// relies on: a key the table lacks comes back unchanged, and no text found keeps a "\n"
// escape.
#include <cstdint>
#include <string>
#include <string_view>

#include "app/string_lookup.h"

namespace {

void check(bool condition) {
  if (!condition) __builtin_trap();
}

void checkText(const std::string& text) {
  check(text.find("\\n") == std::string::npos);
}

// Splits off the text up to the next line feed.
std::string takeLine(std::string_view& rest) {
  const size_t end = rest.find('\n');
  std::string line(rest.substr(0, end));
  rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
  return line;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view rest(reinterpret_cast<const char*>(data), size);
  const std::string key = takeLine(rest);
  const std::string language = takeLine(rest);

  pugi::xml_document doc;
  loadStringTable(doc, std::string(rest));

  const pugi::xml_node table = doc.child("LocalizableString");
  const bool present = key.find('\0') == std::string::npos && table.child(key.c_str());
  const std::string text = lookUpString(doc, key, language);
  if (present) {
    checkText(text);
  } else {
    check(text == key);
  }
  // A blank is never part of an element name, so this key is never found.
  const std::string absent = key + " absent";
  check(lookUpString(doc, absent, language) == absent);

  for (const pugi::xml_node& keyNode : table.children()) {
    const std::string name = keyNode.name();
    checkText(lookUpString(doc, name, language));
    checkText(lookUpString(doc, name, "EN"));
    for (const pugi::xml_node& languageNode : keyNode.children()) {
      checkText(lookUpString(doc, name, languageNode.name()));
    }
  }
  return 0;
}
