/*
 * Turns XML property lists into trees of Value. Both entry points end in readDocument(), which
 * parses the buffer with pugixml, steps through an optional plist wrapper and hands the first
 * element to convert(). That function recurses through dict and array elements, while number
 * leaves go through small text helpers that fall back to 0 instead of failing. Trouble with the
 * document as a whole is logged and yields a null Value.
 */
#include "engine/io/plist_reader.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <pugixml.hpp>

#include "engine/core/log.h"
#include "engine/io/file_utils.h"

namespace engine {

namespace {

// All text and CDATA directly inside the element, concatenated.
std::string textOf(const pugi::xml_node& node) {
  std::string text;
  for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
    if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata) {
      text += child.value();
    }
  }
  return text;
}

std::string trim(const std::string& text) {
  size_t begin = 0, end = text.size();
  // The cast matters because isspace() is undefined for negative arguments, which a plain char can
  // hold for bytes above 0x7f.
  while (begin < end && std::isspace(static_cast<unsigned char>(text[begin])))
    ++begin;
  while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1])))
    --end;
  return text.substr(begin, end - begin);
}

// Takes the leading decimal number and ignores what follows: "12px" gives 12, while "px" leaves
// end at the start of the text and gives 0.
int64_t parseInteger(const std::string& raw) {
  std::string text = trim(raw);
  if (text.empty()) return 0;
  errno = 0;
  char* end = nullptr;
  long long value = std::strtoll(text.c_str(), &end, 10);
  if (end == text.c_str()) return 0;
  return static_cast<int64_t>(value);  // strtoll clamps on overflow
}

double parseReal(const std::string& raw) {
  std::string text = trim(raw);
  if (text.empty()) return 0;
  char* end = nullptr;
  double value = std::strtod(text.c_str(), &end);
  if (end == text.c_str()) return 0;
  return value;
}

// Collects 6 bits per character and emits a byte whenever 8 are waiting. For "TWE=" the values are
// 19, 22 and 4: after W there are 12 bits, giving 'M' with 4 left; after E there are 10, giving
// 'a' with 2 left, which are dropped at '='. The URL-safe letters '-' and '_' are accepted too.
std::string decodeBase64(const std::string& text) {
  auto sextet = [](unsigned char c) -> int {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+' || c == '-') return 62;
    if (c == '/' || c == '_') return 63;
    return -1;
  };
  std::string out;
  out.reserve(text.size() / 4 * 3);
  uint32_t bits = 0;
  int count = 0;
  for (unsigned char c : text) {
    if (c == '=') break;
    int value = sextet(c);
    if (value < 0) continue;  // whitespace and stray characters
    // Old bits may shift out at the top without harm, as at most 12 low bits are still needed
    // here.
    bits = (bits << 6) | static_cast<uint32_t>(value);
    count += 6;
    if (count >= 8) {
      count -= 8;
      out += static_cast<char>((bits >> count) & 0xff);
    }
  }
  return out;
}

Value convert(const pugi::xml_node& node, int depth) {
  // The root has depth 0, so this bounds the recursion at kMaxDepth nested calls; whatever lies
  // deeper becomes null.
  if (depth >= PlistReader::kMaxDepth) return Value();
  std::string name = node.name();
  if (name == "dict") {
    ValueMap map;
    std::string pendingKey;
    bool havePendingKey = false;
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
      if (child.type() != pugi::node_element) continue;
      if (std::strcmp(child.name(), "key") == 0) {
        // Two keys in a row: the earlier one had no value, so it is stored as null before the new
        // key replaces it.
        if (havePendingKey) map[pendingKey] = Value();
        pendingKey = textOf(child);
        havePendingKey = true;
        continue;
      }
      if (!havePendingKey) continue;  // a value without a key
      map[pendingKey] = convert(child, depth + 1);
      havePendingKey = false;
    }
    if (havePendingKey) map[pendingKey] = Value();
    return Value(std::move(map));
  }
  if (name == "array") {
    ValueVector vector;
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
      // Elements of unknown type are kept as null, so the indexes of the later ones do not shift.
      if (child.type() == pugi::node_element) vector.push_back(convert(child, depth + 1));
    }
    return Value(std::move(vector));
  }
  if (name == "string") return Value(textOf(node));
  if (name == "integer") return Value(parseInteger(textOf(node)));
  if (name == "real") return Value(parseReal(textOf(node)));
  if (name == "true") return Value(true);
  if (name == "false") return Value(false);
  if (name == "date") return Value(trim(textOf(node)));
  if (name == "data") return Value(decodeBase64(textOf(node)));
  return Value();
}

pugi::xml_node firstElement(const pugi::xml_node& parent) {
  for (pugi::xml_node child = parent.first_child(); child; child = child.next_sibling()) {
    if (child.type() == pugi::node_element) return child;
  }
  return pugi::xml_node();
}

Value readDocument(const char* data, size_t size, const std::string& name) {
  pugi::xml_document document;
  pugi::xml_parse_result result = document.load_buffer(data, size);
  if (!result) {
    Log::diagnostic("plist", "cannot read the property list " + name + ": " + result.description() +
                                 " at offset " + std::to_string(result.offset));
    return Value();
  }
  pugi::xml_node root = firstElement(document);
  // The wrapper is optional; an empty plist element leaves root as a null node, which the next
  // test reports.
  if (root && std::strcmp(root.name(), "plist") == 0) root = firstElement(root);
  if (!root) {
    Log::diagnostic("plist", "the property list " + name + " holds no value");
    return Value();
  }
  return convert(root, 0);
}

}  // namespace

Value PlistReader::readFile(const std::string& filename) {
  std::string path = FileUtils::getInstance().fullPathForFilename(filename);
  std::string contents;
  if (path.empty() || !FileUtils::readWholeFile(path, contents)) {
    Log::diagnostic("plist", "cannot find the property list " + filename);
    return Value();
  }
  return readDocument(contents.data(), contents.size(), filename);
}

Value PlistReader::readString(const std::string& xml, const std::string& name) {
  return readDocument(xml.data(), xml.size(), name);
}

}  // namespace engine
