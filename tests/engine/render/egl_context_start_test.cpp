// A headless context begun on a helper thread: the first engine object that needs GL on the
// starting thread waits for it, other threads never do, and a context given up unfinished
// leaves nothing behind that a later question could run.
#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <thread>

#include "engine/core/autorelease_pool.h"
#include "engine/core/ref_ptr.h"
#include "engine/render/egl_context.h"
#include "engine/render/gl_context_state.h"
#include "engine/render/texture2d.h"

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

}  // namespace
