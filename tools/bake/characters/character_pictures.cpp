/*
 * Renders the pictures of a clay character from its recipe: whole figures, parts, single looks and
 * blanks. Recipe text is parsed into pieces, assembled into a figure, then rendered with a view
 * derived from one shared camera, whose pixels per unit keep the scale equal across kinds.
 * figureCamera must therefore run before partPictureSize and renderPicture. Pictures that would
 * come out alike can be found beforehand through a key, which has to cover all that rendering
 * reads. Two filters shrink and blur finished images.
 */
#include "tools/bake/characters/character_pictures.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <map>
#include <string>

#include "tools/bake/clay/clay_error.h"
#include "tools/bake/clay/figure_text.h"
#include "tools/bake/clay/scene.h"
#include "tools/bake/core/bake_error.h"

namespace characters {

namespace {

// The text is parsed as a figure of one piece, which is then taken out. A parse error is reported
// again with the recipe's path and the piece's own line, since the parser sees just this fragment.
clay::Piece parsePiece(const ClayPiece& piece, const Recipe& recipe) {
  try {
    return clay::parseFigureText("piece " + piece.text, recipe.source.string()).figure.pieces.at(0);
  } catch (const clay::ClayError& e) {
    throw bake::BakeError(recipe.source.string() + ":" + std::to_string(piece.line) + ": " +
                          e.what());
  }
}

// Measures the figure in its rest pose, so a motion's reach is not included.
void bounds(const clay::Figure& figure, glm::vec3& low, glm::vec3& high) {
  clay::Scene scene(figure, clay::Pose{});
  scene.surfaceBounds(low, high);
}

}  // namespace

// Names that match no recipe piece are skipped silently, and a name listed twice adds its piece
// once.
clay::Figure figureOf(const Recipe& recipe, const std::vector<std::string>& pieces) {
  clay::Figure figure;
  // Pieces keep the recipe's order whatever order they joined in, so seams come out alike.
  for (const ClayPiece& piece : recipe.pieces)
    if (std::find(pieces.begin(), pieces.end(), piece.name) != pieces.end())
      figure.pieces.push_back(parsePiece(piece, recipe));
  return figure;
}

namespace {

// What renderPicture reads of a picture, with the floats as their bits.
std::string renderKey(const Picture& picture) {
  std::string key = std::to_string(int(picture.kind));
  // Blanks are all the same 4 x 4 image, so the kind alone identifies them.
  if (picture.kind == Picture::Kind::Blank) return key;
  key += "|" + picture.look;
  for (const std::string& piece : picture.pieces)
    key += "|" + piece;
  // At weight 0 the motion has no effect, so it is left out and the picture matches the still
  // figure.
  const Motion* motion = picture.weight == 0.0f ? nullptr : picture.motion;
  // Bits keep close angles apart that std::to_string would round to the same six decimals. Motions
  // are compared by address: equal ones stored twice count as different, which costs a render but
  // never merges unlike pictures.
  key += "|" + std::to_string(std::bit_cast<uint32_t>(picture.yaw)) + "|" +
         std::to_string(picture.size) + "|" + std::to_string(reinterpret_cast<uintptr_t>(motion)) +
         "|" + std::to_string(motion ? std::bit_cast<uint32_t>(picture.weight) : 0u);
  return key;
}

}  // namespace

// Gives each picture the index of the first one with the same key: keys A, B, A yield 0, 1, 0. An
// entry equal to its own index marks a picture that has to be rendered.
std::vector<size_t> firstSameRender(const std::vector<const Picture*>& pictures) {
  std::map<std::string, size_t> first;
  std::vector<size_t> out;
  for (size_t i = 0; i < pictures.size(); ++i)
    out.push_back(first.emplace(renderKey(*pictures[i]), i).first->second);
  return out;
}

clay::Pose poseOf(const Motion& motion, float weight) {
  clay::Pose pose;
  for (const std::string& text : motion.poses) {
    clay::Pose peak = clay::parseFigureText("pose " + text, "pose").pose;
    // If two poses of the motion change the same group, the later one replaces the earlier; they
    // are not added up.
    for (auto& [group, change] : peak.groups) {
      clay::PoseChange c = change;
      c.rotation *= weight;
      c.translation *= weight;
      // Scale rests at 1, not 0, so only its distance from 1 is weighted: a peak of 1.4 at weight
      // 0.5 gives 1.2.
      c.scale = glm::vec3(1.0f) + (change.scale - glm::vec3(1.0f)) * weight;
      pose.groups[group] = c;
    }
  }
  return pose;
}

// Frames the complete figure, so that pictures showing only some of the pieces keep the same scale
// and position.
FigureCamera figureCamera(const Recipe& recipe) {
  std::vector<std::string> all;
  for (const ClayPiece& p : recipe.pieces)
    all.push_back(p.name);
  glm::vec3 low, high;
  bounds(figureOf(recipe, all), low, high);
  // Room for the turn (the widest reach from the axis in any direction) and for motions.
  float reach = std::max({std::abs(low.x), std::abs(high.x), std::abs(low.z), std::abs(high.z)});
  // The table at y = 0 always counts: a figure from 0.2 to 2.2 has height 2.2, not 2.
  float height = high.y - std::min(low.y, 0.0f);
  // Height 2 and reach 0.8 give max(2, 1.6) * 1.3 + 0.1 = 2.7. The constant keeps the span above
  // zero, which the division below needs.
  float span = std::max(height, 2.0f * reach) * 1.3f + 0.1f;
  FigureCamera camera;
  camera.view.width = camera.view.height = recipe.figureSize;
  camera.view.span = span;
  camera.view.centre = glm::vec2(0.0f, std::min(low.y, 0.0f) + height * 0.5f);
  camera.pixelsPerUnit = recipe.figureSize / span;
  return camera;
}

void partPictureSize(const Recipe& recipe, const FigureCamera& camera,
                     const std::vector<std::string>& pieces, int& width, int& height) {
  glm::vec3 low, high;
  bounds(figureOf(recipe, pieces), low, high);
  // The camera looks down 20 degrees: depth shows a little in the height.
  float w = (high.x - low.x) * 1.2f + 0.1f;
  float h = ((high.y - low.y) + (high.z - low.z) * 0.34f) * 1.2f + 0.1f;
  // At least 16 pixels a side, however thin the part.
  width = std::max(16, int(std::lround(w * camera.pixelsPerUnit)));
  height = std::max(16, int(std::lround(h * camera.pixelsPerUnit)));
}

clay::Image renderPicture(const Recipe& recipe, const FigureCamera& camera, const Picture& picture,
                          int threads) {
  clay::RenderOptions options;
  options.threads = threads;
  switch (picture.kind) {
    case Picture::Kind::Blank:
      return clay::Image(4, 4);
    case Picture::Kind::Figure: {
      clay::View view = camera.view;
      view.yaw = picture.yaw;
      // The span stays the camera's, so another size shows the same framing at a different
      // resolution.
      view.width = view.height = picture.size;
      // A motion at weight 0 is the still figure (firstSameRender counts on it).
      clay::Pose pose = picture.motion && picture.weight != 0.0f
                            ? poseOf(*picture.motion, picture.weight)
                            : clay::Pose{};
      return clay::render(figureOf(recipe, picture.pieces), view, pose, options);
    }
    case Picture::Kind::Part: {
      clay::Figure figure = figureOf(recipe, picture.pieces);
      glm::vec3 low, high;
      bounds(figure, low, high);
      int w = 0, h = 0;
      partPictureSize(recipe, camera, picture.pieces, w, h);
      // Centre the part on the picture: move it onto the axis, keep the camera's scale.
      glm::vec3 middle = (low + high) * 0.5f;
      // Only x and z move; the height is handled by aiming the view at middle.y.
      for (clay::Piece& p : figure.pieces)
        p.position -= glm::vec3(middle.x, 0.0f, middle.z);
      clay::View view = camera.view;
      view.width = w;
      view.height = h;
      // Dividing the rounded height by the scale keeps the pixels per unit exact: 150 pixels at
      // 100 per unit span 1.5.
      view.span = h / camera.pixelsPerUnit;
      view.centre = glm::vec2(0.0f, middle.y);
      options.shadow = false;
      return clay::render(figure, view, clay::Pose{}, options);
    }
    case Picture::Kind::Look: {
      const ClayPiece* look = recipe.look(picture.look);
      clay::Figure figure;
      figure.pieces.push_back(parsePiece(*look, recipe));
      // Its place within the figure is dropped before the piece is set on the table, so the look
      // stands alone.
      figure.pieces[0].position = glm::vec3(0.0f);
      figure = clay::restOnTable(figure);
      // The renderer frames the piece; the picture's size keeps the figure's pixels per unit.
      clay::View view = clay::framing(figure, 256, 256, 0.1f, 0.0f, camera.view.elevation);
      // The 256 above only serves to obtain a square framing; the real side follows from its span,
      // so 0.8 units at 100 pixels per unit give 80 pixels.
      int side = std::max(16, int(std::lround(view.span * camera.pixelsPerUnit)));
      view.width = view.height = side;
      return clay::render(figure, view, clay::Pose{}, options);
    }
  }
  return {};
}

// Averages blocks of 2 x 2 pixels, with colours weighted by alpha so that invisible pixels do not
// tint the edges. One opaque red pixel among three clear ones stays pure red, with alpha 255 / 4
// rounded to 64.
clay::Image halfSize(const clay::Image& image) {
  // An odd side loses its last row or column (5 becomes 2), and no side drops below 1.
  clay::Image out(std::max(1, image.width / 2), std::max(1, image.height / 2));
  for (int y = 0; y < out.height; ++y)
    for (int x = 0; x < out.width; ++x) {
      float sum[4] = {0, 0, 0, 0};
      for (int dy = 0; dy < 2; ++dy)
        for (int dx = 0; dx < 2; ++dx) {
          // The clamp matters only for a side of 1, where the single pixel is read twice.
          const uint8_t* p = image.at(std::min(image.width - 1, 2 * x + dx),
                                      std::min(image.height - 1, 2 * y + dy));
          float a = p[3];
          for (int c = 0; c < 3; ++c)
            sum[c] += p[c] * a;
          sum[3] += a;
        }
      uint8_t* q = out.at(x, y);
      // A fully clear block has no weight to divide by and becomes black with alpha 0.
      for (int c = 0; c < 3; ++c)
        q[c] = sum[3] > 0 ? uint8_t(std::lround(sum[c] / sum[3])) : 0;
      q[3] = uint8_t(std::lround(sum[3] / 4));
    }
  return out;
}

// Halves the picture twice, then averages 5 x 5 pixels, so a small window covers about 20 pixels
// of the original.
clay::Image blurredQuarter(const clay::Image& image) {
  clay::Image small = halfSize(halfSize(image));
  // The result needs its own image: writing into `small` would feed blurred pixels into their
  // neighbours' sums.
  clay::Image out(small.width, small.height);
  for (int y = 0; y < small.height; ++y)
    for (int x = 0; x < small.width; ++x) {
      float sum[4] = {0, 0, 0, 0};
      for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx) {
          // Edge pixels are repeated outside the picture, so there are always 25 samples and alpha
          // can be divided by a fixed 25.
          int sx = std::clamp(x + dx, 0, small.width - 1),
              sy = std::clamp(y + dy, 0, small.height - 1);
          const uint8_t* p = small.at(sx, sy);
          float a = p[3];
          for (int c = 0; c < 3; ++c)
            sum[c] += p[c] * a;
          sum[3] += a;
        }
      uint8_t* q = out.at(x, y);
      for (int c = 0; c < 3; ++c)
        q[c] = sum[3] > 0 ? uint8_t(std::lround(sum[c] / sum[3])) : 0;
      q[3] = uint8_t(std::lround(sum[3] / 25));
    }
  return out;
}

}  // namespace characters
