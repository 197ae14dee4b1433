// The rules of the string table, apart from where the table and the language come from, so
// that they can be tested and fuzzed on any document.
//
// The table is "LocalizableString" → one element per key → one element per language code,
// whose attribute "string" is the text. Names match exactly; the first of equal names counts.
#pragma once

#include <pugixml.hpp>
#include <string>

// Parses text into doc with the library's default options. A malformed text leaves whatever
// was parsed before the error, and the table is used as it stands; the result says why.
pugi::xml_parse_result loadStringTable(pugi::xml_document& doc, const std::string& text);

// The text of key in language, falling back to "EN"; key itself when the table lacks it;
// "" when neither language is there or the language element has no "string".
std::string lookUpString(const pugi::xml_document& doc, const std::string& key,
                         const std::string& language);

// Turns each backslash followed by "n" into a line feed.
std::string expandLineBreaks(const std::string& text);
