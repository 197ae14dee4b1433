/*
 * Both escapers share one pass over the bytes, and a flag decides whether quotes and tabs are
 * replaced too. An input character is looked at once, so the & of an entity just written is not
 * escaped again.
 */
#include "tools/bake/core/xml_escape.h"

namespace bake {

namespace {

std::string escape(const std::string& text, bool attribute) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += attribute ? "&quot;" : "\"";
        break;
      case '\t':
        out += attribute ? "&#9;" : "\t";
        break;
      default:
        out += c;
    }
  }
  return out;
}

}  // namespace

std::string escapeXmlText(const std::string& text) {
  return escape(text, false);
}

std::string escapeXmlAttribute(const std::string& text) {
  return escape(text, true);
}

}  // namespace bake
