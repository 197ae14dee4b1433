/*
 * Makes a surfaceless GL ES context, at once (create) or on a helper thread (start), then binds it
 * on the drawing thread with an offscreen framebuffer. makeContext fills in display, context and
 * config; bindHere relies on them and does the GL work. After start, a promise orders the threads:
 * the upload thread waits for makeContext to return before making its sharing context. Teardown
 * goes the other way, the upload context before the main one.
 */
#include "engine/render/egl_context.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include <cstring>
#include <future>
#include <memory>

#include "engine/render/gl_context_state.h"
#include "engine/render/gl_upload_thread.h"
#include "engine/render/texture2d.h"
#include "engine/render/texture_cache.h"

namespace engine {

namespace {
// Returns false in every case, so a failing step can record its reason and return in one
// statement.
bool setError(std::string* error, const std::string& reason) {
  if (error) *error = reason;
  return false;
}
}  // namespace

std::unique_ptr<EglContext> EglContext::create(int width, int height, std::string* error) {
  std::unique_ptr<EglContext> result(new EglContext());
  result->width = width;
  result->height = height;
  // On failure result is destroyed here; the destructor returns early if display is still null.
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
  // The promise carries no value: it signals that makeContext has returned, whether or not it
  // succeeded. makeUploadContext tells the two apart by display.
  auto made = std::make_shared<std::promise<void>>();
  std::shared_future<void> madeFuture = made->get_future().share();
  // The upload thread first: a thread made once the driver has begun loading waits for it.
  context->uploader = std::make_unique<GLUploadThread>(
      [context, madeFuture] {
        madeFuture.wait();
        return context->makeUploadContext();
      },
      [context] { context->destroyUploadContext(); });
  // startError and display are written on this helper without a lock; finishStart joins it before
  // reading either.
  context->starting = std::thread([context, made] {
    context->makeContext(&context->startError);
    made->set_value();
  });
  GLContextState::setUploadThread(context->uploader.get());
  // The thread that calls start() becomes the owner, and the callback runs on no other.
  GLContextState::setPendingContext([context] { context->finishStart(); });
  return result;
}

bool EglContext::finishStart(std::string* error) {
  // Set first, so a later call skips the work and reports the stored outcome.
  if (!started) {
    started = true;
    // A direct call would otherwise leave the callback registered, to run again later.
    GLContextState::setPendingContext(nullptr);
    if (starting.joinable()) starting.join();
    // A null display means makeContext failed and startError already holds its reason; bindHere
    // must not run then.
    usable = display && bindHere(&startError);
  }
  if (!usable && error) *error = startError;
  return usable;
}

// The members are assigned after the last step that can fail, so a non-null display comes with a
// usable context handle and config.
bool EglContext::makeContext(std::string* error) {
  // Client extensions can be queried before any display exists; null means that EGL does not
  // support such a query.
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
  // With no matching config the count stays 0 and the context is made without one, which works
  // because it is bound with no surface.
  EGLConfig chosen = nullptr;
  EGLint configCount = 0;
  eglChooseConfig(eglDisplay, configAttributes, &chosen, 1, &configCount);
  if (!eglBindAPI(EGL_OPENGL_ES_API)) {
    eglTerminate(eglDisplay);
    return setError(error, "EGL cannot bind the GL ES API");
  }
  const EGLint contextAttributes[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
  EGLContext eglContext = eglCreateContext(eglDisplay, configCount > 0 ? chosen : EGL_NO_CONFIG_KHR,
                                           EGL_NO_CONTEXT, contextAttributes);
  if (eglContext == EGL_NO_CONTEXT) {
    eglTerminate(eglDisplay);
    return setError(error, "cannot create a GL ES 2 context");
  }
  display = eglDisplay;
  context = eglContext;
  // Kept so that makeUploadContext creates its context with the same config.
  config = configCount > 0 ? chosen : EGL_NO_CONFIG_KHR;
  return true;
}

// Passing context as the share context lets both see the same textures. On failure uploadContext
// stays null, and destroyUploadContext then does nothing.
bool EglContext::makeUploadContext() {
  if (!display) return false;
  eglBindAPI(EGL_OPENGL_ES_API);
  const EGLint contextAttributes[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
  EGLContext shared = eglCreateContext(display, config, context, contextAttributes);
  if (shared == EGL_NO_CONTEXT) return false;
  if (!eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, shared)) {
    eglDestroyContext(display, shared);
    return false;
  }
  uploadContext = shared;
  return true;
}

void EglContext::destroyUploadContext() {
  if (!uploadContext) return;
  // Unbound first: EGL puts off destroying a context while it is current on a thread.
  eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
  eglDestroyContext(display, uploadContext);
  uploadContext = nullptr;
  eglReleaseThread();
}

void EglContext::stopUploadThread() {
  if (!uploader) return;
  // A prefetch may still be about to post to it.
  TextureCache::getInstance().finishPrefetches();
  // Unregistered before the reset, so GLContextState is not left holding a pointer to a destroyed
  // thread object.
  GLContextState::setUploadThread(nullptr);
  uploader.reset();
}

void EglContext::retireUploadThreadWhenIdle() {
  if (!uploader || !started) return;
  Texture2D::collectUploadsAside();
  // Prefetches are checked as well as idleness, since a running prefetch could still post to an
  // idle thread.
  if (TextureCache::getInstance().hasPrefetches() || !uploader->idle()) return;
  stopUploadThread();
  // The last uploads may have finished after the collection above.
  Texture2D::collectUploadsAside();
}

void EglContext::holdUploadsAside() {
  if (uploader) uploader->hold();
}

void EglContext::releaseUploadsAside() {
  if (uploader) uploader->release();
}

bool EglContext::bindHere(std::string* error) {
  // The API choice is per thread; the context may have been made on another one.
  eglBindAPI(EGL_OPENGL_ES_API);
  if (!eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context)) {
    stopUploadThread();  // its context shares this one's, which goes now
    eglDestroyContext(display, context);
    eglTerminate(display);
    // Tells the destructor that no display or context is left to release.
    display = nullptr;
    return setError(error, "cannot make the surfaceless context current");
  }
  // true marks a new context: the generation rises and cached answers about the previous GL are
  // dropped before any object is made.
  GLContextState::contextMadeCurrent(true);
  glGenFramebuffers(1, &fbo);
  glGenRenderbuffers(1, &colorBuffer);
  glGenRenderbuffers(1, &depthBuffer);
  allocateStorage();
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
    return setError(error, "the offscreen framebuffer is incomplete");
  return true;
}

// Needs the context current and the three names generated. It leaves fbo bound, which the
// completeness check in bindHere depends on.
void EglContext::allocateStorage() {
  glBindRenderbuffer(GL_RENDERBUFFER, colorBuffer);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8_OES, width, height);
  glBindRenderbuffer(GL_RENDERBUFFER, depthBuffer);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8_OES, width, height);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colorBuffer);
  // ES 2.0 has no combined depth-stencil attachment point, so the one packed buffer is attached to
  // both.
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depthBuffer);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depthBuffer);
}

// Still joinable means finishStart has not run, so the helper may be writing to this object and
// must be joined before the members go.
EglContext::~EglContext() {
  if (starting.joinable()) {
    // Never waited for: nothing may complete it once it is gone.
    GLContextState::setPendingContext(nullptr);
    starting.join();
  }
  // Its context shares this one's objects: it ends first.
  stopUploadThread();
  if (!display) return;
  // Deleting names needs the context current; if it cannot be, they go with the context below.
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

// false tells GLContextState that this is the same context bound again, so its generation and
// caches stay.
bool EglContext::makeCurrent() {
  if (!eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context)) return false;
  GLContextState::contextMadeCurrent(false);
  return true;
}

// The context must be current. The object names stay the same, but the old picture is lost with
// the old storage.
void EglContext::resize(int w, int h) {
  width = w;
  height = h;
  allocateStorage();
}

std::string EglContext::describe() const {
  // glGetString gives null when no context is current.
  auto text = [](GLenum what) {
    const auto* s = reinterpret_cast<const char*>(glGetString(what));
    return std::string(s ? s : "?");
  };
  return text(GL_VENDOR) + " / " + text(GL_RENDERER) + " / " + text(GL_VERSION);
}

}  // namespace engine
