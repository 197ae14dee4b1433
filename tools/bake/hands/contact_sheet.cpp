/*
 * Draws a grid with one row for each model and one column for each moment of its animation.
 * rowWindows first poses the models at the sampled times to find what part of the scene each row
 * shows. contactSheet then renders the frames larger than their cells, averages them down and
 * copies them into one canvas, which is turned into bytes at the end. Both passes take their times
 * from frameTime, so the windows fit exactly the poses that are drawn.
 */
#include "tools/bake/hands/contact_sheet.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "tools/bake/hands/pixel_font.h"

namespace hands {

namespace {

const glm::vec3 kBackground{0.94f, 0.95f, 0.97f};
const glm::vec3 kTable{0.72f, 0.74f, 0.80f};
const glm::vec3 kClay{0.45f, 0.74f, 0.42f};
const glm::vec3 kInk{0.2f, 0.22f, 0.3f};
constexpr int kLabelWidth = 170;
constexpr int kGap = 6;

// The end of the animation is not sampled: with 4 columns and a duration of 2, the times are 0,
// 0.5, 1 and 1.5.
float frameTime(const HandsModel& model, int column, int columns) {
  return model.duration * static_cast<float>(column) / static_cast<float>(columns);
}

// Column 3 of a node's matrix is its translation; only x and y are kept.
glm::vec2 partAt(const HandsModel& model, float t) {
  const int part = findNode(model, kPartNode);
  return glm::vec2(poseNodes(model, t)[part][3]);
}

uint8_t byte(float v) {
  return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255));
}

}  // namespace

// Each model gets its own centre, but all share the largest extent found (at least 1), so the rows
// are drawn at the same scale and sizes can be compared between them.
std::vector<ViewWindow> rowWindows(const std::vector<HandsModel>& models, int columns) {
  std::vector<glm::vec2> centres;
  float size = 1;
  for (const HandsModel& m : models) {
    // Starts inside out, so the first vertex sets both corners; if it is still inside out after
    // the loops, nothing visible was found.
    glm::vec2 lo(std::numeric_limits<float>::max()), hi(-std::numeric_limits<float>::max());
    for (int c = 0; c < columns; ++c) {
      for (const Primitive& p : skinnedPrimitives(m, frameTime(m, c, columns))) {
        if (p.color.a <= 0) continue;
        for (const glm::vec3& v : p.positions) {
          lo = glm::min(lo, glm::vec2(v));
          hi = glm::max(hi, glm::vec2(v));
        }
      }
    }
    // Invisible hands: frame the piece alone.
    if (lo.x > hi.x) lo = hi = glm::vec2(0);
    centres.push_back((lo + hi) * 0.5f);
    size = std::max({size, hi.x - lo.x, hi.y - lo.y});
  }
  // Leaves a margin of 4% of the size on each side: a size of 2 gives a half of 1.08 and a window
  // 2.16 wide.
  const glm::vec2 half(size * 0.5f * 1.08f);
  std::vector<ViewWindow> windows;
  for (const glm::vec2& c : centres)
    windows.push_back({c - half, c + half});
  return windows;
}

Canvas renderFrame(const HandsModel& model, float t, const ViewWindow& view, int pixels) {
  Canvas canvas(pixels, pixels, kBackground);
  drawPrimitives(canvas, view, skinnedPrimitives(model, t));
  // The table's height uses the piece's position at time 0, so the line stays put from column to
  // column while the ellipse follows the piece at time t.
  const float table = -model.sheetPiece.y * std::cos(glm::radians(model.viewTilt));
  drawLine(canvas, view, table + partAt(model, 0).y, kTable);
  drawEllipse(canvas, view, partAt(model, t), model.sheetPiece, kClay, 0.9f);
  return canvas;
}

RgbaImage contactSheet(const std::vector<HandsModel>& models, const SheetOptions& options) {
  const std::vector<ViewWindow> windows = rowWindows(models, options.columns);
  const int cell = options.cell;
  // Must be at least 1, as it scales the rendered frame and its square divides the sum below.
  const int ss = options.supersample;
  const int width = kLabelWidth + options.columns * (cell + kGap);
  const int height = static_cast<int>(models.size()) * (cell + kGap) + kGap;
  Canvas sheet(width, height, glm::vec3(1));
  for (size_t row = 0; row < models.size(); ++row) {
    const HandsModel& m = models[row];
    const int top = kGap + static_cast<int>(row) * (cell + kGap);
    drawText(sheet, 10, top + cell / 2 - 10, m.name, 3, kInk);
    for (int c = 0; c < options.columns; ++c) {
      const Canvas frame =
          renderFrame(m, frameTime(m, c, options.columns), windows[row], cell * ss);
      const int left = kLabelWidth + c * (cell + kGap);
      // Each sheet pixel is the mean of an ss by ss block: with ss = 2, pixel (3, 5) averages
      // columns 6 and 7 of rows 10 and 11.
      for (int y = 0; y < cell; ++y) {
        for (int x = 0; x < cell; ++x) {
          glm::vec3 sum(0);
          for (int dy = 0; dy < ss; ++dy)
            for (int dx = 0; dx < ss; ++dx)
              sum += frame.color[static_cast<size_t>(y * ss + dy) * frame.width + x * ss + dx];
          sheet.color[static_cast<size_t>(top + y) * width + left + x] =
              sum / static_cast<float>(ss * ss);
        }
      }
    }
  }
  RgbaImage image{width, height, std::vector<uint8_t>(static_cast<size_t>(width) * height * 4)};
  // Clamped and rounded to bytes only here, after averaging, so no precision is lost before; the
  // sheet is fully opaque.
  for (size_t i = 0; i < sheet.color.size(); ++i) {
    image.rgba[i * 4 + 0] = byte(sheet.color[i].r);
    image.rgba[i * 4 + 1] = byte(sheet.color[i].g);
    image.rgba[i * 4 + 2] = byte(sheet.color[i].b);
    image.rgba[i * 4 + 3] = 255;
  }
  return image;
}

}  // namespace hands
