// The shader programs by key. The built-in keys of GLProgram are made on first request; the
// application adds its own at launch with addGLProgram.
#pragma once

#include <map>
#include <string>

#include "engine/core/ref_ptr.h"
#include "engine/render/gl_program.h"

namespace engine {

class ShaderCache {
 public:
  static ShaderCache& getInstance();

  // Replaces an earlier program of the same key.
  void addGLProgram(GLProgram* program, const std::string& key);
  // Null when the key is neither added nor built in.
  GLProgram* getGLProgram(const std::string& key);
  void removeAll() { programs.clear(); }

 private:
  ShaderCache() = default;
  std::map<std::string, RefPtr<GLProgram>> programs;
};

}  // namespace engine
