// The figure as the ray marcher sees it: placement, pressing pieces together, carving, pose
// changes through nested groups, and the culling queries that keep rays cheap.
#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include "tools/bake/clay/scene.h"

namespace clay {
namespace {

Piece ballAt(glm::vec3 at, float radius, const std::string& group = "") {
  Piece p;
  p.shape.kind = ShapeKind::Ball;
  p.shape.radius = radius;
  p.position = at;
  p.group = group;
  return p;
}

float distanceAt(const Scene& scene, glm::vec3 p) {
  return scene.distance(p, scene.all());
}

TEST(Scene, PiecesArePlacedRotatedAndScaled) {
  Piece roll;
  roll.shape.kind = ShapeKind::Sausage;
  roll.shape.length = 1.0f;
  roll.shape.radius = 0.1f;
  roll.shape.taper = 0.0f;
  roll.position = {1, 0.5f, 0};
  roll.rotation = {0, 0, 90};  // lying along x
  roll.scale = glm::vec3(2.0f);
  Figure f;
  f.pieces.push_back(roll);
  Scene scene(f, Pose{});
  EXPECT_NEAR(distanceAt(scene, {2.0f, 0.5f, 0}), 0.0f, 1e-4f);  // end of a 2-unit roll
  EXPECT_NEAR(distanceAt(scene, {1.0f, 0.7f, 0}), 0.0f, 1e-4f);  // its side, radius 0.2
  EXPECT_NEAR(distanceAt(scene, {1.0f, 0.5f, 0}), -0.2f, 1e-4f);
}

TEST(Scene, PressedPiecesGrowAFilletButLoosePiecesDoNot) {
  Figure f;
  f.pieces.push_back(ballAt({-0.5f, 0, 0}, 0.5f));
  f.pieces.push_back(ballAt({0.5f, 0, 0}, 0.5f));
  glm::vec3 aboveTheJoin(0, 0.1f, 0);
  f.pieces[1].blend = 0.0f;
  float loose = distanceAt(Scene(f, Pose{}), aboveTheJoin);
  f.pieces[1].blend = 0.1f;
  float pressed = distanceAt(Scene(f, Pose{}), aboveTheJoin);
  EXPECT_GT(loose, 0.0f);
  EXPECT_LT(pressed, loose - 0.01f);
  // Far from the join the fillet changes nothing.
  EXPECT_NEAR(distanceAt(Scene(f, Pose{}), {1.5f, 0, 0}), 0.5f, 1e-5f);
}

TEST(Scene, CarvedPieceHollowsThePiecesBeforeIt) {
  Figure f;
  f.pieces.push_back(ballAt({0, 0, 0}, 0.5f));
  Piece mouth = ballAt({0, 0, 0.5f}, 0.15f);
  mouth.carve = true;
  mouth.blend = 0.0f;
  f.pieces.push_back(mouth);
  Scene scene(f, Pose{});
  EXPECT_GT(distanceAt(scene, {0, 0, 0.45f}), 0.0f);  // inside the hollow
  EXPECT_LT(distanceAt(scene, {0, 0, 0.2f}), 0.0f);   // clay behind it
  EXPECT_LT(distanceAt(scene, {0, 0.3f, 0}), 0.0f);   // clay elsewhere
}

TEST(Scene, SurfaceColourComesFromTheNearestPiece) {
  Figure f;
  f.pieces.push_back(ballAt({-0.5f, 0, 0}, 0.5f));
  f.pieces.push_back(ballAt({0.5f, 0, 0}, 0.5f));
  f.pieces[0].color = {1, 0, 0};
  f.pieces[1].color = {0, 0, 1};
  Scene scene(f, Pose{});
  SurfacePoint left = scene.surface({-1.0f, 0, 0}, scene.all());
  SurfacePoint right = scene.surface({1.0f, 0, 0}, scene.all());
  EXPECT_EQ(left.piece, 0);
  EXPECT_EQ(right.piece, 1);
  EXPECT_GT(left.albedo.r, 0.9f);
  EXPECT_LT(left.albedo.b, 0.01f);
  EXPECT_GT(right.albedo.b, 0.9f);
}

TEST(Scene, PoseChangesReachNestedGroupsInnermostFirst) {
  Figure f;
  f.pieces.push_back(ballAt({0, 1, 0.5f}, 0.1f, "head/mouth"));
  f.pieces.push_back(ballAt({0, 1, 0}, 0.1f, "head"));
  f.pieces.push_back(ballAt({0, 0, 0}, 0.1f, "body"));
  Pose pose;
  PoseChange nod;
  nod.pivot = {0, 1, 0};
  nod.rotation = {90, 0, 0};  // +z turns to -y about the neck
  pose.groups["head"] = nod;
  PoseChange open;
  open.translation = {0, 0, 0.25f};
  pose.groups["head/mouth"] = open;
  Scene scene(f, pose);
  // The mouth first moves forward to z = 0.75, then the nod swings it below the neck.
  EXPECT_NEAR(glm::length(scene.pieces()[0].boundCentre - glm::vec3(0, 0.25f, 0)), 0.0f, 1e-4f);
  EXPECT_NEAR(glm::length(scene.pieces()[1].boundCentre - glm::vec3(0, 1, 0)), 0.0f, 1e-5f);
  EXPECT_NEAR(glm::length(scene.pieces()[2].boundCentre - glm::vec3(0, 0, 0)), 0.0f, 1e-5f);
}

TEST(Scene, CullingKeepsOnlyPiecesARayCanMeet) {
  Figure f;
  f.pieces.push_back(ballAt({-2, 0, 0}, 0.5f));
  f.pieces.push_back(ballAt({2, 0, 0}, 0.5f));
  f.pieces.push_back(ballAt({2, 0, -3}, 0.5f));
  Scene scene(f, Pose{});
  PieceList list;
  float enter = 0;
  scene.piecesOnRay({2, 0, 5}, {0, 0, -1}, list, enter);
  EXPECT_EQ(list, (PieceList{1, 2}));
  EXPECT_NEAR(enter, 4.5f, 0.05f);
  scene.piecesOnRay({2, 0, -5}, {0, 0, -1}, list, enter);  // everything lies behind the ray
  EXPECT_TRUE(list.empty());
  scene.piecesNear({-2, 0.8f, 0}, 0.4f, list);
  EXPECT_EQ(list, (PieceList{0}));
}

TEST(Scene, SurfaceBoundsHugTheClay) {
  Figure f;
  f.pieces.push_back(ballAt({0, 0.5f, 0}, 0.5f));
  f.pieces.push_back(ballAt({0.8f, 0.3f, 0}, 0.3f));
  glm::vec3 low, high;
  Scene(f, Pose{}).surfaceBounds(low, high);
  EXPECT_NEAR(low.x, -0.5f, 0.03f);
  EXPECT_NEAR(high.x, 1.1f, 0.03f);
  EXPECT_NEAR(low.y, 0.0f, 0.03f);
  EXPECT_NEAR(high.y, 1.0f, 0.03f);
}

}  // namespace
}  // namespace clay
