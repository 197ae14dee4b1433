/*
 * Builds the small asset folder and the shader setup that widget tests draw with. SetUp brings up
 * the lesson stage first, then adds the bar images, the bubble frames, a sound and the
 * progress-bar program; TearDown empties the shader and texture caches before that stage goes
 * down. The free helpers take the temporary folder as an argument and write under its assets
 * folder, so the names given to the engine are relative to that folder.
 */
#include "game/modelling/widget_fixture.h"

#include <filesystem>

#include "engine/actions/actions.h"
#include "engine/io/file_utils.h"
#include "engine/render/gl_program.h"
#include "engine/render/image.h"
#include "engine/render/shader_cache.h"
#include "engine/render/texture_cache.h"

namespace widget_test {

// Given by the build: __FILE__ may be relative (ccache rewrites paths) and tests run elsewhere.
std::string shaderSourceDir() {
  return GLEBNIK_SHADER_SOURCE_DIR;
}

void writePng(const testing_support::TempDir& dir, const std::string& relative, int w, int h,
              engine::Color4B color) {
  // Four bytes per pixel: a 200 x 30 bar takes 200 * 30 * 4 = 24000 bytes.
  std::vector<uint8_t> pixels;
  pixels.reserve(size_t(w) * h * 4);
  for (int i = 0; i < w * h; ++i)
    pixels.insert(pixels.end(), {color.r, color.g, color.b, color.a});
  engine::Image image;
  ASSERT_TRUE(image.initWithRawData(std::move(pixels), w, h, engine::PixelFormat::RGBA8888, false));
  const std::filesystem::path path = dir.path() / "assets" / relative;
  std::filesystem::create_directories(path.parent_path());
  ASSERT_TRUE(image.saveToFile(path.string()));
}

void registerProgressBarProgram(const testing_support::TempDir& dir) {
  for (const char* shader : {"Shader_Default.vsh", "Shader_LinearGradientProgressBar.fsh"}) {
    std::filesystem::create_directories(dir.path() / "assets/Shared/Shaders");
    // Without overwrite_existing, copy_file reports an error when the target is already there, so
    // a second call for the same folder would fail.
    std::filesystem::copy_file(std::filesystem::path(shaderSourceDir()) / shader,
                               dir.path() / "assets/Shared/Shaders" / shader,
                               std::filesystem::copy_options::overwrite_existing);
  }
  engine::GLProgram* program = engine::GLProgram::createWithFilenames(
      "Shared/Shaders/Shader_Default.vsh", "Shared/Shaders/Shader_LinearGradientProgressBar.fsh");
  ASSERT_NE(program, nullptr);
  engine::ShaderCache::getInstance().addGLProgram(program, "ShaderLinearGradientProgressBar");
}

void WidgetTest::SetUp() {
  LessonTest::SetUp();
  // The three bar images have the same size and differ only in colour (blue, red, white), so a
  // pixel read back tells which of them was drawn there.
  writePng(dir, "Shared/Textures/progressbarbg.png", kBarWidth, kBarHeight, {0, 0, 255, 255});
  writePng(dir, "Shared/Textures/progressbarc.png", kBarWidth, kBarHeight, {255, 0, 0, 255});
  writePng(dir, "Shared/Textures/progressbarwhite.png", kBarWidth, kBarHeight,
           {255, 255, 255, 255});
  for (const char* bubble : {"bub-1.png", "bub-2.png", "bub-3.png"})
    addFrame(bubble, 12, 12);
  addSound("SOUND_DESIGN/Progress1.mp3");
  registerProgressBarProgram(dir);
}

void WidgetTest::TearDown() {
  engine::ShaderCache::getInstance().removeAll();
  engine::TextureCache::getInstance().removeAllTextures();
  LessonTest::TearDown();
}

void WidgetTest::restartFrames() {
  // The lesson fixture counts frames from the last run(); a no-op run resets the count.
  run(engine::CallFunc::create(nullptr));
}

}  // namespace widget_test
