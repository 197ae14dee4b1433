/*
 * Builds the whole property list as one string, appending a dictionary for each frame in the
 * page's own order and then the metadata. Frames are not sorted here, so sorted keys depend on
 * packAtlas having ordered them by name. All numbers pass through one formatter, while names are
 * escaped for XML.
 */
#include "tools/bake/atlas/plist_writer.h"

#include <cmath>
#include <cstdio>

#include "tools/bake/core/xml_escape.h"

namespace bake {

namespace {

std::string number(double v) {
  // Whole values lose the decimal point, and the cast turns -0.0 into 0. So 3.0 gives "3" and -0.5
  // gives "-0.5".
  if (v == std::floor(v)) return std::to_string(static_cast<long long>(v));
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", v);  // only halves occur
  return text;
}

}  // namespace

std::string writeAtlasPlist(const AtlasPage& page, const std::string& textureFileName) {
  std::string out =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<plist version=\"1.0\">\n<dict>\n  <key>frames</key>\n  <dict>\n";
  for (const AtlasFrame& f : page.frames) {
    out += "    <key>" + escapeXmlText(f.name) + "</key>\n    <dict>\n";
    out += "      <key>frame</key>\n      <string>{{" + number(f.x) + "," + number(f.y) + "},{" +
           number(f.width) + "," + number(f.height) + "}}</string>\n";
    out += "      <key>offset</key>\n      <string>{" + number(f.offsetX) + "," +
           number(f.offsetY) + "}</string>\n";
    // `rotated` is an empty element, <true/> or <false/>, not text in a string.
    out +=
        std::string("      <key>rotated</key>\n      <") + (f.rotated ? "true" : "false") + "/>\n";
    out += "      <key>sourceSize</key>\n      <string>{" + number(f.sourceWidth) + "," +
           number(f.sourceHeight) + "}</string>\n";
    out += "    </dict>\n";
  }
  out += "  </dict>\n  <key>metadata</key>\n  <dict>\n";
  out += "    <key>size</key>\n    <string>{" + number(page.texture.width) + "," +
         number(page.texture.height) + "}</string>\n";
  out += "    <key>textureFileName</key>\n    <string>" + escapeXmlText(textureFileName) +
         "</string>\n";
  out += "  </dict>\n</dict>\n</plist>\n";
  return out;
}

}  // namespace bake
