// Batching, drawing order (global z, then scene order), camera masks with an extra camera, and
// depth-tested meshes among 2D nodes.
#include <gtest/gtest.h>

#include "engine/core/renderer.h"
#include "engine/nodes/sprite.h"
#include "engine/render/camera.h"
#include "engine/render/gl_program_state.h"
#include "engine/render/render_command.h"
#include "support/render_fixture.h"

namespace {

using engine::Color4B;
using namespace render_testing;

const Color4B RED{255, 0, 0, 255}, GREEN{0, 255, 0, 255}, BLUE{0, 0, 255, 255}, BLACK{0, 0, 0, 255};

engine::Texture2D* solid(Color4B c) {
  return quadrantTexture(16, c, c, c, c);
}

engine::Sprite* spriteAt(engine::Node* parent, engine::Texture2D* texture, float x, float y) {
  engine::Sprite* sprite = engine::Sprite::createWithTexture(texture);
  sprite->setPosition(x, y);
  parent->addChild(sprite);
  return sprite;
}

TEST_F(RenderTest, ConsecutiveSpritesOfOneTextureAreOneDrawCall) {
  engine::Scene* scene = runScene();
  // Kept across frames: the end of a frame releases what nobody holds.
  engine::RefPtr<engine::Texture2D> red(solid(RED));
  engine::RefPtr<engine::Texture2D> green(solid(GREEN));
  for (int i = 0; i < 3; ++i)
    spriteAt(scene, red, 20.0f + 30 * i, 20);
  frame();
  EXPECT_EQ(renderer->getDrawCalls(), 1u);
  EXPECT_EQ(renderer->getDrawnVertices(), 12u);

  // red, green, red: the texture changes twice.
  spriteAt(scene, green, 20, 60);
  spriteAt(scene, red, 50, 60);
  frame();
  EXPECT_EQ(renderer->getDrawCalls(), 3u);

  // Another blend function breaks a batch even with the same texture.
  engine::Sprite* additive = spriteAt(scene, red, 80, 60);
  additive->setBlendFunc(engine::BlendFunc::ADDITIVE);
  frame();
  EXPECT_EQ(renderer->getDrawCalls(), 4u);
}

TEST_F(RenderTest, GlobalZOrderComesBeforeSceneOrder) {
  engine::Scene* scene = runScene();
  engine::Sprite* first = spriteAt(scene, solid(GREEN), 60, 64);
  spriteAt(scene, solid(RED), 68, 64);
  Pixels pixels = frame();
  EXPECT_TRUE(near(pixels.at(64, 64), RED)) << "later in the scene draws on top";

  first->setGlobalZOrder(1);
  pixels = frame();
  EXPECT_TRUE(near(pixels.at(64, 64), GREEN)) << "higher global z draws on top";
  EXPECT_EQ(renderer->getDrawCalls(), 2u);
}

TEST_F(RenderTest, NegativeLocalZChildrenDrawBeforeTheirParent) {
  engine::Scene* scene = runScene();
  engine::Sprite* parent = spriteAt(scene, solid(RED), 64, 64);
  engine::Sprite* below = engine::Sprite::createWithTexture(solid(GREEN));
  below->setPosition(12, 8);
  parent->addChild(below, -1);
  engine::Sprite* above = engine::Sprite::createWithTexture(solid(BLUE));
  above->setPosition(4, 8);
  parent->addChild(above, 1);
  const Pixels pixels = frame();
  EXPECT_TRUE(near(pixels.at(68, 66), RED)) << "the parent covers its negative-z child";
  EXPECT_TRUE(near(pixels.at(62, 64), BLUE)) << "a positive-z child covers the parent";
  EXPECT_TRUE(near(pixels.at(74, 64), GREEN)) << "the uncovered part of the child shows";
}

TEST_F(RenderTest, CameraMaskHidesNodesFromTheDefaultCameraAndAnExtraCameraDrawsThem) {
  engine::Scene* scene = runScene();
  engine::Node* layer = engine::Node::create();
  scene->addChild(layer);
  spriteAt(layer, solid(RED), 64, 64);
  spriteAt(scene, solid(GREEN), 20, 20);
  layer->setCameraMask(static_cast<unsigned short>(engine::CameraFlag::USER2));
  Pixels pixels = frame();
  EXPECT_TRUE(near(pixels.at(64, 64), BLACK)) << "no camera has flag 4 yet";
  EXPECT_TRUE(near(pixels.at(20, 20), GREEN));

  // An orthographic camera of the window size centred on the window, like the default view.
  engine::Camera* camera = engine::Camera::createOrthographic(128, 128, 0, 1000);
  camera->setCameraFlag(engine::CameraFlag::USER2);
  camera->setPosition(64, 64);
  camera->setPositionZ(100);
  camera->lookAt({64, 64, 0});
  layer->addChild(camera);
  pixels = frame();
  EXPECT_TRUE(near(pixels.at(64, 64), RED));
  EXPECT_TRUE(near(pixels.at(20, 20), GREEN)) << "the default camera still draws its nodes";

  // Looking 32 points further left shows the layer 32 points further right.
  camera->setPosition(32, 64);
  camera->lookAt({32, 64, 0});
  pixels = frame();
  EXPECT_TRUE(near(pixels.at(96, 64), RED));
  EXPECT_TRUE(near(pixels.at(64, 64), BLACK));
  expectMatchesGolden("camera_mask_extra_camera");
}

// A node drawing two overlapping triangles as one mesh: the near one first, then the far one.
// On screen the near one turns counter-clockwise (its front), the far one clockwise.
class TwoTriangles : public engine::Node {
 public:
  static TwoTriangles* create() {
    auto* node = new TwoTriangles();
    return engine::autoreleaseIf(node, node->init());
  }
  bool depthTest = true;
  bool cullBackFaces = false;

  void draw(engine::Renderer& renderer, const engine::Mat4& transform) override {
    if (!state)
      state = engine::GLProgramState::getOrCreateWithGLProgramName(
          engine::GLProgram::SHADER_POSITION_COLOR);
    engine::MeshCommand mesh;
    mesh.vertices = vertices;
    mesh.vertexCount = 6;
    mesh.strideFloats = 7;
    mesh.attributes = {{engine::GLProgram::VERTEX_ATTRIB_POSITION, 3, 0},
                       {engine::GLProgram::VERTEX_ATTRIB_COLOR, 4, 3}};
    mesh.indices = indices;
    mesh.indexCount = 6;
    mesh.programState = state.get();
    mesh.depthTest = depthTest;
    mesh.cullBackFaces = cullBackFaces;
    mesh.transform = transform;
    mesh.cameraMask = getCameraMask();
    renderer.addMesh(mesh);
  }

 private:
  engine::RefPtr<engine::GLProgramState> state;
  // x, y, z, r, g, b, a: red at z 10 (nearer the viewer), then green at z -10.
  const float vertices[42] = {20,  20,  10,  1, 0, 0, 1, 100, 20, 10,  1, 0, 0, 1,
                              60,  100, 10,  1, 0, 0, 1, 20,  90, -10, 0, 1, 0, 1,
                              100, 90,  -10, 0, 1, 0, 1, 60,  10, -10, 0, 1, 0, 1};
  const uint16_t indices[6] = {0, 1, 2, 3, 4, 5};
};

TEST_F(RenderTest, MeshesDepthTestAmongThemselvesWhile2DDrawsInOrder) {
  engine::Scene* scene = runScene();
  TwoTriangles* mesh = TwoTriangles::create();
  scene->addChild(mesh);
  spriteAt(scene, solid(BLUE), 64, 60);
  Pixels pixels = frame();
  EXPECT_TRUE(near(pixels.at(45, 50), RED)) << "the near triangle wins although drawn first";
  EXPECT_TRUE(near(pixels.at(30, 88), GREEN)) << "the far one shows where it is alone";
  EXPECT_TRUE(near(pixels.at(64, 60), BLUE)) << "2D after the mesh draws over it, depth or not";
  expectMatchesGolden("mesh_depth_among_2d");

  mesh->depthTest = false;
  pixels = frame();
  EXPECT_TRUE(near(pixels.at(45, 50), GREEN)) << "without depth the later triangle covers";
}

// Back faces culled: the far, clockwise triangle is not drawn. A mirrored mesh turns every
// triangle over on screen, and still shows its front faces, not its back ones.
TEST_F(RenderTest, CulledMeshesDropBackFacesAndMirrorsKeepTheirFronts) {
  engine::Scene* scene = runScene();
  TwoTriangles* mesh = TwoTriangles::create();
  mesh->cullBackFaces = true;
  scene->addChild(mesh);
  Pixels pixels = frame();
  EXPECT_TRUE(near(pixels.at(45, 50), RED)) << describe(pixels.at(45, 50));
  EXPECT_TRUE(near(pixels.at(30, 88), BLACK)) << "the back face was drawn";

  // x -> 128 - x
  mesh->setScaleX(-1);
  mesh->setPositionX(128);
  pixels = frame();
  EXPECT_TRUE(near(pixels.at(128 - 45, 50), RED)) << "the mirrored front face was culled";
  EXPECT_TRUE(near(pixels.at(128 - 30, 88), BLACK)) << "the mirrored back face was drawn";
}

}  // namespace
