// Tracing in fours must give the very bits of tracing one ray at a time: the baked pictures may
// not change by one byte because rays were marched side by side. Each layer is checked against
// its one-at-a-time form: the fields and the scene's distance, the shadow rays, whole pictures.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <glm/geometric.hpp>
#include <random>

#include "tools/bake/clay/contact_sheet.h"
#include "tools/bake/clay/render.h"
#include "tools/bake/clay/scene.h"
#include "tools/bake/clay/shading.h"

namespace clay {
namespace {

const ShapeKind kKinds[] = {ShapeKind::Ball,     ShapeKind::Egg,  ShapeKind::Sausage,
                            ShapeKind::Cone,     ShapeKind::Disc, ShapeKind::Ring,
                            ShapeKind::Teardrop, ShapeKind::Bent, ShapeKind::Twist};

// Every kind of piece in a row, pressed into each other, turned and scaled so that no field
// sees an axis-aligned point, with a straight bent roll and a carved hollow.
Figure everyKind() {
  Figure figure;
  float x = -2.0f;
  for (ShapeKind kind : kKinds) {
    Piece piece = samplePiece(kind, paletteColor("red"), paletteColor("yellow")).pieces[0];
    piece.position = {x, 0.5f, 0.1f * x};
    piece.rotation += glm::vec3(10.0f * x, 17.0f, 5.0f);
    piece.scale = {0.6f, 0.7f, 0.6f};
    piece.blend = 0.05f;
    figure.pieces.push_back(piece);
    x += 0.5f;
  }
  Piece straight =
      samplePiece(ShapeKind::Bent, paletteColor("blue"), paletteColor("white")).pieces[0];
  straight.shape.bend = 0.0f;
  straight.position = {0.3f, 1.1f, 0.0f};
  figure.pieces.push_back(straight);
  Piece hollow = samplePiece(ShapeKind::Ball, paletteColor("red"), paletteColor("red")).pieces[0];
  hollow.shape.radius = 0.15f;
  hollow.position = {-0.5f, 0.75f, 0.2f};
  hollow.carve = true;
  hollow.blend = 0.03f;
  figure.pieces.push_back(hollow);
  return figure;
}

uint32_t bits(float v) {
  return std::bit_cast<uint32_t>(v);
}

TEST(FourRays, SceneDistanceHasTheBitsOfOnePointAtATime) {
  Scene scene(everyKind(), Pose{});
  std::mt19937 random(7);
  std::uniform_real_distribution<float> across(-2.6f, 2.6f), up(-0.3f, 1.6f), deep(-0.8f, 0.8f);
  std::uniform_int_distribution<int> coin(0, 3);
  const PieceList& all = scene.all();
  int mismatches = 0;
  for (int round = 0; round < 4000; ++round) {
    glm::vec3 p[lanes::kLanes];
    for (glm::vec3& q : p)
      q = glm::vec3(across(random), up(random), deep(random));
    // Each lane takes its own subset of the pieces, as rays through different bounds do.
    std::vector<uint8_t> members(all.size());
    PieceList own[lanes::kLanes];
    for (size_t k = 0; k < all.size(); ++k) {
      members[k] = static_cast<uint8_t>(round % 2 == 0 ? 0xf : coin(random) | coin(random) << 2);
      for (int l = 0; l < lanes::kLanes; ++l)
        if (members[k] & (1 << l)) own[l].push_back(all[k]);
    }
    lanes::V3 packed{lanes::F4{p[0].x, p[1].x, p[2].x, p[3].x},
                     lanes::F4{p[0].y, p[1].y, p[2].y, p[3].y},
                     lanes::F4{p[0].z, p[1].z, p[2].z, p[3].z}};
    lanes::F4 four = scene.distance4(packed, all, members.data());
    for (int l = 0; l < lanes::kLanes; ++l)
      mismatches += bits(four[l]) != bits(scene.distance(p[l], own[l]));
  }
  EXPECT_EQ(mismatches, 0);
}

TEST(FourRays, ShadowRaysHaveTheBitsOfOneRayAtATime) {
  Figure figure = everyKind();
  Scene scene(figure, Pose{});
  Lights lights = lightsFor(30.0f, 20.0f);
  std::mt19937 random(11);
  std::uniform_real_distribution<float> across(-2.6f, 2.6f), up(0.0f, 1.2f), deep(-0.8f, 0.8f);
  int mismatches = 0, dark = 0, lit = 0;
  for (int round = 0; round < 1500; ++round) {
    glm::vec3 from[lanes::kLanes];
    float softness[lanes::kLanes];
    for (int l = 0; l < lanes::kLanes; ++l) {
      from[l] = glm::vec3(across(random), up(random), deep(random));
      softness[l] = l % 2 ? kClaySoftness : kTableSoftness;
    }
    int wanted = round % 16;  // every mix of lanes, none included
    float out[lanes::kLanes] = {-1.0f, -1.0f, -1.0f, -1.0f};
    softShadow4(scene, from, softness, wanted, lights.key, out);
    for (int l = 0; l < lanes::kLanes; ++l) {
      if (!(wanted & (1 << l))) {
        mismatches += out[l] != -1.0f;  // lanes not asked for are left alone
        continue;
      }
      float one = softShadow(scene, from[l], lights.key, softness[l]);
      mismatches += bits(out[l]) != bits(one);
      dark += one == 0.0f;
      lit += one == 1.0f;
    }
  }
  EXPECT_EQ(mismatches, 0);
  // The points cover both ends: rays that end in the clay and rays that pass it by.
  EXPECT_GT(dark, 0);
  EXPECT_GT(lit, 0);
}

struct PictureCase {
  const char* name;
  int width, height;
  float yaw;
  bool shadow;
  int supersample;  // 3 leaves a lone ray after two fours
};

TEST(FourRays, PicturesHaveTheBytesOfOneRayAtATime) {
  const PictureCase cases[] = {
      {"front", 123, 77, 0.0f, true, 4},
      {"turned", 90, 90, 140.0f, true, 4},
      {"no shadow", 61, 50, 250.0f, false, 4},
      {"nine samples", 70, 45, 30.0f, true, 3},
      {"no anti-aliasing", 66, 40, 30.0f, true, 1},
  };
  Figure figure = everyKind();
  for (const PictureCase& c : cases) {
    SCOPED_TRACE(c.name);
    View view = framing(figure, c.width, c.height, 0.05f, c.yaw);
    RenderOptions options;
    options.shadow = c.shadow;
    options.supersample = c.supersample;
    options.threads = 2;
    Image four = render(figure, view, Pose{}, options);
    options.fourRays = false;
    Image one = render(figure, view, Pose{}, options);
    ASSERT_EQ(four.width, one.width);
    ASSERT_EQ(four.height, one.height);
    EXPECT_TRUE(four.rgba == one.rgba);
    // Something was drawn, or the comparison proves nothing.
    int opaque = 0;
    for (size_t i = 3; i < one.rgba.size(); i += 4)
      opaque += one.rgba[i] == 255;
    EXPECT_GT(opaque, c.width * c.height / 50);
  }
}

}  // namespace
}  // namespace clay
