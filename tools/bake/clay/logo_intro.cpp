#include "tools/bake/clay/logo_intro.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

#include "tools/bake/clay/clay_error.h"

namespace clay {

namespace {

constexpr int kFirstDrop = 4;    // frames of empty table first
constexpr int kDropStagger = 5;  // frames between one letter and the next
constexpr int kFallFrames = 10;
constexpr float kDropHeight = 2.4f;  // starts above the top of the picture
constexpr float kOutOfSight = 100.0f;

std::string topGroup(const std::string& group) {
  return group.substr(0, group.find('/'));
}

}  // namespace

LogoIntro makeLogoIntro(const Figure& letters, int width, int height) {
  LogoIntro intro;
  intro.letters = letters;
  std::map<std::string, std::pair<float, float>> spans;  // group -> low and high x
  for (const Piece& piece : letters.pieces) {
    std::string group = topGroup(piece.group);
    if (group.empty()) continue;
    if (spans.find(group) == spans.end()) {
      intro.order.push_back(group);
      spans[group] = {std::numeric_limits<float>::max(), std::numeric_limits<float>::lowest()};
    }
    auto& span = spans[group];
    span.first = std::min(span.first, piece.position.x);
    span.second = std::max(span.second, piece.position.x);
  }
  if (intro.order.empty()) throw ClayError("the logo has no letters (pieces with a group)");
  for (const std::string& group : intro.order)
    intro.middles.push_back((spans[group].first + spans[group].second) * 0.5f);
  intro.view = framing(letters, width, height, 0.1f, 0.0f, 12.0f);
  return intro;
}

Pose logoPose(const LogoIntro& intro, int frame) {
  Pose pose;
  for (size_t i = 0; i < intro.order.size(); ++i) {
    PoseChange change;
    change.pivot = glm::vec3(intro.middles[i], 0.0f, 0.0f);
    float t = static_cast<float>(frame - kFirstDrop - static_cast<int>(i) * kDropStagger);
    // Tilts alternate so the row does not look machine-made.
    float tilt = (i % 2 == 0 ? 1.0f : -1.0f) * 14.0f;
    if (t < 0.0f) {
      change.translation.y = kOutOfSight;
    } else if (t < kFallFrames) {
      float u = t / kFallFrames;
      change.translation.y = kDropHeight * (1.0f - u * u);  // falling under gravity
      change.rotation.z = tilt * (1.0f - u);
      change.scale = glm::vec3(0.94f, 1.08f, 0.94f);  // stretched by the fall
    } else {
      // Squashed by the landing, then springing back with a damped wobble.
      float s = t - kFallFrames;
      float squash = 0.3f * std::exp(-s / 2.2f) * std::cos(s * 0.95f);
      float sy = 1.0f - squash;
      float sx = 1.0f / std::sqrt(std::max(sy, 0.2f));
      if (std::fabs(squash) < 0.002f) sx = sy = 1.0f;
      change.scale = glm::vec3(sx, sy, sx);
    }
    if (frame >= kLogoFrames - 1) change = PoseChange{};  // the last frame is the logo at rest
    pose.groups[intro.order[i]] = change;
  }
  return pose;
}

Image renderLogoFrame(const LogoIntro& intro, int frame, const RenderOptions& options) {
  Image clay = render(intro.letters, intro.view, logoPose(intro, frame), options);
  return flattenOnto(clay, 255, 255, 255);
}

}  // namespace clay
