/*
 * Draws a node subtree into an offscreen framebuffer with a colour texture and a 16-bit depth
 * buffer, and reads the result back. Creation builds the GL objects once at a fixed size; each
 * render then goes through the director's GL renderer into that framebuffer. Reading back and
 * saving build on each other, saving being a read followed by a PNG write. All of it needs a
 * current GL context.
 */
#include "engine/render/render_texture.h"

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include <cstring>

#include "engine/core/director.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/render/gl_context_state.h"
#include "engine/render/gl_renderer.h"

namespace engine {

RenderTexture* RenderTexture::create(int width, int height) {
  auto* target = new RenderTexture();
  return autoreleaseIf(target, target->init(width, height));
}

bool RenderTexture::init(int w, int h) {
  if (w <= 0 || h <= 0 || w > 8192 || h > 8192) {
    Log::diagnosticf("render texture", "bad size %dx%d", w, h);
    return false;
  }
  if (!GLContextState::hasCurrentContext()) {
    Log::diagnostic("render texture", "no GL context");
    return false;
  }
  width = w;
  height = h;
  GLuint name = 0;
  glGenTextures(1, &name);
  glBindTexture(GL_TEXTURE_2D, name);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  // Core OpenGL ES 2 samples textures whose sides are not powers of two only with edge clamping,
  // and a target may have any size.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  // The 1 x 1 texture is just a shell to take over the GL name made above, together with its real
  // size.
  texture = Texture2D::create(1, 1);
  texture->adoptGLName(name, w, h, true);

  glGenRenderbuffers(1, &depthBuffer);
  glBindRenderbuffer(GL_RENDERBUFFER, depthBuffer);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT16, w, h);
  glGenFramebuffers(1, &fbo);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, name, 0);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depthBuffer);
  // Read while the new framebuffer is still bound, since the next bind changes what the check
  // would look at. The renderer's own framebuffer is put back before the result is judged, so a
  // failure leaves it bound too.
  const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
  auto* renderer = dynamic_cast<GLRenderer*>(&Director::getInstance()->getRenderer());
  glBindFramebuffer(GL_FRAMEBUFFER, renderer ? renderer->getFramebuffer() : 0);
  if (status != GL_FRAMEBUFFER_COMPLETE) {
    Log::diagnosticf("render texture", "framebuffer incomplete (0x%x)", status);
    return false;
  }
  return true;
}

// Also cleans up after a failed init, where either name may still be 0. Without a context no GL
// call is made. The colour texture is left to the texture object that adopted its name.
RenderTexture::~RenderTexture() {
  if (GLContextState::hasCurrentContext()) {
    if (fbo) glDeleteFramebuffers(1, &fbo);
    if (depthBuffer) glDeleteRenderbuffers(1, &depthBuffer);
  }
}

void RenderTexture::render(Node* node, const Color4F& clearColor) {
  auto* renderer = dynamic_cast<GLRenderer*>(&Director::getInstance()->getRenderer());
  if (!node || !renderer) {
    Log::diagnosticf("render texture", "%s", node ? "the director has no GL renderer" : "no node");
    return;
  }
  renderer->renderNode(*node, fbo, width, height, clearColor);
  // Drawing went through the framebuffer, behind the texture object's back, so it has to be told.
  if (texture) texture->markContentChanged();
}

Image* RenderTexture::newImage() const {
  if (!GLContextState::hasCurrentContext()) return nullptr;
  GLint previous = 0;
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
  std::vector<uint8_t> flipped(pixels.size());
  const size_t rowBytes = size_t(width) * 4;
  // GL returns the bottom row first while Image keeps the top row first. With height 3, output row
  // 0 comes from row 2, row 1 from row 1 and row 2 from row 0.
  for (int y = 0; y < height; ++y)
    std::memcpy(flipped.data() + size_t(y) * rowBytes,
                pixels.data() + size_t(height - 1 - y) * rowBytes, rowBytes);
  // The image is autoreleased despite the method's name, so a caller that wants to keep it must
  // retain it.
  Image* image = Image::create();
  image->initWithRawData(std::move(flipped), width, height, PixelFormat::RGBA8888, true);
  return image;
}

bool RenderTexture::saveToFile(const std::string& fullPath) const {
  Image* image = newImage();
  if (!image) {
    Log::diagnosticf("render texture", "%s: nothing to read", fullPath.c_str());
    return false;
  }
  // The image is marked premultiplied, so its writer divides the alpha out again for the PNG.
  return image->saveToFile(fullPath, true);
}

}  // namespace engine
