/*
 * Tracks whether a GL context is current, which generation it is and what it supports, caching the
 * answers until a new context arrives. hasCurrentContext also completes a pending context when its
 * owner's thread asks, so hasExtension and takesCompressedEtc1 can set that off too. Apart from
 * the atomic pending and forced flags, this state has no locking.
 */
#include "engine/render/gl_context_state.h"

#include <GLES2/gl2.h>

#include <atomic>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <thread>

namespace engine {

namespace {
bool current = false;
unsigned contextGeneration = 0;
std::map<std::string, bool> extensionCache;
std::set<std::string> disabledExtensions;
// Set and run on the owner's thread only; other threads just see the flag.
std::function<void()> pendingContext;
std::thread::id pendingOwner;
std::atomic<bool> contextPending{false};
GLUploadThread* uploader = nullptr;
std::atomic<bool> compressedEtc1Forced{false};
// GL_RENDERER of the current context names a software rasterizer; -1 not asked yet.
int softwareRasterizer = -1;
}  // namespace

void GLContextState::contextMadeCurrent(bool isNew) {
  current = true;
  // Code that stored an earlier generation() can tell from the new number that its GL names belong
  // to an older context.
  if (isNew) {
    ++contextGeneration;
    extensionCache.clear();
    softwareRasterizer = -1;
  }
}

void GLContextState::contextReleased() {
  current = false;
}

void GLContextState::setPendingContext(std::function<void()> complete) {
  pendingContext = std::move(complete);
  pendingOwner = std::this_thread::get_id();
  // An empty function clears the flag. The release store comes last, so a thread that sees the
  // flag set also sees pendingOwner.
  contextPending.store(static_cast<bool>(pendingContext), std::memory_order_release);
}

bool GLContextState::hasCurrentContext() {
  if (contextPending.load(std::memory_order_acquire) &&
      std::this_thread::get_id() == pendingOwner) {
    // Taken out first: completing makes the context current, which asks here again.
    std::function<void()> complete = std::move(pendingContext);
    // A moved-from std::function has an unspecified value, so it is emptied explicitly.
    pendingContext = nullptr;
    contextPending.store(false, std::memory_order_release);
    complete();
  }
  // Completing may fail, so the answer is the flag that contextMadeCurrent sets. Threads other
  // than the owner get it as it stands.
  return current;
}

bool GLContextState::isContextPending() {
  return contextPending.load(std::memory_order_acquire);
}

unsigned GLContextState::generation() {
  return contextGeneration;
}

GLUploadThread* GLContextState::uploadThread() {
  return uploader;
}

void GLContextState::setUploadThread(GLUploadThread* thread) {
  uploader = thread;
}

void GLContextState::setExtensionDisabled(const char* extension, bool disabled) {
  if (disabled)
    disabledExtensions.insert(extension);
  else
    disabledExtensions.erase(extension);
}

bool GLContextState::hasExtension(const char* extension) {
  // The context check comes first, as completing a pending context clears the cache. Answers given
  // without a context or for a disabled name are not cached, so enabling it again brings back the
  // GL's own answer.
  if (!hasCurrentContext() || disabledExtensions.count(extension)) return false;
  auto found = extensionCache.find(extension);
  if (found != extensionCache.end()) return found->second;
  const char* all = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
  bool present = false;
  if (all) {
    // Whole words only: one extension's name can be the prefix of another's.
    const size_t length = std::strlen(extension);
    for (const char* p = std::strstr(all, extension); p; p = std::strstr(p + 1, extension)) {
      // Testing p == all first keeps p[-1] from reading before the string.
      const bool startOk = p == all || p[-1] == ' ';
      const bool endOk = p[length] == ' ' || p[length] == '\0';
      if (startOk && endOk) {
        present = true;
        break;
      }
    }
  }
  extensionCache[extension] = present;
  return present;
}

bool GLContextState::isSoftwareRasterizer(const char* renderer) {
  return renderer && (std::strstr(renderer, "llvmpipe") || std::strstr(renderer, "softpipe"));
}

// Asks the GL current on the calling thread and leaves the unlocked caches alone, so it also suits
// a thread with its own context. Names disabled through setExtensionDisabled are not considered
// here.
bool GLContextState::currentGLTakesCompressedEtc1() {
  const char* all = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
  if (!all || !std::strstr(all, "GL_OES_compressed_ETC1_RGB8_texture")) return false;
  return compressedEtc1Forced ||
         !isSoftwareRasterizer(reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
}

bool GLContextState::takesCompressedEtc1() {
  if (!hasExtension("GL_OES_compressed_ETC1_RGB8_texture")) return false;
  if (compressedEtc1Forced) return true;
  // Asked once per context, as contextMadeCurrent resets it to -1. The forced flag is not stored
  // in it, so turning that off brings back the renderer's answer.
  if (softwareRasterizer < 0) {
    softwareRasterizer =
        isSoftwareRasterizer(reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
  }
  return softwareRasterizer == 0;
}

void GLContextState::setCompressedEtc1Forced(bool forced) {
  compressedEtc1Forced = forced;
}

}  // namespace engine
