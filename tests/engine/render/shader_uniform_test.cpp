// A program from the shader cache with a per-node "percent" uniform: each sprite shows the part
// of its picture its own state asks for; once linked, it keeps no compiled shaders of its own.
#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include "engine/nodes/sprite.h"
#include "engine/render/gl_program_state.h"
#include "engine/render/shader_cache.h"
#include "support/render_fixture.h"
#include "support/temp_dir.h"

namespace {

using engine::Color4B;
using namespace render_testing;

// Links a small shader that cuts a picture off at a given fraction of its width, and checks it on
// screen, from files and when it fails. The program goes into the shared cache under a key,
// program states are made from that key, and each sprite draws with the state it was given. The
// program must be in the cache before a state is asked for, since an unknown key gives null. Past
// the cut the shader writes zero colour and zero alpha.
const char* CUT_FRAGMENT = R"(
varying vec4 v_color;
varying vec2 v_texCoord;
uniform sampler2D u_texture;
uniform float percent;
void main() {
  vec4 c = v_color * texture2D(u_texture, v_texCoord);
  gl_FragColor = v_texCoord.x <= percent ? c : vec4(0.0);
}
)";

// The varyings must match the fragment shader's in name and type, or the program does not link.
// The attribute names are the ones expected at locations 0, 1 and 2 further down.
const char* DEFAULT_VERTEX = R"(
attribute vec4 a_position;
attribute vec4 a_color;
attribute vec2 a_texCoord;
uniform mat4 u_MVPMatrix;
varying vec4 v_color;
varying vec2 v_texCoord;
void main() {
  gl_Position = u_MVPMatrix * a_position;
  v_color = a_color;
  v_texCoord = a_texCoord;
}
)";

// The cache is a singleton that outlives a single test, so it is emptied here to keep the
// "TestCut" program from reaching the next one. This comes before the base TearDown, while what
// the base set up still stands.
class ShaderUniform : public RenderTest {
 protected:
  void TearDown() override {
    engine::ShaderCache::getInstance().removeAll();
    RenderTest::TearDown();
  }
};

TEST_F(ShaderUniform, EachSpriteCutsAtItsOwnPercent) {
  engine::GLProgram* program =
      engine::GLProgram::createWithByteArrays(DEFAULT_VERTEX, CUT_FRAGMENT);
  ASSERT_NE(program, nullptr);
  // Starts at -1 so that a query that writes nothing fails the check instead of passing as 0.
  GLint attached = -1;
  glGetProgramiv(program->getProgram(), GL_ATTACHED_SHADERS, &attached);
  EXPECT_EQ(attached, 0) << "the linked program still holds its compiled shaders";
  engine::ShaderCache::getInstance().addGLProgram(program, "TestCut");
  engine::Scene* scene = runScene();
  const Color4B white{255, 255, 255, 255};
  engine::Texture2D* texture = quadrantTexture(16, white, white, white, white);

  const float percents[] = {0.25f, 0.75f};
  for (int i = 0; i < 2; ++i) {
    engine::Sprite* bar = engine::Sprite::createWithTexture(texture);
    bar->setScale(6, 1);  // 96 wide: x 16..112
    // The bars are centred at y 40 and 88 and are 16 high, so they do not overlap.
    bar->setPosition(64, 40 + 48 * i);
    // The two calls must give separate states: with a shared one, both bars would be cut at 0.75,
    // the value set last.
    engine::GLProgramState* state = engine::GLProgramState::getOrCreateWithGLProgramName("TestCut");
    ASSERT_NE(state, nullptr);
    state->setUniformFloat("percent", percents[i]);
    bar->setGLProgramState(state);
    // The cut part has alpha 0, so this blending leaves the black background there.
    bar->setBlendFunc(engine::BlendFunc::ALPHA_NON_PREMULTIPLIED);
    scene->addChild(bar);
  }

  Pixels pixels = frame();
  EXPECT_EQ(renderer->getDrawCalls(), 2u) << "different program states never share a batch";
  // Bar 0 ends at 16 + 96 * 0.25 = 40; bar 1 at 16 + 96 * 0.75 = 88.
  EXPECT_TRUE(near(pixels.at(36, 40), white));
  EXPECT_TRUE(near(pixels.at(44, 40), {0, 0, 0, 255}));
  EXPECT_TRUE(near(pixels.at(84, 88), white));
  EXPECT_TRUE(near(pixels.at(92, 88), {0, 0, 0, 255}));
  expectMatchesGolden("shader_uniform_percent");

  // Setting the uniform again shows in the next frame.
  auto* first = static_cast<engine::Sprite*>(scene->getChildren().front());
  first->getGLProgramState()->setUniformFloat("percent", 1.0f);
  pixels = frame();
  EXPECT_TRUE(near(pixels.at(108, 40), white));
  ASSERT_NE(first->getGLProgramState()->getUniformFloat("percent"), nullptr);
  EXPECT_EQ(*first->getGLProgramState()->getUniformFloat("percent"), 1.0f);
}

TEST_F(ShaderUniform, ProgramFromFilesBindsTheFixedAttributes) {
  testing_support::TempDir dir;
  const std::string vertex = dir.write("Shader_Default.vsh", DEFAULT_VERTEX);
  const std::string fragment = dir.write("Shader_Cut.fsh", CUT_FRAGMENT);
  engine::GLProgram* program = engine::GLProgram::createWithFilenames(vertex, fragment);
  ASSERT_NE(program, nullptr);
  ASSERT_TRUE(program->link());
  // GL applies attribute bindings only when a program is linked, so these locations show that the
  // names were bound before the link.
  EXPECT_EQ(program->getAttribLocation("a_position"), 0);
  EXPECT_EQ(program->getAttribLocation("a_color"), 1);
  EXPECT_EQ(program->getAttribLocation("a_texCoord"), 2);
  // GL picks uniform locations itself and gives -1 for a name that is not active, so only the sign
  // is checked.
  EXPECT_GE(program->getUniformLocation("percent"), 0);
}

TEST_F(ShaderUniform, BrokenOrMissingShaderFailsWithOneLine) {
  // Each failure is captured separately so that the lines of each can be counted alone.
  testing::internal::CaptureStderr();
  EXPECT_EQ(engine::GLProgram::createWithByteArrays(DEFAULT_VERTEX, "void main() { oops; }"),
            nullptr);
  const std::string compileError = testing::internal::GetCapturedStderr();
  testing::internal::CaptureStderr();
  EXPECT_EQ(engine::GLProgram::createWithFilenames("/nonexistent.vsh", "/nonexistent.fsh"),
            nullptr);
  const std::string missing = testing::internal::GetCapturedStderr();
  for (const std::string& text : {compileError, missing}) {
    EXPECT_FALSE(text.empty());
    // Exactly one newline: a driver's compile log running over several lines would fail here.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << text;
  }
  EXPECT_NE(compileError.find("fragment"), std::string::npos) << compileError;
  EXPECT_EQ(engine::ShaderCache::getInstance().getGLProgram("NoSuchKey"), nullptr);
  EXPECT_EQ(engine::GLProgramState::getOrCreateWithGLProgramName("NoSuchKey"), nullptr);
}

}  // namespace
