// A camera: a node that, wherever it sits in the scene, draws the nodes whose camera mask has
// its flag, with its own view and projection. The renderer draws the default camera (flag 1:
// an orthographic view of the window, origin bottom-left, z from -1024 to 1024) first and then
// every camera met during the visit, in visit order. The depth buffer is cleared before each
// camera, so 3D meshes only hide each other within one camera's pass.
//
// The eye is the camera's position (x, y and position z) in its parent's space; lookAt names
// the point looked at in the same space.
#pragma once

#include "engine/core/node.h"

namespace engine {

enum class CameraFlag : unsigned short {
  DEFAULT = 1,
  USER1 = 1 << 1,
  USER2 = 1 << 2,
  USER3 = 1 << 3,
  USER4 = 1 << 4,
  USER5 = 1 << 5,
  USER6 = 1 << 6,
  USER7 = 1 << 7,
  USER8 = 1 << 8,
};

class Camera : public Node {
 public:
  // Width and height of the view volume, centred on the line of sight.
  static Camera* createOrthographic(float width, float height, float nearPlane, float farPlane);
  // Vertical field of view in degrees.
  static Camera* createPerspective(float fieldOfView, float aspect, float nearPlane,
                                   float farPlane);

  void setCameraFlag(CameraFlag flag) { cameraFlag = static_cast<unsigned short>(flag); }
  CameraFlag getCameraFlag() const { return static_cast<CameraFlag>(cameraFlag); }
  unsigned short getCameraFlagBits() const { return cameraFlag; }

  void lookAt(const Vec3& target, const Vec3& up = Vec3(0, 1, 0));
  const Mat4& getProjectionMatrix() const { return projection; }
  // From the world transform of the last visit.
  const Mat4& getViewMatrix() const { return view; }
  Mat4 getViewProjectionMatrix() const { return projection * view; }

  void visit(Renderer& renderer, const Mat4& parentTransform, bool parentDirty) override;

 protected:
  Camera() = default;

 private:
  unsigned short cameraFlag = 1;
  Mat4 projection{1.0f};
  Mat4 view{1.0f};
  Vec3 target{0, 0, -1};
  Vec3 up{0, 1, 0};
  bool hasTarget = false;
};

}  // namespace engine
