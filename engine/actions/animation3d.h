// Skeletal animation of 3D sprites: Animation3D is the clip of a model file (all its channels
// over its whole length); Animate3D is the action that plays it on a Sprite3D at a speed,
// posing the model's nodes every frame. Channels bind to the target's nodes by name, so the
// clip of one file can drive a model read from another; channels whose node the target lacks
// (or a target without a model) are skipped and the action still takes its full time.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/actions/action.h"
#include "engine/core/ref_ptr.h"
#include "engine/nodes/sprite3d_model.h"

namespace engine {

class Sprite3D;

class Animation3D : public Ref {
 public:
  // Null, with one diagnostic line, when the file cannot be read.
  static Animation3D* create(const std::string& modelFile);
  static Animation3D* createWithModel(std::shared_ptr<const ModelData> model);

  // Seconds from 0 to the last key of any channel.
  float getDuration() const { return model->clipDuration; }
  const std::vector<AnimationChannel>& getChannels() const { return model->channels; }

  // A channel's value at a time: held at the first and last keys outside them; rotations come
  // back as unit quaternions (x, y, z, w).
  static Vec4 sample(const AnimationChannel& channel, float time);

 private:
  Animation3D() = default;
  std::shared_ptr<const ModelData> model;
};

class Animate3D : public ActionInterval {
 public:
  // The whole clip at speed 1: the action lasts the clip's duration.
  static Animate3D* create(Animation3D* animation);

  // Faster than 1 shortens the action, slower lengthens it; set it before running the action.
  // Values of 0 or below are ignored.
  void setSpeed(float speed);
  float getSpeed() const { return speed; }
  Animation3D* getAnimation() const { return animation.get(); }

  Animate3D* clone() const override;
  void startWithTarget(Node* target) override;
  void update(float t) override;

 protected:
  Animate3D() = default;

 private:
  RefPtr<Animation3D> animation;
  float speed = 1;
  // For each channel, the target's node it poses (-1: none).
  std::vector<int> bindings;
  Sprite3D* sprite = nullptr;
};

}  // namespace engine
