#include "app/string_lookup.h"

pugi::xml_parse_result loadStringTable(pugi::xml_document& doc, const std::string& text) {
  return doc.load_buffer(text.data(), text.size());
}

namespace {

// A name with a NUL in it would be cut short by the C-string lookups and match a shorter one.
pugi::xml_node childNamed(const pugi::xml_node& parent, const std::string& name) {
  if (name.find('\0') != std::string::npos) return {};
  return parent.child(name.c_str());
}

}  // namespace

std::string lookUpString(const pugi::xml_document& doc, const std::string& key,
                         const std::string& language) {
  const pugi::xml_node keyNode = childNamed(doc.child("LocalizableString"), key);
  if (!keyNode) return key;
  pugi::xml_node text = childNamed(keyNode, language);
  if (!text) text = keyNode.child("EN");
  return expandLineBreaks(text.attribute("string").value());
}

std::string expandLineBreaks(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
      out += '\n';
      ++i;  // the scan resumes after the "n"
    } else {
      out += text[i];
    }
  }
  return out;
}
