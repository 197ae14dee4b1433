/*
 * Builds cameras with a fixed projection; each visit then works out the view matrix and queues the
 * camera with the renderer. lookAt just stores its point, which takes effect at the next visit.
 */
#include "engine/render/camera.h"

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/renderer.h"

namespace engine {

Camera* Camera::createOrthographic(float width, float height, float nearPlane, float farPlane) {
  auto* camera = new Camera();
  camera->projection =
      glm::ortho(-width / 2, width / 2, -height / 2, height / 2, nearPlane, farPlane);
  return autoreleaseIf(camera, camera->init());
}

Camera* Camera::createPerspective(float fieldOfView, float aspect, float nearPlane,
                                  float farPlane) {
  auto* camera = new Camera();
  camera->projection = glm::perspective(glm::radians(fieldOfView), aspect, nearPlane, farPlane);
  return autoreleaseIf(camera, camera->init());
}

void Camera::lookAt(const Vec3& point, const Vec3& upVector) {
  target = point;
  up = upVector;
  hasTarget = true;
}

void Camera::visit(Renderer& renderer, const Mat4& parentTransform, bool parentDirty) {
  // A hidden camera is not queued, its children are not visited and its view stays as it was.
  if (!isVisible()) return;
  const Vec3 eye(getPosition().x, getPosition().y, getPositionZ());
  // Without lookAt the target moves with the eye, so the camera keeps looking down its parent's
  // -z.
  const Vec3 looked = hasTarget ? target : eye + Vec3(0, 0, -1);
  const Vec4 eyeWorld = parentTransform * Vec4(eye, 1.0f);
  const Vec4 targetWorld = parentTransform * Vec4(looked, 1.0f);
  view = glm::lookAt(Vec3(eyeWorld), Vec3(targetWorld), up);
  renderer.addCamera(this);
  Node::visit(renderer, parentTransform, parentDirty);
}

}  // namespace engine
