/*
 * Samples the channels of a model's clip and writes the results to the nodes of a 3D sprite.
 * Starting the action resolves each channel's node name to an index once; every update then turns
 * progress into clip time, samples the bound channels and refreshes the pose a single time. The
 * clip data is held by shared pointer and is only read.
 */
#include "engine/actions/animation3d.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/nodes/sprite3d.h"

namespace engine {

namespace {

// The constructor takes w first, while the channel values keep it last.
Quat toQuat(const Vec4& v) {
  return Quat(v.w, v.x, v.y, v.z);
}

Vec4 fromQuat(const Quat& q) {
  return Vec4(q.x, q.y, q.z, q.w);
}

}  // namespace

Animation3D* Animation3D::create(const std::string& modelFile) {
  std::string error;
  std::shared_ptr<const ModelData> model = loadModelFile(modelFile, &error);
  if (!model) {
    Log::diagnosticf("Animation3D", "cannot load %s: %s", modelFile.c_str(), error.c_str());
    return nullptr;
  }
  return createWithModel(std::move(model));
}

Animation3D* Animation3D::createWithModel(std::shared_ptr<const ModelData> model) {
  auto* animation = new Animation3D();
  animation->model = std::move(model);
  return autoreleaseIf(animation, animation->model != nullptr);
}

// The channel needs at least one key, since the first and last are read unconditionally.
Vec4 Animation3D::sample(const AnimationChannel& channel, float time) {
  using Interpolation = AnimationChannel::Interpolation;
  const std::vector<float>& times = channel.times;
  const bool cubic = channel.interpolation == Interpolation::CubicSpline;
  const bool rotation = channel.path == AnimationChannel::Path::Rotation;
  // Cubic channels store three entries per key: in tangent, value, out tangent. The value of key 2
  // is therefore at index 7.
  auto value = [&](size_t key) { return channel.values[cubic ? key * 3 + 1 : key]; };
  auto finish = [&](Vec4 v) { return rotation ? fromQuat(glm::normalize(toQuat(v))) : v; };

  if (time <= times.front()) return finish(value(0));
  if (time >= times.back()) return finish(value(times.size() - 1));
  // The first key later than time. For keys 0, 1, 3 and time 1 this is index 2, so key is 1. The
  // two returns above keep both indices in range.
  const size_t next =
      static_cast<size_t>(std::upper_bound(times.begin(), times.end(), time) - times.begin());
  const size_t key = next - 1;
  const float span = times[next] - times[key];
  const float s = span > 0 ? (time - times[key]) / span : 0.0f;
  switch (channel.interpolation) {
    case Interpolation::Step:
      return finish(value(key));
    case Interpolation::Linear:
      if (rotation) return fromQuat(glm::slerp(toQuat(value(key)), toQuat(value(next)), s));
      return glm::mix(value(key), value(next), s);
    case Interpolation::CubicSpline: {
      // Tangents are per second, so they are scaled by the key distance to match s, which runs
      // from 0 to 1.
      const Vec4 outTangent = channel.values[key * 3 + 2] * span;
      const Vec4 inTangent = channel.values[next * 3] * span;
      const float s2 = s * s, s3 = s2 * s;
      // Hermite blend: at s = 0.5 the weights are 0.5, 0.125, 0.5 and -0.125. Blending quaternions
      // by component loses unit length, which finish restores.
      return finish((2 * s3 - 3 * s2 + 1) * value(key) + (s3 - 2 * s2 + s) * outTangent +
                    (-2 * s3 + 3 * s2) * value(next) + (s3 - s2) * inTangent);
    }
  }
  return finish(value(key));
}

Animate3D* Animate3D::create(Animation3D* animation) {
  auto* action = new Animate3D();
  action->animation = animation;
  action->initWithDuration(animation ? animation->getDuration() : 0.0);
  return autoreleaseIf(action, animation != nullptr);
}

void Animate3D::setSpeed(float s) {
  if (s <= 0) return;
  speed = s;
  // A 4 s clip at speed 2 gives a 2 s action. Update needs no speed of its own, because it maps
  // progress onto the whole clip.
  setDuration(animation->getDuration() / speed);
}

Animate3D* Animate3D::clone() const {
  Animate3D* copy = create(animation.get());
  copy->setSpeed(speed);
  return copy;
}

void Animate3D::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  sprite = dynamic_cast<Sprite3D*>(target);
  // Every channel gets an entry, misses included, so bindings and channels share the same index.
  bindings.clear();
  for (const AnimationChannel& channel : animation->getChannels())
    bindings.push_back(sprite ? sprite->findModelNode(channel.nodeName) : -1);
}

void Animate3D::update(float t) {
  if (!sprite) return;
  const float time = t * animation->getDuration();
  const std::vector<AnimationChannel>& channels = animation->getChannels();
  bool posed = false;
  for (size_t i = 0; i < channels.size(); ++i) {
    if (bindings[i] < 0) continue;
    sprite->setNodePose(bindings[i], channels[i].path, Animation3D::sample(channels[i], time));
    posed = true;
  }
  if (posed) sprite->updatePose();
}

}  // namespace engine
