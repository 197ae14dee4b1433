#include "engine/render/egl_context.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include <cstring>

#include "engine/render/gl_context_state.h"

namespace engine {

namespace {
bool setError(std::string* error, const std::string& reason) {
  if (error) *error = reason;
  return false;
}
}  // namespace

std::unique_ptr<EglContext> EglContext::create(int width, int height, std::string* error) {
  const char* clientExtensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
  if (!clientExtensions || !std::strstr(clientExtensions, "EGL_MESA_platform_surfaceless")) {
    setError(error, "EGL has no surfaceless platform (EGL_MESA_platform_surfaceless)");
    return nullptr;
  }
  auto getPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
      eglGetProcAddress("eglGetPlatformDisplayEXT"));
  if (!getPlatformDisplay) {
    setError(error, "EGL lacks eglGetPlatformDisplayEXT");
    return nullptr;
  }
  EGLDisplay display =
      getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
  EGLint major = 0, minor = 0;
  if (display == EGL_NO_DISPLAY || !eglInitialize(display, &major, &minor)) {
    setError(error, "cannot initialise the surfaceless EGL display");
    return nullptr;
  }
  const EGLint configAttributes[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE,
                                     EGL_OPENGL_ES2_BIT, EGL_NONE};
  EGLConfig config = nullptr;
  EGLint configCount = 0;
  eglChooseConfig(display, configAttributes, &config, 1, &configCount);
  if (!eglBindAPI(EGL_OPENGL_ES_API)) {
    eglTerminate(display);
    setError(error, "EGL cannot bind the GL ES API");
    return nullptr;
  }
  const EGLint contextAttributes[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
  EGLContext context = eglCreateContext(display, configCount > 0 ? config : EGL_NO_CONFIG_KHR,
                                        EGL_NO_CONTEXT, contextAttributes);
  if (context == EGL_NO_CONTEXT) {
    eglTerminate(display);
    setError(error, "cannot create a GL ES 2 context");
    return nullptr;
  }
  if (!eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context)) {
    eglDestroyContext(display, context);
    eglTerminate(display);
    setError(error, "cannot make the surfaceless context current");
    return nullptr;
  }
  GLContextState::contextMadeCurrent(true);
  std::unique_ptr<EglContext> result(new EglContext());
  result->display = display;
  result->context = context;
  result->width = width;
  result->height = height;
  glGenFramebuffers(1, &result->fbo);
  glGenRenderbuffers(1, &result->colorBuffer);
  glGenRenderbuffers(1, &result->depthBuffer);
  result->allocateStorage();
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
    setError(error, "the offscreen framebuffer is incomplete");
    return nullptr;
  }
  return result;
}

void EglContext::allocateStorage() {
  glBindRenderbuffer(GL_RENDERBUFFER, colorBuffer);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8_OES, width, height);
  glBindRenderbuffer(GL_RENDERBUFFER, depthBuffer);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8_OES, width, height);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colorBuffer);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depthBuffer);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depthBuffer);
}

EglContext::~EglContext() {
  if (!display) return;
  if (makeCurrent()) {
    glDeleteFramebuffers(1, &fbo);
    glDeleteRenderbuffers(1, &colorBuffer);
    glDeleteRenderbuffers(1, &depthBuffer);
  }
  eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
  eglDestroyContext(display, context);
  GLContextState::contextReleased();
  // The display stays initialised: Mesa shares it per process, and terminating it would end
  // other contexts made on it.
}

bool EglContext::makeCurrent() {
  if (!eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context)) return false;
  GLContextState::contextMadeCurrent(false);
  return true;
}

void EglContext::resize(int w, int h) {
  width = w;
  height = h;
  allocateStorage();
}

std::string EglContext::describe() const {
  auto text = [](GLenum what) {
    const auto* s = reinterpret_cast<const char*>(glGetString(what));
    return std::string(s ? s : "?");
  };
  return text(GL_VENDOR) + " / " + text(GL_RENDERER) + " / " + text(GL_VERSION);
}

}  // namespace engine
