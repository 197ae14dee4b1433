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

GLuint compile(GLenum type, const char* source) {
  const GLuint shader = glCreateShader(type);
  glShaderSource(shader, 1, &source, nullptr);
  glCompileShader(shader);
  return shader;
}

// One small textured, blended quad drawn and thrown away: a software GL's shader compiler does
// its one-time start-up here, on the helper thread, instead of in the launch's first frame.
void warmUp() {
  const GLuint program = glCreateProgram();
  const GLuint vs = compile(GL_VERTEX_SHADER,
                            "attribute vec4 a_position; attribute vec2 a_texCoord; "
                            "attribute vec4 a_color; varying vec2 v_uv; varying vec4 v_color; "
                            "void main() { gl_Position = a_position; v_uv = a_texCoord; "
                            "v_color = a_color; }");
  const GLuint fs = compile(GL_FRAGMENT_SHADER,
                            "precision mediump float; uniform sampler2D u_texture; "
                            "varying vec2 v_uv; varying vec4 v_color; "
                            "void main() { gl_FragColor = texture2D(u_texture, v_uv) * v_color; }");
  glAttachShader(program, vs);
  glAttachShader(program, fs);
  glBindAttribLocation(program, 0, "a_position");
  glBindAttribLocation(program, 1, "a_color");
  glBindAttribLocation(program, 2, "a_texCoord");
  glLinkProgram(program);
  GLuint fbo = 0, colour = 0, texture = 0;
  glGenFramebuffers(1, &fbo);
  glGenRenderbuffers(1, &colour);
  glBindRenderbuffer(GL_RENDERBUFFER, colour);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8_OES, 8, 8);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
  const uint8_t texel[4] = {255, 255, 255, 255};
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, texel);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  const float position[] = {-1, -1, 0, 1, 1, -1, 0, 1, -1, 1, 0, 1, 1, 1, 0, 1};
  const float uv[] = {0, 0, 1, 0, 0, 1, 1, 1};
  const uint8_t rgba[] = {255, 255, 255, 255, 255, 255, 255, 255,
                          255, 255, 255, 255, 255, 255, 255, 255};
  glUseProgram(program);
  glViewport(0, 0, 8, 8);
  glEnable(GL_BLEND);
  glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glEnableVertexAttribArray(0);
  glEnableVertexAttribArray(1);
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, 0, position);
  glVertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, 0, rgba);
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, 0, uv);
  glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
  glFinish();
  glDisableVertexAttribArray(0);
  glDisableVertexAttribArray(1);
  glDisableVertexAttribArray(2);
  // Handed over as a new context is: the renderer relies on GL's defaults.
  glDisable(GL_BLEND);
  glBlendFunc(GL_ONE, GL_ZERO);
  glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, 0, nullptr);
  glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, 0, nullptr);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, 0, nullptr);
  glViewport(0, 0, 0, 0);
  glUseProgram(0);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glDeleteTextures(1, &texture);
  glDeleteRenderbuffers(1, &colour);
  glDeleteFramebuffers(1, &fbo);
  glDeleteProgram(program);
  glDeleteShader(vs);
  glDeleteShader(fs);
}
}  // namespace

std::unique_ptr<EglContext> EglContext::create(int width, int height, std::string* error) {
  std::unique_ptr<EglContext> result(new EglContext());
  result->width = width;
  result->height = height;
  if (!result->makeContext(error) || !result->bindHere(error)) return nullptr;
  result->started = true;
  result->usable = true;
  return result;
}

std::unique_ptr<EglContext> EglContext::start(int width, int height) {
  std::unique_ptr<EglContext> result(new EglContext());
  result->width = width;
  result->height = height;
  EglContext* context = result.get();
  context->starting = std::thread([context] {
    if (!context->makeContext(&context->startError)) return;
    auto* display = static_cast<EGLDisplay>(context->display);
    if (!eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE,
                        static_cast<EGLContext>(context->context)))
      return;
    warmUp();
    eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
  });
  GLContextState::setPendingContext([context] { context->finishStart(); });
  return result;
}

bool EglContext::finishStart(std::string* error) {
  if (!started) {
    started = true;
    GLContextState::setPendingContext(nullptr);
    if (starting.joinable()) starting.join();
    usable = display && bindHere(&startError);
  }
  if (!usable && error) *error = startError;
  return usable;
}

bool EglContext::makeContext(std::string* error) {
  const char* clientExtensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
  if (!clientExtensions || !std::strstr(clientExtensions, "EGL_MESA_platform_surfaceless"))
    return setError(error, "EGL has no surfaceless platform (EGL_MESA_platform_surfaceless)");
  auto getPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
      eglGetProcAddress("eglGetPlatformDisplayEXT"));
  if (!getPlatformDisplay) return setError(error, "EGL lacks eglGetPlatformDisplayEXT");
  EGLDisplay eglDisplay =
      getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
  EGLint major = 0, minor = 0;
  if (eglDisplay == EGL_NO_DISPLAY || !eglInitialize(eglDisplay, &major, &minor))
    return setError(error, "cannot initialise the surfaceless EGL display");
  const EGLint configAttributes[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE,
                                     EGL_OPENGL_ES2_BIT, EGL_NONE};
  EGLConfig config = nullptr;
  EGLint configCount = 0;
  eglChooseConfig(eglDisplay, configAttributes, &config, 1, &configCount);
  if (!eglBindAPI(EGL_OPENGL_ES_API)) {
    eglTerminate(eglDisplay);
    return setError(error, "EGL cannot bind the GL ES API");
  }
  const EGLint contextAttributes[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
  EGLContext eglContext = eglCreateContext(eglDisplay, configCount > 0 ? config : EGL_NO_CONFIG_KHR,
                                           EGL_NO_CONTEXT, contextAttributes);
  if (eglContext == EGL_NO_CONTEXT) {
    eglTerminate(eglDisplay);
    return setError(error, "cannot create a GL ES 2 context");
  }
  display = eglDisplay;
  context = eglContext;
  return true;
}

bool EglContext::bindHere(std::string* error) {
  // The API choice is per thread; the context may have been made on another one.
  eglBindAPI(EGL_OPENGL_ES_API);
  if (!eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context)) {
    eglDestroyContext(display, context);
    eglTerminate(display);
    display = nullptr;
    return setError(error, "cannot make the surfaceless context current");
  }
  GLContextState::contextMadeCurrent(true);
  glGenFramebuffers(1, &fbo);
  glGenRenderbuffers(1, &colorBuffer);
  glGenRenderbuffers(1, &depthBuffer);
  allocateStorage();
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
    return setError(error, "the offscreen framebuffer is incomplete");
  return true;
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
  if (starting.joinable()) {
    // Never waited for: nothing may complete it once it is gone.
    GLContextState::setPendingContext(nullptr);
    starting.join();
  }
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
