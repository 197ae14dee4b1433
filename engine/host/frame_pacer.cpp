/*
 * Keeps the program from running more than a set number of frames ahead of the GPU. frameSubmitted
 * puts a fence behind the frame's GL commands and, once the queue holds more than framesInFlight,
 * waits for the oldest. Where EGL fences are not available, it calls glFinish for each frame
 * instead. It belongs after the frame's drawing, with the GL context current.
 */
#include "engine/host/frame_pacer.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES2/gl2.h>

#include <algorithm>
#include <cstring>

namespace engine {

namespace {
struct FenceCalls {
  PFNEGLCREATESYNCKHRPROC create = nullptr;
  PFNEGLCLIENTWAITSYNCKHRPROC clientWait = nullptr;
  PFNEGLDESTROYSYNCKHRPROC destroy = nullptr;
};

FenceCalls& fenceCalls() {
  static FenceCalls calls;
  return calls;
}

bool hasFences(EGLDisplay display) {
  if (display == EGL_NO_DISPLAY) return false;
  const char* extensions = eglQueryString(display, EGL_EXTENSIONS);
  // Checked before the lookups, because eglGetProcAddress may return a pointer even for a function
  // the display does not support.
  if (!extensions || !std::strstr(extensions, "EGL_KHR_fence_sync")) return false;
  FenceCalls& calls = fenceCalls();
  calls.create = reinterpret_cast<PFNEGLCREATESYNCKHRPROC>(eglGetProcAddress("eglCreateSyncKHR"));
  calls.clientWait =
      reinterpret_cast<PFNEGLCLIENTWAITSYNCKHRPROC>(eglGetProcAddress("eglClientWaitSyncKHR"));
  calls.destroy =
      reinterpret_cast<PFNEGLDESTROYSYNCKHRPROC>(eglGetProcAddress("eglDestroySyncKHR"));
  return calls.create && calls.clientWait && calls.destroy;
}
}  // namespace

FramePacer::FramePacer(int framesInFlight) : FramePacer(framesInFlight, Wait::Fence) {}

FramePacer::FramePacer(int inFlight, Wait requested)
    : framesInFlight(std::max(inFlight, 1)), wait(requested) {
  if (wait == Wait::Fence) {
    // Without a current context on this thread there is no display, so hasFences refuses and the
    // pacer uses glFinish.
    EGLDisplay current = eglGetCurrentDisplay();
    if (hasFences(current))
      display = current;
    else
      wait = Wait::Finish;
  }
}

FramePacer::~FramePacer() {
  for (void* fence : fences)
    fenceCalls().destroy(display, fence);
}

void FramePacer::frameSubmitted() {
  if (wait == Wait::Finish) {
    glFinish();
    return;
  }
  const FenceCalls& calls = fenceCalls();
  // Making the fence flushes what is pending, so it follows the whole frame.
  EGLSyncKHR fence = calls.create(display, EGL_SYNC_FENCE_KHR, nullptr);
  if (fence == EGL_NO_SYNC_KHR) {
    // Nothing to wait for later: this frame waits now, with those before it.
    finishAll();
    return;
  }
  fences.push_back(fence);
  // With framesInFlight at 2, the third call waits for the first frame, so at most two are
  // unfinished on return.
  while (fences.size() > static_cast<size_t>(framesInFlight)) {
    EGLSyncKHR oldest = fences.front();
    fences.pop_front();
    // A wait that fails waits the long way, so the bound holds all the same.
    if (calls.clientWait(display, oldest, 0, EGL_FOREVER_KHR) == EGL_FALSE) glFinish();
    calls.destroy(display, oldest);
  }
}

void FramePacer::finishAll() {
  // Once glFinish returns, the work before each queued fence is done, so the fences can be
  // destroyed without waiting on them.
  glFinish();
  for (void* fence : fences)
    fenceCalls().destroy(display, fence);
  fences.clear();
}

}  // namespace engine
