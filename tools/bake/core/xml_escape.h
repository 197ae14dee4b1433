// Escaping for the XML the baker writes by hand (property lists, the string table, SVG sheets).
#pragma once

#include <string>

namespace bake {

// Element text: &, < and > become entities.
std::string escapeXmlText(const std::string& text);

// Attribute values in double quotes: the text escapes, plus " and tabs (a parser would turn a
// raw tab into a blank).
std::string escapeXmlAttribute(const std::string& text);

}  // namespace bake
