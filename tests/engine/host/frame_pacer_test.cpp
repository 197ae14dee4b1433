// Frame pacing against the real headless context. Each frame blends a screen-filling triangle
// many times over a large framebuffer, so the software rasterizer is far behind the submission;
// right after each frame the test makes a fence of its own. After the pacer has seen a frame,
// every frame more than framesInFlight back must be finished: its fence is signalled. Without
// the pacer these fences stay unsignalled for many frames (the driver queues the frames).
#include "engine/host/frame_pacer.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "engine/render/egl_context.h"

namespace {

using engine::FramePacer;

constexpr int WIDTH = 2048;
constexpr int HEIGHT = 1024;
constexpr int LAYERS_PER_FRAME = 12;
constexpr int FRAMES = 20;

GLuint compile(GLenum type, const char* source) {
  GLuint shader = glCreateShader(type);
  glShaderSource(shader, 1, &source, nullptr);
  glCompileShader(shader);
  GLint ok = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  EXPECT_TRUE(ok) << "shader does not compile";
  return shader;
}

// A program that blends a half-transparent colour over the whole target.
GLuint blendingProgram() {
  const GLuint program = glCreateProgram();
  glAttachShader(
      program,
      compile(GL_VERTEX_SHADER, "attribute vec2 p; void main() { gl_Position = vec4(p, 0, 1); }"));
  glAttachShader(program,
                 compile(GL_FRAGMENT_SHADER,
                         "precision mediump float; uniform float k;"
                         "void main() { gl_FragColor = vec4(k, 0.5 * k, 1.0 - k, 0.5); }"));
  glBindAttribLocation(program, 0, "p");
  glLinkProgram(program);
  GLint ok = 0;
  glGetProgramiv(program, GL_LINK_STATUS, &ok);
  EXPECT_TRUE(ok) << "program does not link";
  return program;
}

struct Observer {
  EGLDisplay display = EGL_NO_DISPLAY;
  PFNEGLCREATESYNCKHRPROC create = nullptr;
  PFNEGLGETSYNCATTRIBKHRPROC attribute = nullptr;
  PFNEGLDESTROYSYNCKHRPROC destroy = nullptr;
  std::vector<EGLSyncKHR> fences;

  bool start() {
    display = eglGetCurrentDisplay();
    const char* extensions = eglQueryString(display, EGL_EXTENSIONS);
    if (!extensions || !std::strstr(extensions, "EGL_KHR_fence_sync")) return false;
    create = reinterpret_cast<PFNEGLCREATESYNCKHRPROC>(eglGetProcAddress("eglCreateSyncKHR"));
    attribute =
        reinterpret_cast<PFNEGLGETSYNCATTRIBKHRPROC>(eglGetProcAddress("eglGetSyncAttribKHR"));
    destroy = reinterpret_cast<PFNEGLDESTROYSYNCKHRPROC>(eglGetProcAddress("eglDestroySyncKHR"));
    return create && attribute && destroy;
  }
  void frameEnded() { fences.push_back(create(display, EGL_SYNC_FENCE_KHR, nullptr)); }
  bool finished(size_t frame) const {
    EGLint status = 0;
    return attribute(display, fences[frame], EGL_SYNC_STATUS_KHR, &status) &&
           status == EGL_SIGNALED_KHR;
  }
  ~Observer() {
    for (EGLSyncKHR fence : fences)
      destroy(display, fence);
  }
};

struct PacingCase {
  const char* name;
  FramePacer::Wait wait;
  int framesInFlight;
};

class FramePacing : public testing::TestWithParam<PacingCase> {};

TEST_P(FramePacing, NoFrameFurtherBackThanTheLimitIsUnfinished) {
  const PacingCase& c = GetParam();
  std::string error;
  std::unique_ptr<engine::EglContext> context = engine::EglContext::create(WIDTH, HEIGHT, &error);
  if (!context) GTEST_SKIP() << "no headless GL: " << error;
  Observer observer;
  if (!observer.start()) GTEST_SKIP() << "the EGL display has no fences to observe with";

  glViewport(0, 0, WIDTH, HEIGHT);
  const GLuint program = blendingProgram();
  glUseProgram(program);
  const GLint k = glGetUniformLocation(program, "k");
  const GLfloat triangle[] = {-1, -1, 3, -1, -1, 3};
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, triangle);
  glEnableVertexAttribArray(0);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);

  {
    FramePacer pacer(c.framesInFlight, c.wait);
    // This machine's Mesa has fences; a pacer asked for them must use them.
    EXPECT_EQ(pacer.getWait(), c.wait);
    EXPECT_EQ(pacer.getFramesInFlight(), c.framesInFlight);
    for (int frame = 0; frame < FRAMES; ++frame) {
      glClear(GL_COLOR_BUFFER_BIT);
      for (int layer = 0; layer < LAYERS_PER_FRAME; ++layer) {
        glUniform1f(k, static_cast<float>((frame + layer) % 8) / 8.0f);
        glDrawArrays(GL_TRIANGLES, 0, 3);
      }
      glFlush();
      observer.frameEnded();
      pacer.frameSubmitted();
      for (int back = c.framesInFlight; back <= frame; ++back)
        ASSERT_TRUE(observer.finished(static_cast<size_t>(frame - back)))
            << "frame " << frame - back << " still unfinished after frame " << frame;
    }
    glFinish();
  }
  glDeleteProgram(program);
}

INSTANTIATE_TEST_SUITE_P(Cases, FramePacing,
                         testing::Values(PacingCase{"OneFenced", FramePacer::Wait::Fence, 1},
                                         PacingCase{"TwoFenced", FramePacer::Wait::Fence, 2},
                                         PacingCase{"Finished", FramePacer::Wait::Finish, 1}),
                         [](const testing::TestParamInfo<PacingCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
