/*
 * Lays the pictures out in one pass, with y as the top of the current row and column as the next
 * free cell. The pass writes each picture as a PNG into the scratch folder and appends its SVG
 * elements to a body. The SVG header is written afterwards, because the height is known only once
 * the last picture is placed. The finished SVG is then rasterised, and the bytes of that PNG are
 * returned.
 */
#include "tools/bake/gui/contact_sheet.h"

#include <algorithm>
#include <cstdio>
#include <sstream>

#include "tools/bake/core/atomic_file.h"
#include "tools/bake/core/spawn.h"
#include "tools/bake/core/xml_escape.h"
#include "tools/bake/image/png_io.h"

namespace bake {

namespace fs = std::filesystem;

namespace {

constexpr int kColumns = 6;
constexpr int kCell = 260;  // picture area; larger pictures are scaled to fit
constexpr int kLabel = 44;
constexpr int kGap = 20;
constexpr int kHeading = 56;

}  // namespace

std::string drawContactSheet(const std::vector<ContactItem>& items, const fs::path& scratch) {
  fs::path folder = scratch / "contact";
  fs::create_directories(folder);
  // A gap stands left of each column and after the last: 20 + 6 * (260 + 20) = 1700 pixels.
  const int width = kGap + kColumns * (kCell + kGap);

  std::ostringstream body;
  int y = kGap;
  int column = 0;
  std::string group;
  for (size_t i = 0; i < items.size(); ++i) {
    const ContactItem& item = items[i];
    // A heading starts whenever the group changes, so items of one group must be adjacent or the
    // heading appears again. The test for i == 0 gives the first group its heading even when its
    // name is empty.
    if (i == 0 || item.group != group) {
      if (i != 0) y += kCell + kLabel + kGap;  // close the previous group's last row
      group = item.group;
      body << "<text x=\"" << kGap << "\" y=\"" << y + 38
           << "\" font-family=\"DejaVu Sans\" font-weight=\"bold\" font-size=\"30\" "
              "fill=\"#2E3A59\">"
           << bake::escapeXmlAttribute(group) << "</text>\n";
      y += kHeading;
      column = 0;
    } else if (column == kColumns) {
      // The row is closed only when a seventh picture arrives, so a group of exactly six leaves no
      // blank row behind it.
      y += kCell + kLabel + kGap;
      column = 0;
    }
    // Numbered by position, because item names may contain slashes or repeat between groups.
    std::string file = "p";
    file += std::to_string(i);
    file += ".png";
    writeFileAtomically(folder / file, encodePng(item.image));
    // The 1.0 keeps small pictures at their own size. A 520 x 130 picture gets min(1, 0.5, 2) =
    // 0.5, so it is drawn 260 x 65 with 97.5 pixels free above and below.
    double scale = std::min({1.0, static_cast<double>(kCell) / item.image.width,
                             static_cast<double>(kCell) / item.image.height});
    double w = item.image.width * scale, h = item.image.height * scale;
    int x = kGap + column * (kCell + kGap);
    body << "<rect x=\"" << x << "\" y=\"" << y << "\" width=\"" << kCell << "\" height=\"" << kCell
         << "\" fill=\"url(#checker)\" stroke=\"#C9D3D9\"/>\n";
    body << "<image x=\"" << x + (kCell - w) / 2 << "\" y=\"" << y + (kCell - h) / 2
         << "\" width=\"" << w << "\" height=\"" << h << "\" href=\"" << file << "\"/>\n";
    // Long paths are split, the file name first, so labels stay inside their cell.
    std::string title = item.name, detail;
    if (auto slash = item.name.rfind('/'); slash != std::string::npos) {
      title = item.name.substr(slash + 1);
      detail = item.name.substr(0, slash);
      detail += "  ";
    }
    body << "<text x=\"" << x << "\" y=\"" << y + kCell + 18
         << "\" font-family=\"DejaVu Sans\" font-size=\"15\" fill=\"#2E3A59\">"
         << bake::escapeXmlAttribute(title) << "</text>\n";
    body << "<text x=\"" << x << "\" y=\"" << y + kCell + 37
         << "\" font-family=\"DejaVu Sans\" font-size=\"13\" fill=\"#7C909A\">"
         << bake::escapeXmlAttribute(detail) << item.image.width << " x " << item.image.height
         << (scale < 1.0 ? " (smaller)" : "") << "</text>\n";
    ++column;
  }
  // Adds the last row, which the loop leaves open.
  const int height = y + kCell + kLabel + kGap;

  std::ostringstream svg;
  svg << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << width << "\" height=\"" << height
      << "\" viewBox=\"0 0 " << width << " " << height << "\">\n"
      << "<defs><pattern id=\"checker\" width=\"24\" height=\"24\" patternUnits=\"userSpaceOnUse\">"
         "<rect width=\"24\" height=\"24\" fill=\"#D9E0E4\"/>"
         "<rect width=\"12\" height=\"12\" fill=\"#C8D1D7\"/>"
         "<rect x=\"12\" y=\"12\" width=\"12\" height=\"12\" fill=\"#C8D1D7\"/></pattern></defs>\n"
      << "<rect width=\"" << width << "\" height=\"" << height << "\" fill=\"#F7F9FA\"/>\n"
      << body.str() << "</svg>\n";
  // Must lie in the same folder as the pictures, since the SVG refers to them by bare file name.
  fs::path source = folder / "contact.svg";
  writeFileAtomically(source, svg.str());
  fs::path png = folder / "contact.png";
  SpawnOptions options;
  options.logFile = folder / "contact.log";
  runProgram({"rsvg-convert", "--format", "png", "--output", png.string(), source.string()},
             options);
  return readFileBytes(png);
}

}  // namespace bake
