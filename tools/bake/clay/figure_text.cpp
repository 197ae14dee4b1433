/*
 * Turns the text of a figure description into pieces, pose changes and an optional view.
 * parseFigureText walks the lines, cuts comments off and hands the rest of each line to the reader
 * of its statement. The readers split it into words with wordsOf and convert the values through a
 * LineReader, which knows the source and line, so the first bad value ends the parse with a
 * ClayError that names its place. Pieces add up in the order of their lines, while a later pose of
 * the same group or a later view replaces the earlier one. readFigureFile runs the same parser
 * with the path as the source name.
 */
#include "tools/bake/clay/figure_text.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <glm/geometric.hpp>
#include <optional>
#include <sstream>
#include <vector>

#include "tools/bake/clay/clay_error.h"

namespace clay {

namespace {

// Also keeps a picture size small enough to cast to int before its own range is checked.
constexpr float kLargest = 10000;

// Converts the values of one line; the parser makes a new one for each statement so messages carry
// the right line.
class LineReader {
 public:
  LineReader(std::string source, int line) : source(std::move(source)), line(line) {}

  // Never returns, so callers go on after a failed check without an else.
  [[noreturn]] void fail(const std::string& what) const {
    throw ClayError(source + ":" + std::to_string(line) + ": " + what);
  }

  // The whole text must be a number: "0.3x" fails because strtof stops at the x. Empty text leaves
  // end on the terminator and needs its own test, and "inf" and "nan", which strtof accepts, are
  // caught by isfinite.
  float number(const std::string& key, const std::string& text) const {
    // strtof sets errno but does not clear it, so an old ERANGE would reject a good number.
    errno = 0;
    char* end = nullptr;
    float v = std::strtof(text.c_str(), &end);
    if (text.empty() || *end != '\0' || errno == ERANGE || !std::isfinite(v))
      fail(key + " needs a number, not '" + text + "'");
    // A figure is about one unit across; anything this far out is a typo.
    if (std::fabs(v) > kLargest)
      fail(key + " must lie within -" + std::to_string(int(kLargest)) + " to " +
           std::to_string(int(kLargest)) + ", not " + text);
    return v;
  }

  // An empty part, as in "1,,2", fails in number(); empty text yields no values and fails the
  // count.
  std::vector<float> numbers(const std::string& key, const std::string& text, size_t low,
                             size_t high) const {
    std::vector<float> values;
    std::stringstream parts(text);
    std::string part;
    while (std::getline(parts, part, ','))
      values.push_back(number(key, part));
    if (values.size() < low || values.size() > high)
      fail(key + " needs " +
           (low == high ? std::to_string(low)
                        : std::to_string(low) + " or " + std::to_string(high)) +
           " numbers, not '" + text + "'");
    return values;
  }

  glm::vec3 vector3(const std::string& key, const std::string& text) const {
    std::vector<float> v = numbers(key, text, 3, 3);
    return glm::vec3(v[0], v[1], v[2]);
  }

  // One number is spread over all axes: "2" becomes 2,2,2. The count check lets two numbers
  // through, so they are refused here.
  glm::vec3 scale(const std::string& key, const std::string& text) const {
    std::vector<float> v = numbers(key, text, 1, 3);
    if (v.size() == 2) fail(key + " needs 1 or 3 numbers, not '" + text + "'");
    return v.size() == 1 ? glm::vec3(v[0]) : glm::vec3(v[0], v[1], v[2]);
  }

  Rgb color(const std::string& text) const {
    Rgb c;
    if (!parseColor(text, c)) fail("unknown colour '" + text + "'");
    return c;
  }

 private:
  std::string source;
  int line;
};

// hasValue tells a bare "carve" from "carve=", whose value is empty.
struct Word {
  std::string key;
  std::string value;
  bool hasValue = false;
};

// Takes what is left of the line after the caller has read its leading words. White space
// separates words, so a value cannot contain any; only the first '=' splits, and a token without
// one becomes the key whole.
std::vector<Word> wordsOf(std::istringstream& in) {
  std::vector<Word> words;
  std::string token;
  while (in >> token) {
    Word word;
    size_t eq = token.find('=');
    word.key = token.substr(0, eq);
    if (eq != std::string::npos) {
      word.value = token.substr(eq + 1);
      word.hasValue = true;
    }
    words.push_back(word);
  }
  return words;
}

// Returns false for a key it does not know, so readPiece, which asks here last, can report it. It
// does not look at the shape's kind.
bool shapeKey(const LineReader& r, const Word& w, Shape& s) {
  const std::string& k = w.key;
  if (k == "radius")
    s.radius = r.number(k, w.value);
  else if (k == "radii")
    s.radii = r.vector3(k, w.value);
  else if (k == "length")
    s.length = r.number(k, w.value);
  else if (k == "height")
    s.height = r.number(k, w.value);
  else if (k == "thickness")
    s.thickness = r.number(k, w.value);
  else if (k == "taper")
    s.taper = r.number(k, w.value);
  else if (k == "egg")
    s.egg = r.number(k, w.value);
  else if (k == "tip")
    s.tip = r.number(k, w.value);
  else if (k == "bend")
    s.bend = r.number(k, w.value);
  else if (k == "turns")
    s.turns = r.number(k, w.value);
  else
    return false;
  return true;
}

// Lays a roll's axis from one end's centre to the other's: the length grows by the end caps.
void placeBetween(Piece& piece, const glm::vec3& from, const glm::vec3& to) {
  // The points must differ, as the direction is divided by their distance; readPiece checks this
  // first.
  glm::vec3 axis = to - from;
  float distance = glm::length(axis);
  glm::vec3 d = axis / distance;
  Shape& s = piece.shape;
  float cap =
      s.kind == ShapeKind::Twist ? s.radius : s.radius * (1.0f - std::clamp(s.taper, 0.0f, 0.9f));
  // Two points 1 apart with radius 0.2 and taper 0.3 have caps of 0.14, so a sausage gets length
  // 1.28.
  s.length = distance + 2.0f * cap;
  piece.position = (from + to) * 0.5f;
  // Rotating x by asin(dz) then z by atan2(-dx, dy) takes the piece's y axis onto d.
  const float degrees = 180.0f / 3.14159265f;
  // Rounding can push d.z just past 1, where asin gives NaN, hence the clamp. A direction along +x
  // gives a rotation of 0,0,-90.
  piece.rotation = glm::vec3(std::asin(std::clamp(d.z, -1.0f, 1.0f)) * degrees, 0.0f,
                             std::atan2(-d.x, d.y) * degrees);
}

void readPiece(const LineReader& r, std::istringstream& in, Figure& figure) {
  std::string kindName;
  if (!(in >> kindName)) r.fail("piece needs a shape");
  Piece piece;
  if (!shapeKindFromName(kindName, piece.shape.kind)) r.fail("unknown shape '" + kindName + "'");
  std::optional<glm::vec3> from, to;
  for (const Word& w : wordsOf(in)) {
    // The one word allowed without a value. With a value, only "true" and "1" switch it on.
    if (w.key == "carve" && !w.hasValue) {
      piece.carve = true;
      continue;
    }
    if (!w.hasValue) r.fail("'" + w.key + "' needs a value (key=value)");
    if (w.key == "color")
      piece.color = r.color(w.value);
    else if (w.key == "color2")
      piece.color2 = r.color(w.value);
    else if (w.key == "at")
      piece.position = r.vector3(w.key, w.value);
    else if (w.key == "rot")
      piece.rotation = r.vector3(w.key, w.value);
    else if (w.key == "scale")
      piece.scale = r.scale(w.key, w.value);
    else if (w.key == "group")
      piece.group = w.value;
    else if (w.key == "blend")
      piece.blend = r.number(w.key, w.value);
    else if (w.key == "carve")
      piece.carve = w.value == "true" || w.value == "1";
    else if (w.key == "from")
      from = r.vector3(w.key, w.value);
    else if (w.key == "to")
      to = r.vector3(w.key, w.value);
    else if (!shapeKey(r, w, piece.shape))
      r.fail("unknown piece key '" + w.key + "'");
  }
  if (from.has_value() != to.has_value()) r.fail("from and to go together");
  // Done after all words are read, since the caps need the final radius and taper. It overwrites
  // at, rot and length wherever they stood on the line.
  if (from) {
    if (piece.shape.kind != ShapeKind::Sausage && piece.shape.kind != ShapeKind::Twist)
      r.fail("from/to place only a sausage or a twist");
    if (glm::length(*to - *from) < 1e-5f) r.fail("from and to are the same point");
    placeBetween(piece, *from, *to);
  }
  // The order of the lines matters: blend and carve act on the pieces before this one.
  figure.pieces.push_back(piece);
}

void readPose(const LineReader& r, std::istringstream& in, Pose& pose) {
  std::string group;
  // The '=' test catches a forgotten name: in "pose rot=10,0,0" the first word would otherwise be
  // taken as the group.
  if (!(in >> group) || group.find('=') != std::string::npos) r.fail("pose needs a group name");
  PoseChange change;
  for (const Word& w : wordsOf(in)) {
    if (!w.hasValue) r.fail("'" + w.key + "' needs a value (key=value)");
    if (w.key == "pivot")
      change.pivot = r.vector3(w.key, w.value);
    else if (w.key == "rot")
      change.rotation = r.vector3(w.key, w.value);
    else if (w.key == "move")
      change.translation = r.vector3(w.key, w.value);
    else if (w.key == "scale")
      change.scale = r.scale(w.key, w.value);
    else
      r.fail("unknown pose key '" + w.key + "'");
  }
  // Replaces an earlier pose of the same group whole, so keys left out here fall back to their
  // defaults.
  pose.groups[group] = change;
}

void readView(const LineReader& r, std::istringstream& in, std::optional<View>& view) {
  // Starts from the defaults, so a second view statement does not inherit keys from the first.
  View v;
  for (const Word& w : wordsOf(in)) {
    if (!w.hasValue) r.fail("'" + w.key + "' needs a value (key=value)");
    if (w.key == "yaw")
      v.yaw = r.number(w.key, w.value);
    else if (w.key == "elevation")
      v.elevation = r.number(w.key, w.value);
    else if (w.key == "span")
      v.span = r.number(w.key, w.value);
    else if (w.key == "centre") {
      std::vector<float> c = r.numbers(w.key, w.value, 2, 2);
      v.centre = glm::vec2(c[0], c[1]);
    } else if (w.key == "size") {
      size_t x = w.value.find('x');
      if (x == std::string::npos) r.fail("size needs WIDTHxHEIGHT, not '" + w.value + "'");
      // The cast drops a fraction, so 512.9 becomes 512; the limits are tested on the whole
      // numbers.
      v.width = static_cast<int>(r.number(w.key, w.value.substr(0, x)));
      v.height = static_cast<int>(r.number(w.key, w.value.substr(x + 1)));
      if (v.width < 1 || v.height < 1 || v.width > 8192 || v.height > 8192)
        r.fail("size must lie between 1x1 and 8192x8192, not '" + w.value + "'");
    } else
      r.fail("unknown view key '" + w.key + "'");
  }
  if (v.span <= 0.0f) r.fail("span must be positive");
  view = v;
}

}  // namespace

FigureText parseFigureText(const std::string& text, const std::string& source) {
  FigureText out;
  std::istringstream lines(text);
  std::string line;
  int number = 0;
  while (std::getline(lines, line)) {
    // Counted before blank lines are skipped, so messages match the lines of the text.
    ++number;
    // '#' starts a comment at the start of a word; inside a value it is a hex colour.
    for (size_t i = 0; i < line.size(); ++i) {
      // In "color=#ff0000 # red" the first '#' follows '=' and stays, while the second follows a
      // space and cuts the line. The cast is needed because isspace is undefined for negative char
      // values.
      if (line[i] == '#' && (i == 0 || std::isspace(static_cast<unsigned char>(line[i - 1])))) {
        line.resize(i);
        break;
      }
    }
    std::istringstream in(line);
    std::string statement;
    if (!(in >> statement)) continue;
    LineReader reader(source, number);
    if (statement == "piece")
      readPiece(reader, in, out.figure);
    else if (statement == "pose")
      readPose(reader, in, out.pose);
    else if (statement == "view")
      readView(reader, in, out.view);
    else
      reader.fail("unknown statement '" + statement + "' (piece, pose or view)");
  }
  // Checked once the whole text is read, so this message names no line.
  if (out.figure.pieces.size() > 60000) throw ClayError(source + ": too many pieces");
  return out;
}

FigureText readFigureFile(const std::string& path) {
  // Binary mode leaves line ends as they are; a '\r' before the newline counts as white space when
  // words are split.
  std::ifstream in(path, std::ios::binary);
  if (!in) throw ClayError("cannot read " + path);
  std::stringstream buffer;
  buffer << in.rdbuf();
  return parseFigureText(buffer.str(), path);
}

}  // namespace clay
