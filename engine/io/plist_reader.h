// Reader of XML property lists (Apple's plist format), used for sprite atlases (a "frames" and a
// "metadata" dictionary) and particle descriptions.
//
// Element → Value:
//   <dict>     map (keys sorted, see value.h); each <key> names the element that follows it; a
//              key with no element after it (or followed by another key) maps to null; when a
//              key repeats, the last one wins.
//   <array>    array
//   <string>   string (entities decoded, whitespace kept as is)
//   <integer>  integer (decimal, surrounding whitespace ignored; 0 when it is not a number;
//              a value beyond 64 bits is clamped)
//   <real>     float (strtod; 0 when it is not a number)
//   <true/> <false/>  bool
//   <date>     string: the ISO 8601 text as written ("2024-01-31T12:00:00Z")
//   <data>     string holding the base64-decoded bytes (whitespace inside ignored)
//   anything else: null
// The document is <plist><…one element…></plist>; a document whose root element is directly a
// <dict> or <array> is accepted too. Nesting deeper than 256 levels is cut off (null below that
// depth) so hostile input cannot exhaust the stack.
//
// Malformed XML, a missing file or a document without a value give an empty (null) Value and a
// single-line diagnostic naming the file.
#pragma once

#include <string>

#include "engine/io/value.h"

namespace engine {

class PlistReader {
 public:
  // The file is resolved through FileUtils' search paths.
  static Value readFile(const std::string& filename);
  // `name` only labels diagnostics.
  static Value readString(const std::string& xml, const std::string& name = "(string)");

  static constexpr int kMaxDepth = 256;
};

}  // namespace engine
