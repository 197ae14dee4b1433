// A headless context begun on a helper thread: the first engine object that needs GL on the
// starting thread waits for it, other threads never do, and a context given up unfinished
// leaves nothing behind that a later question could run. Its upload thread takes textures
// without making the starting thread wait, and they hold their pixels for the drawing context.
#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <chrono>

#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/autorelease_pool.h"
#include "engine/core/ref_ptr.h"
#include "engine/formats/etc1.h"
#include "engine/render/egl_context.h"
#include "engine/render/gl_context_state.h"
#include "engine/render/gl_upload_thread.h"
#include "engine/render/image.h"
#include "engine/render/texture2d.h"
#include "engine/render/texture_cache.h"
#include "support/temp_dir.h"

namespace {

using engine::EglContext;
using engine::GLContextState;

TEST(EglContextStart, FirstTextureWaitsForTheContextAndIsUploaded) {
  auto context = EglContext::start(64, 32);
  ASSERT_NE(context, nullptr);
  const uint8_t pixels[4 * 4 * 4] = {255};
  // Made while the driver may still be loading: the upload itself is where the wait happens.
  engine::RefPtr<engine::Texture2D> texture(engine::Texture2D::createWithData(
      pixels, sizeof pixels, engine::PixelFormat::RGBA8888, 4, 4, true));
  // No frame loop drains the factory's reference here; the texture is ours alone, and goes
  // before the context does.
  engine::AutoreleasePool::getInstance().clear();
  ASSERT_NE(texture, nullptr);
  EXPECT_TRUE(GLContextState::hasCurrentContext());
  EXPECT_NE(texture->getName(), 0u);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

  std::string error;
  ASSERT_TRUE(context->finishStart(&error)) << error;
  EXPECT_TRUE(error.empty());
  ASSERT_NE(context->getFramebuffer(), 0u);
  glBindFramebuffer(GL_FRAMEBUFFER, context->getFramebuffer());
  EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
  // Drawing into it works: a cleared pixel reads back.
  glViewport(0, 0, 64, 32);
  glClearColor(0, 1, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  uint8_t read[4] = {};
  glReadPixels(3, 3, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, read);
  EXPECT_EQ(read[1], 255);
  EXPECT_EQ(read[0], 0);
}

TEST(EglContextStart, OtherThreadsDoNotCompleteIt) {
  auto context = EglContext::start(16, 16);
  bool seenElsewhere = true;
  std::thread other([&] { seenElsewhere = GLContextState::hasCurrentContext(); });
  other.join();
  EXPECT_FALSE(seenElsewhere);
  // Still pending here, so asking on this thread completes it.
  EXPECT_TRUE(GLContextState::hasCurrentContext());
  EXPECT_TRUE(context->finishStart());
}

TEST(EglContextStart, FinishingTwiceGivesTheSameAnswerAndStopsTheWaitHook) {
  auto context = EglContext::start(16, 16);
  ASSERT_TRUE(context->finishStart());
  const unsigned generation = GLContextState::generation();
  EXPECT_TRUE(context->finishStart());
  EXPECT_EQ(GLContextState::generation(), generation);
  context.reset();
  // The context is gone: nothing pending may run, and none is current.
  EXPECT_FALSE(GLContextState::hasCurrentContext());
}

TEST(EglContextStart, AContextGivenUpUnfinishedLeavesNoPendingWait) {
  auto context = EglContext::start(16, 16);
  context.reset();
  EXPECT_FALSE(GLContextState::hasCurrentContext());
  // A new context after it works as usual.
  std::string error;
  auto next = EglContext::create(16, 16, &error);
  ASSERT_NE(next, nullptr) << error;
  EXPECT_TRUE(GLContextState::hasCurrentContext());
}

// ---- uploads on the upload thread, beside the drawing thread ----

// What the drawing context reads back from a texture, through a framebuffer it is attached to.
std::vector<uint8_t> readBack(engine::Texture2D* texture) {
  const GLuint name = texture->getName();
  GLuint fbo = 0;
  glGenFramebuffers(1, &fbo);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, name, 0);
  std::vector<uint8_t> pixels(size_t(texture->getPixelsWide()) * texture->getPixelsHigh() * 4);
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE)
    glReadPixels(0, 0, texture->getPixelsWide(), texture->getPixelsHigh(), GL_RGBA,
                 GL_UNSIGNED_BYTE, pixels.data());
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glDeleteFramebuffers(1, &fbo);
  return pixels;
}

engine::Texture2D* asideTexture(int size, uint8_t value, engine::PixelFormat format) {
  const size_t bpp = engine::bytesPerPixel(format);
  engine::Image image;
  std::vector<uint8_t> pixels(size_t(size) * size * bpp, value);
  if (!image.initWithRawData(std::move(pixels), size, size, format, true)) return nullptr;
  return engine::Texture2D::createTakingImageUploadedAside(image);
}

// Handed to the upload thread while the driver still loads, the textures do not make this
// thread wait for it, and once it is up they hold their pixels in the drawing context.
TEST(EglContextStart, TexturesUploadedAsideNeitherWaitNorLoseTheirPixels) {
  auto context = EglContext::start(16, 16);
  ASSERT_NE(GLContextState::uploadThread(), nullptr);
  struct Case {
    int size;
    uint8_t value;
    engine::PixelFormat format;
  };
  const Case cases[] = {{64, 200, engine::PixelFormat::RGBA8888},
                        {8, 90, engine::PixelFormat::RGB888},
                        {256, 17, engine::PixelFormat::RGBA8888}};
  std::vector<engine::RefPtr<engine::Texture2D>> textures;
  for (const Case& c : cases)
    textures.emplace_back(asideTexture(c.size, c.value, c.format));
  engine::AutoreleasePool::getInstance().clear();
  EXPECT_TRUE(GLContextState::isContextPending()) << "making them waited for the driver";

  ASSERT_TRUE(context->finishStart());
  for (size_t i = 0; i < textures.size(); ++i) {
    ASSERT_NE(textures[i], nullptr);
    const std::vector<uint8_t> pixels = readBack(textures[i].get());
    ASSERT_FALSE(pixels.empty());
    int wrong = 0;
    for (size_t p = 0; p < pixels.size(); ++p) {
      const bool alpha = p % 4 == 3;
      const uint8_t expected =
          alpha && cases[i].format == engine::PixelFormat::RGB888 ? 255 : cases[i].value;
      if (pixels[p] != expected) ++wrong;
    }
    EXPECT_EQ(wrong, 0) << "texture " << i;
  }
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// A texture changed or dropped while its upload may still be queued: the change lands on the
// uploaded pixels, and the dropped one takes nothing with it.
TEST(EglContextStart, TexturesUploadedAsideCanBeChangedOrDroppedAtOnce) {
  auto context = EglContext::start(16, 16);
  engine::RefPtr<engine::Texture2D> dropped(asideTexture(512, 1, engine::PixelFormat::RGBA8888));
  engine::RefPtr<engine::Texture2D> changed(asideTexture(4, 10, engine::PixelFormat::RGBA8888));
  engine::AutoreleasePool::getInstance().clear();
  dropped = nullptr;
  const uint8_t patch[4] = {250, 251, 252, 253};
  changed->updateWithData(patch, 1, 2, 1, 1);
  ASSERT_TRUE(context->finishStart());
  const std::vector<uint8_t> pixels = readBack(changed.get());
  ASSERT_EQ(pixels.size(), 64u);
  // Row 2 from the top is the GL's row 2 too: rows go up as they are.
  const size_t at = (size_t(2) * 4 + 1) * 4;
  EXPECT_EQ(pixels[at], 250);
  EXPECT_EQ(pixels[at + 3], 253);
  EXPECT_EQ(pixels[0], 10);
  changed = nullptr;
  context.reset();
  EXPECT_EQ(GLContextState::uploadThread(), nullptr) << "the thread ends with its context";
}

// Without an upload thread (a context made here) the texture is uploaded at once, as any other.
TEST(EglContextStart, WithoutAnUploadThreadTexturesUploadHere) {
  std::string error;
  auto context = EglContext::create(16, 16, &error);
  ASSERT_NE(context, nullptr) << error;
  ASSERT_EQ(GLContextState::uploadThread(), nullptr);
  engine::RefPtr<engine::Texture2D> texture(asideTexture(8, 77, engine::PixelFormat::RGBA8888));
  engine::AutoreleasePool::getInstance().clear();
  ASSERT_NE(texture, nullptr);
  const std::vector<uint8_t> pixels = readBack(texture.get());
  EXPECT_EQ(pixels[5], 77);
}

// The upload thread only serves the launch: once the driver is up and its uploads are done it
// ends (its context holds memory of the driver's), a texture it uploaded that was never drawn
// lets go of its pixels all the same, and later textures upload here, whole.
TEST(EglContextStart, TheUploadThreadEndsOnceItsUploadsAreDone) {
  auto context = EglContext::start(16, 16);
  engine::RefPtr<engine::Texture2D> early(asideTexture(128, 33, engine::PixelFormat::RGBA8888));
  engine::RefPtr<engine::Texture2D> neverDrawn(asideTexture(64, 55, engine::PixelFormat::RGBA8888));
  engine::AutoreleasePool::getInstance().clear();
  context->retireUploadThreadWhenIdle();
  EXPECT_TRUE(context->hasUploadThread()) << "ended before the driver had started";

  ASSERT_TRUE(context->finishStart());
  ASSERT_NE(early, nullptr);
  EXPECT_EQ(readBack(early.get())[7], 33) << "the upload made aside";
  // The answer of its last job comes a moment before the thread marks itself free (the minute
  // is only a give-up).
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  while (context->hasUploadThread() && std::chrono::steady_clock::now() < giveUp)
    context->retireUploadThreadWhenIdle();
  ASSERT_FALSE(context->hasUploadThread());
  EXPECT_EQ(GLContextState::uploadThread(), nullptr);
  ASSERT_NE(neverDrawn, nullptr);
  EXPECT_EQ(neverDrawn->getHeldPixelBytes(), 0u) << "a sheet never drawn kept its decoded copy";

  engine::RefPtr<engine::Texture2D> late(asideTexture(8, 91, engine::PixelFormat::RGBA8888));
  engine::AutoreleasePool::getInstance().clear();
  ASSERT_NE(late, nullptr);
  EXPECT_EQ(readBack(late.get())[2], 91);
  EXPECT_EQ(readBack(early.get())[7], 33) << "the early texture outlives the thread that made it";
  EXPECT_EQ(readBack(neverDrawn.get())[7], 55);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// While uploads are held for the first frame, a texture that is drawn anyway lets its upload go
// instead of waiting for ever, and the thread is not ended while a held upload waits.
TEST(EglContextStart, HeldUploadsGoWhenTheirTextureIsNeededAndBeforeTheThreadEnds) {
  auto context = EglContext::start(16, 16);
  context->holdUploadsAside();
  engine::RefPtr<engine::Texture2D> drawn(asideTexture(32, 44, engine::PixelFormat::RGBA8888));
  engine::RefPtr<engine::Texture2D> besideIt(asideTexture(64, 66, engine::PixelFormat::RGBA8888));
  engine::AutoreleasePool::getInstance().clear();
  ASSERT_TRUE(context->finishStart());
  ASSERT_NE(drawn, nullptr);
  EXPECT_EQ(readBack(drawn.get())[3], 44);

  context->holdUploadsAside();
  engine::RefPtr<engine::Texture2D> held(asideTexture(16, 22, engine::PixelFormat::RGBA8888));
  engine::AutoreleasePool::getInstance().clear();
  context->retireUploadThreadWhenIdle();
  EXPECT_TRUE(context->hasUploadThread()) << "ended with an upload held";
  context->releaseUploadsAside();
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  while (context->hasUploadThread() && std::chrono::steady_clock::now() < giveUp)
    context->retireUploadThreadWhenIdle();
  ASSERT_FALSE(context->hasUploadThread());
  EXPECT_EQ(readBack(held.get())[1], 22);
  EXPECT_EQ(readBack(besideIt.get())[1], 66);
}

// The launch of a lesson opened directly loads a dozen sheets from files before its first
// frame: a sheet uploaded aside gives back its decoded copy once the next file is loaded here,
// not only after a frame, and still draws what it was given. Held back for the first frame
// (holdUploadsAside), it is let go by that load, since this thread uploads anyway.
TEST(EglContextStart, ASheetUploadedAsideLetsGoOfItsPixelsWhenTheNextFileLoads) {
  testing_support::TempDir dir;
  engine::Image file;
  std::vector<uint8_t> opaque;
  for (int i = 0; i < 4 * 4; ++i)
    opaque.insert(opaque.end(), {120, 130, 140, 255});
  ASSERT_TRUE(file.initWithRawData(std::move(opaque), 4, 4, engine::PixelFormat::RGBA8888, false));
  const std::string path = dir.file("next.png");
  ASSERT_TRUE(file.saveToFile(path));

  for (const bool held : {false, true}) {
    SCOPED_TRACE(held ? "held for the first frame" : "not held");
    auto context = EglContext::start(16, 16);
    if (held) context->holdUploadsAside();
    engine::RefPtr<engine::Texture2D> sheet(asideTexture(256, 66, engine::PixelFormat::RGBA8888));
    engine::AutoreleasePool::getInstance().clear();
    ASSERT_NE(sheet, nullptr);
    ASSERT_TRUE(context->finishStart());
    engine::GLUploadThread* uploader = GLContextState::uploadThread();
    ASSERT_NE(uploader, nullptr);
    auto waitUntilIdle = [uploader] {
      const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
      while (!uploader->idle() && std::chrono::steady_clock::now() < giveUp)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      return uploader->idle();
    };
    if (!held) {
      ASSERT_TRUE(waitUntilIdle());
    }
    EXPECT_GT(sheet->getHeldPixelBytes(), 0u) << "nothing has asked for the upload yet";

    engine::RefPtr<engine::Texture2D> next(engine::Texture2D::createWithFile(path));
    engine::AutoreleasePool::getInstance().clear();
    ASSERT_NE(next, nullptr);
    if (held) {
      // Let go by that load; its copy goes with the load after it finished.
      ASSERT_TRUE(waitUntilIdle()) << "the held upload was not let go";
      next = engine::Texture2D::createWithFile(path);
      engine::AutoreleasePool::getInstance().clear();
      ASSERT_NE(next, nullptr);
    }
    EXPECT_EQ(sheet->getHeldPixelBytes(), 0u) << "the finished upload kept its decoded copy";
    EXPECT_EQ(readBack(sheet.get())[9], 66);
    EXPECT_EQ(readBack(next.get())[1], 130);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  }
}

// The intro's way in: an ETC1 picture prefetched while the driver loads is decoded to RGBA and
// given to the upload thread (ahead of the sheets); the drawing context then holds what the CPU
// decoder says, and the sheets posted before it are complete too.
TEST(EglContextStart, APrefetchedEtc1PictureIsUploadedBesideTheSheets) {
  testing_support::TempDir dir;
  // 16x8: eight blocks of one individual-mode block (see etc1.h), written as a PKM file.
  const uint8_t block[8] = {0x8f, 0x4c, 0x2a, 0x00, 0x5a, 0xa5, 0x0f, 0xf0};
  std::vector<uint8_t> blocks;
  for (int i = 0; i < 8; ++i)
    blocks.insert(blocks.end(), block, block + 8);
  const std::string header = engine::etc1::pkmHeader(16, 8);
  const std::string pkm = dir.file("logo.pkm");
  {
    std::FILE* f = std::fopen(pkm.c_str(), "wb");
    std::fwrite(header.data(), 1, header.size(), f);
    std::fwrite(blocks.data(), 1, blocks.size(), f);
    std::fclose(f);
  }
  const std::vector<uint8_t> cpu = engine::etc1::decodeToRGB(blocks.data(), 16, 8);

  auto context = EglContext::start(16, 16);
  auto& cache = engine::TextureCache::getInstance();
  engine::RefPtr<engine::Texture2D> sheet(asideTexture(128, 60, engine::PixelFormat::RGBA8888));
  cache.prefetchImage(pkm);
  engine::AutoreleasePool::getInstance().clear();
  ASSERT_TRUE(context->finishStart());
  if (GLContextState::takesCompressedEtc1()) {
    cache.removeAllTextures();
    GTEST_SKIP() << "this GL takes ETC1 compressed; a framebuffer cannot read it back";
  }
  engine::RefPtr<engine::Texture2D> logo(cache.addImage(pkm));
  ASSERT_NE(logo, nullptr);
  EXPECT_EQ(logo->getPixelFormat(), engine::PixelFormat::ETC1);
  const std::vector<uint8_t> drawn = readBack(logo.get());
  int wrong = 0;
  for (size_t p = 0; p < size_t(16) * 8; ++p)
    for (int c = 0; c < 4; ++c)
      if (drawn[p * 4 + c] != (c < 3 ? cpu[p * 3 + c] : 255)) ++wrong;
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(readBack(sheet.get())[0], 60);
  logo = nullptr;
  sheet = nullptr;
  cache.removeAllTextures();
}

}  // namespace
