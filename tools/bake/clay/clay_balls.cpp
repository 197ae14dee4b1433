/*
 * Builds one ball figure and renders it either in a palette colour or as a grey ramp. The grey
 * version starts from the white clay, rescales its brightness, and then extends the frame
 * downwards.
 */
#include "tools/bake/clay/clay_balls.h"

#include <algorithm>

namespace clay {

namespace {
Figure ballOf(const Rgb& color) {
  Piece piece;
  piece.shape.kind = ShapeKind::Ball;
  piece.shape.radius = 0.5f;
  // The lowest point is at 0.49 - 0.5 = -0.01, just under the table's surface.
  piece.position = glm::vec3(0.0f, 0.49f, 0.0f);  // pressed a little into the table
  piece.color = color;
  Figure figure;
  figure.pieces.push_back(piece);
  return figure;
}
}  // namespace

const std::vector<BasicClay>& basicClays() {
  static const std::vector<BasicClay> clays = {
      {"ball_1Y.png", "yellow"}, {"ball_2R.png", "red"},   {"ball_3C.png", "cyan"},
      {"ball_4B.png", "black"},  {"ball_5W.png", "white"},
  };
  return clays;
}

Image renderClayBall(const std::string& color, int size, const RenderOptions& options) {
  Figure figure = ballOf(paletteColor(color));
  return render(figure, framing(figure, size, size, 0.04f), Pose{}, options);
}

Image renderGreyBall(int size, const RenderOptions& options) {
  Figure figure = ballOf(paletteColor("white"));
  RenderOptions plain = options;
  plain.shadow = false;  // the shader would tint a shadow like the clay
  Image image = render(figure, framing(figure, size, size, 0.04f), Pose{}, plain);
  // Starting at 1 keeps the division below valid for an empty or wholly black picture. Only fully
  // opaque pixels can raise it.
  int brightest = 1;
  std::vector<int> grey(image.rgba.size() / 4, 0);
  for (size_t i = 0; i < grey.size(); ++i) {
    const uint8_t* p = &image.rgba[i * 4];
    // The weights add up to 256, so pure white stays 255.
    grey[i] = (p[0] * 54 + p[1] * 183 + p[2] * 19) / 256;  // Rec. 709 luma
    if (p[3] == 255) brightest = std::max(brightest, grey[i]);
  }
  for (size_t i = 0; i < grey.size(); ++i) {
    uint8_t* p = &image.rgba[i * 4];
    // With brightest 240, a grey of 240 becomes 255 and 120 becomes 127. The cap is for partly
    // transparent pixels, which may be brighter than brightest.
    uint8_t v = static_cast<uint8_t>(std::min(255, grey[i] * 255 / brightest));
    p[0] = p[1] = p[2] = v;
  }
  // Frame just tall enough that its centre line is the ball's lowest row.
  int lowest = 0;
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x)
      if (image.at(x, y)[3] > 0) lowest = y;
  // If the lowest row is 250, the frame is 502 high and its centre line falls right below that
  // row. The width is unchanged, so the copied rows stay aligned at the top.
  Image frame(image.width, std::max(image.height, 2 * (lowest + 1)));
  std::copy(image.rgba.begin(), image.rgba.end(), frame.rgba.begin());
  return frame;
}

}  // namespace clay
