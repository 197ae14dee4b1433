#include "tools/bake/characters/lesson_sheet.h"

#include <algorithm>
#include <cctype>

#include "tools/bake/hands/pixel_font.h"

namespace characters {

namespace {

constexpr int kCell = 200;
constexpr int kTextLines = 3;
constexpr int kLineHeight = 18;
constexpr int kMargin = 50;  // left of the first cell: the step number

clay::Image scaled(const clay::Image& image, float f) {
  int w = std::max(1, int(image.width * f)), h = std::max(1, int(image.height * f));
  clay::Image out(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const uint8_t* p =
          image.at(std::min(image.width - 1, int(x / f)), std::min(image.height - 1, int(y / f)));
      std::copy(p, p + 4, out.at(x, y));
    }
  return out;
}

// A picture at the sheet's scale, shrunk further if it would leave its cell, standing centred on
// the cell's bottom edge like a piece on the table. Drawn whole: nothing is painted over it.
void placeInCell(clay::Image& sheet, const clay::Image& picture, float f, int cellX, int cellY) {
  float fit =
      std::min({f, float(kCell) / float(picture.width), float(kCell) / float(picture.height)});
  clay::Image small = scaled(picture, fit);
  clay::compositeOver(sheet, small, cellX + (kCell - small.width) / 2,
                      cellY + kCell - small.height);
}

void text(clay::Image& sheet, int x, int y, int width, const std::string& words) {
  std::string upper = words;
  for (char& c : upper)
    c = char(std::toupper(static_cast<unsigned char>(c)));
  // Wrap at word boundaries; the font is 6 pixels a character at scale 2 → 12.
  size_t perLine = std::max(8, width / 12);
  std::vector<std::string> lines;
  std::string line;
  size_t start = 0;
  while (start < upper.size()) {
    size_t end = upper.find(' ', start);
    std::string word =
        upper.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (!line.empty() && line.size() + 1 + word.size() > perLine) {
      lines.push_back(line);
      line.clear();
    }
    line += (line.empty() ? "" : " ") + word;
    if (end == std::string::npos) break;
    start = end + 1;
  }
  if (!line.empty()) lines.push_back(line);
  hands::Canvas canvas(width, kTextLines * kLineHeight, glm::vec3(1.0f));
  for (size_t i = 0; i < lines.size() && i < kTextLines; ++i)
    hands::drawText(canvas, 0, int(i) * kLineHeight, lines[i], 2, glm::vec3(0.15f));
  for (int py = 0; py < canvas.height; ++py)
    for (int px = 0; px < canvas.width; ++px) {
      if (x + px >= sheet.width || y + py >= sheet.height) continue;
      glm::vec3 c = canvas.color[size_t(py) * canvas.width + px];
      uint8_t* q = sheet.at(x + px, y + py);
      q[0] = uint8_t(c.r * 255), q[1] = uint8_t(c.g * 255), q[2] = uint8_t(c.b * 255), q[3] = 255;
    }
}

}  // namespace

clay::Image lessonSheet(const Recipe& recipe, const LessonPlan& plan,
                        const std::map<std::string, clay::Image>& pictures) {
  size_t columns = 2;
  for (const StepPlan& s : plan.steps)
    for (const auto& c : s.conversions)
      columns = std::max(columns, c.size() + 1);
  columns = std::min<size_t>(columns, 7);
  const int rowHeight = kCell + kTextLines * kLineHeight + 16;
  int width = int(columns) * kCell + kMargin + 10;
  // One scale for every picture, so pieces and figure keep their true sizes.
  float f = float(kCell) / float(recipe.figureSize);
  clay::Image sheet(width, rowHeight * int(plan.steps.size()) + 40);
  for (size_t i = 0; i < sheet.rgba.size(); ++i)
    sheet.rgba[i] = 255;
  text(sheet, 10, 10, width - 20,
       recipe.name + " - " + std::to_string(plan.steps.size()) + " steps");
  for (size_t i = 0; i < plan.steps.size(); ++i) {
    const StepPlan& s = plan.steps[i];
    const Step& step = recipe.steps[i];
    int top = 40 + int(i) * rowHeight;
    // What lies on the table after the step, then the figure after it.
    std::vector<std::string> loose;
    std::string figure = s.figureBefore;
    if (step.kind == Step::Kind::Action)
      loose = s.conversions.back();
    else
      figure = s.figureFrames.back();
    loose.resize(std::min(loose.size(), columns - 1));
    // The step number stays in the margin left of the first cell; the cells come after it.
    text(sheet, 4, top, kMargin - 8, std::to_string(i + 1));
    int x = kMargin;
    for (const std::string& frame : loose) {
      auto it = pictures.find(frame);
      if (it != pictures.end() && it->second.width > 4) placeInCell(sheet, it->second, f, x, top);
      x += kCell;
    }
    auto fig = pictures.find(figure);
    if (fig != pictures.end() && fig->second.width > 4)
      placeInCell(sheet, fig->second, f, width - kCell - 10, top);
    std::string label = std::to_string(i + 1) + ". " +
                        (step.kind == Step::Kind::Join ? "JOIN"
                         : step.hands.empty()          ? "HANDS"
                                                       : step.hands) +
                        (step.autoNext ? " (AUTO)" : "");
    text(sheet, 10, top + kCell, width - 20, label + ": " + step.say.at("EN"));
  }
  return sheet;
}

}  // namespace characters
