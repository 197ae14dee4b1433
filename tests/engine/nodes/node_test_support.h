// Helpers shared by the node tests: the system fonts they lay text out with (skipping with a
// clear message when a font package is missing), and a renderer that records what nodes submit
// so draw submission can be checked without a GPU.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/renderer.h"
#include "engine/render/render_command.h"

namespace testing_support {

// fonts-dejavu-core: Latin and Cyrillic.
inline const std::string kLatinFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
// fonts-noto-cjk: Chinese, Japanese and Korean (Hangul) in one collection.
inline const std::string kCjkFont = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";

#define SKIP_WITHOUT_FONT(path)                                 \
  if (!std::filesystem::exists(path))                           \
  GTEST_SKIP() << "font " << (path)                             \
               << " is missing: install fonts-dejavu-core and " \
                  "fonts-noto-cjk"

class RecordingRenderer : public engine::Renderer {
 public:
  struct Quads {
    engine::QuadCommand command;
    std::vector<engine::V3F_C4B_T2F_Quad> quads;
  };
  struct Mesh {
    engine::MeshCommand command;
    std::vector<float> vertices;
  };
  void addQuads(const engine::QuadCommand& c) override {
    quads.push_back({c, {c.quads, c.quads + c.quadCount}});
  }
  void addMesh(const engine::MeshCommand& c) override {
    meshes.push_back({c, {c.vertices, c.vertices + c.vertexCount * c.strideFloats}});
  }
  size_t quadCount() const {
    size_t n = 0;
    for (const Quads& q : quads)
      n += q.quads.size();
    return n;
  }
  void clear() {
    quads.clear();
    meshes.clear();
  }
  std::vector<Quads> quads;
  std::vector<Mesh> meshes;
};

}  // namespace testing_support
