/*
 * Turns a figure, a pose and a view into RGBA bytes by marching parallel rays through a Scene's
 * distance field. render() builds one Scene and one Tracer, which its threads share through const
 * methods, and fills an array of centre samples before a second pass samples again the pixels that
 * differ from a neighbour. Samples stay linear and premultiplied until the last loop divides by
 * alpha and encodes them. framing() and restOnTable() build a Scene just to measure the figure's
 * bounds.
 */
#include "tools/bake/clay/render.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <glm/geometric.hpp>
#include <glm/vec4.hpp>
#include <limits>
#include <thread>

#include "tools/bake/clay/lanes.h"
#include "tools/bake/clay/scene.h"
#include "tools/bake/clay/shading.h"

namespace clay {

namespace {

constexpr float kDegrees = 3.14159265f / 180.0f;
constexpr glm::vec3 kShadowColor{0.035f, 0.03f, 0.028f};  // a warm dark grey, linear

// Turns the camera by minus the yaw, which looks the same as turning the figure. At yaw 90, right
// becomes (0, 0, 1), so a front facing +z points to the picture's right edge.
glm::vec3 turned(const glm::vec3& v, float yawDegrees) {
  float a = -yawDegrees * kDegrees;
  float c = std::cos(a), s = std::sin(a);
  return glm::vec3(c * v.x + s * v.z, v.y, -s * v.x + c * v.z);
}

struct Camera {
  glm::vec3 right{1, 0, 0};
  glm::vec3 up{0, 1, 0};
  glm::vec3 forward{0, 0, -1};  // the direction every ray travels
  glm::vec3 centre{0.0f};
  float pixel = 0.01f;  // figure units per pixel
  int width = 1;
  int height = 1;

  explicit Camera(const View& view) : width(view.width), height(view.height) {
    float e = view.elevation * kDegrees;
    right = turned(glm::vec3(1, 0, 0), view.yaw);
    up = turned(glm::vec3(0, std::cos(e), -std::sin(e)), view.yaw);
    forward = turned(glm::vec3(0, -std::sin(e), -std::cos(e)), view.yaw);
    centre = glm::vec3(0, view.centre.y, 0) + right * view.centre.x;
    pixel = view.span / static_cast<float>(std::max(view.height, 1));
  }

  // Ray start for a point of the picture (x right, y down, in pixels), well in front of
  // anything the figure could hold.
  glm::vec3 origin(float x, float y) const {
    float sx = (x - width * 0.5f) * pixel;
    float sy = (height * 0.5f - y) * pixel;
    return centre + right * sx + up * sy - forward * 40.0f;
  }
};

// One ray's result: linear colour after the tone curve, premultiplied by coverage.
struct Sample {
  glm::vec4 color{0.0f};
  int piece = -2;  // -2 nothing, -1 the table's shadow, else the piece hit
};

class Tracer {
 public:
  Tracer(const Scene& scene, const View& view, const RenderOptions& options)
      : scene(scene), camera(view), lights(lightsFor(view.yaw, view.elevation)), options(options) {}

  // Marches one ray: each step is as long as the distance to the nearest surface, so it cannot
  // jump through one. A ray that hits nothing before the table, or runs out of steps, may still
  // pick up the shadow.
  Sample trace(float x, float y) const {
    glm::vec3 o = camera.origin(x, y);
    const glm::vec3& d = camera.forward;
    // Solves o.y + t * d.y = 0. A level or upward ray never meets the table, and the largest float
    // stands for that here and in the tests below.
    float tTable = d.y < -1e-4f ? -o.y / d.y : std::numeric_limits<float>::max();
    thread_local PieceList list;  // reused: a picture asks for millions of these
    float t = 0.0f;
    scene.piecesOnRay(o, d, list, t);
    Sample sample;
    if (!list.empty()) {
      float epsilon = camera.pixel * 0.2f;
      for (int i = 0; i < 200 && t < tTable; ++i) {
        glm::vec3 p = o + d * t;
        float h = scene.distance(p, list);
        if (h < epsilon) return shade(p, list);
        t += h;
        // distance() starts from the largest float, so a list with only carving pieces has no
        // surface to approach.
        if (h > 1e6f) break;
      }
    }
    if (options.shadow && tTable < std::numeric_limits<float>::max()) {
      glm::vec3 p = o + d * tTable;
      float alpha = tableShadow(scene, lights, p);
      if (alpha > 0.002f) {
        // Premultiplied, so that averaging samples weighs each colour by its coverage.
        sample.color = glm::vec4(kShadowColor * alpha, alpha);
        sample.piece = -1;
      }
    }
    return sample;
  }

  // Rays through `count` (1 to 4) points, in fours or one at a time as the options say.
  void traceSome(const float* xs, const float* ys, int count, Sample* out) const {
    if (options.fourRays) return trace4(xs, ys, count, out);
    for (int l = 0; l < count; ++l)
      out[l] = trace(xs[l], ys[l]);
  }

  // trace() for `count` (1 to 4) points at once, marched together: each lane steps as trace()
  // would, looking only at its own ray's pieces, and gives the same bits.
  void trace4(const float* xs, const float* ys, int count, Sample* out) const {
    using namespace lanes;
    // Scratch space kept per thread, because several threads run this method at once. It must be
    // cleared or refilled on each call.
    thread_local PieceList lists[kLanes];
    thread_local PieceList joined;  // every lane's pieces, in figure order
    thread_local std::vector<uint8_t> members, bitsOf;
    const glm::vec3& d = camera.forward;
    const float none = std::numeric_limits<float>::max();
    glm::vec3 o[kLanes];
    float tTable[kLanes], t[kLanes];
    int marching = 0;
    bitsOf.assign(scene.pieces().size(), 0);
    for (int l = 0; l < kLanes; ++l) {
      // Lanes past count repeat point 0, as xs and ys hold nothing there. They never enter
      // `marching`, so they cost no pieces and write no sample.
      o[l] = camera.origin(xs[l < count ? l : 0], ys[l < count ? l : 0]);
      tTable[l] = d.y < -1e-4f ? -o[l].y / d.y : none;
      t[l] = 0.0f;
      lists[l].clear();
      if (l >= count) continue;
      scene.piecesOnRay(o[l], d, lists[l], t[l]);
      // The same test as trace()'s loop condition: a ray that would first meet a piece at or below
      // the table does not march. For an empty list t is the largest float.
      if (lists[l].empty() || !(t[l] < tTable[l])) continue;
      marching |= 1 << l;
      // Bit l of bitsOf[index] says that lane l's ray may touch that piece. With lanes 0 and 2 the
      // value is 5, and distance4() then leaves lanes 1 and 3 unchanged by it.
      for (uint16_t index : lists[l])
        bitsOf[index] |= static_cast<uint8_t>(1 << l);
    }
    Scene::joinLanes(bitsOf, joined, members);
    int hit = 0;
    glm::vec3 at[kLanes];
    V3 origin = lanes::pack(o);
    const float epsilon = camera.pixel * 0.2f;
    for (int i = 0; i < 200 && marching != 0; ++i) {
      F4 tv{t[0], t[1], t[2], t[3]};
      V3 p{origin.x + d.x * tv, origin.y + d.y * tv, origin.z + d.z * tv};
      F4 h = scene.distance4(p, joined, members.data(), marching);
      for (int l = 0; l < kLanes; ++l) {
        if (!(marching & (1 << l))) continue;
        if (h[l] < epsilon) {
          // Kept now because p moves on in the next round for the lanes still marching.
          at[l] = glm::vec3(p.x[l], p.y[l], p.z[l]);
          hit |= 1 << l;
          marching &= ~(1 << l);
          continue;
        }
        t[l] += h[l];
        if (h[l] > 1e6f || !(t[l] < tTable[l])) marching &= ~(1 << l);
      }
    }
    // Shade what the rays found; the four shadow rays to the key light go together.
    ClayLight clay[kLanes];
    float occlusion[kLanes], softness[kLanes], light[kLanes];
    glm::vec3 from[kLanes];
    int shadowed = 0;
    for (int l = 0; l < count; ++l) {
      out[l] = Sample();
      if (hit & (1 << l)) {
        // The lane's own list, not `joined`, so that shading sees the same pieces as trace()
        // would.
        ShadeInput input = shadeInput(at[l], lists[l]);
        out[l].piece = input.surface.piece;
        clay[l] = lightClay(scene, input);
        from[l] = clay[l].shadowFrom;
        softness[l] = kClaySoftness;
        shadowed |= 1 << l;
      } else if (options.shadow && tTable[l] < none) {
        glm::vec3 p = o[l] + d * tTable[l];
        occlusion[l] = tableOcclusion(scene, p);
        from[l] = tableShadowFrom(p);
        softness[l] = kTableSoftness;
        shadowed |= 1 << l;
      }
    }
    if (shadowed == 0) return;
    // Reads `from` and `softness` only where `shadowed` has a bit, so lanes that hit nothing and
    // have no table need no values.
    softShadow4(scene, from, softness, shadowed, lights.key, light);
    for (int l = 0; l < count; ++l) {
      if (!(shadowed & (1 << l))) continue;
      if (hit & (1 << l)) {
        out[l].color = glm::vec4(toneCurve(finishClay(lights, clay[l], light[l])), 1.0f);
        continue;
      }
      float alpha = finishTable(occlusion[l], light[l]);
      if (alpha > 0.002f) {
        out[l].color = glm::vec4(kShadowColor * alpha, alpha);
        out[l].piece = -1;
      }
    }
  }

 private:
  ShadeInput shadeInput(const glm::vec3& p, const PieceList& list) const {
    ShadeInput input;
    input.point = p;
    input.surface = scene.surface(p, list);
    input.pixel = camera.pixel;
    input.fingerprints = options.fingerprints;
    input.table = options.shadow;
    // Keeps a hit apart from the negative codes in Sample::piece, which mean table shadow and
    // nothing.
    input.surface.piece = std::max(input.surface.piece, 0);
    return input;
  }

  Sample shade(const glm::vec3& p, const PieceList& list) const {
    ShadeInput input = shadeInput(p, list);
    Sample sample;
    sample.piece = input.surface.piece;
    sample.color = glm::vec4(toneCurve(shadeClay(scene, lights, input)), 1.0f);
    return sample;
  }

  const Scene& scene;
  Camera camera;
  Lights lights;
  RenderOptions options;
};

// Runs body(row) for every row, spread over threads; rows are independent, so the result does
// not depend on which thread took which row.
template <typename Body>
void forEachRow(int rows, int threads, const Body& body) {
  // Each next++ hands out one row once, so a slow row holds up one thread and not a fixed share of
  // the picture. body must write to its own row only.
  std::atomic<int> next{0};
  auto work = [&]() {
    for (int row = next++; row < rows; row = next++)
      body(row);
  };
  std::vector<std::thread> pool;
  for (int i = 1; i < threads; ++i)
    pool.emplace_back(work);
  // The calling thread works too, which is why the pool holds threads - 1 and a count of 1 starts
  // none.
  work();
  for (std::thread& thread : pool)
    thread.join();
}

// Decides whether two neighbouring pixels lie across an edge. A change of piece counts even when
// the colours match; otherwise a channel must differ by more than 0.06, or alpha by more than
// 0.08.
bool differs(const Sample& a, const Sample& b) {
  if (a.piece != b.piece) return true;
  glm::vec4 delta = glm::abs(a.color - b.color);
  return std::max({delta.r, delta.g, delta.b}) > 0.06f || delta.a > 0.08f;
}

// Rounds to the nearest byte: 0.5 gives 127.5 + 0.5 = 128, and 1 gives 255.5, which the clamp
// brings back to 255.
uint8_t toByte(float v) {
  return static_cast<uint8_t>(std::clamp(v * 255.0f + 0.5f, 0.0f, 255.0f));
}

float toSrgb(float c) {
  c = std::clamp(c, 0.0f, 1.0f);
  return c <= 0.0031308f ? c * 12.92f : 1.055f * std::pow(c, 1.0f / 2.4f) - 0.055f;
}

}  // namespace

Image render(const Figure& figure, const View& view, const Pose& pose,
             const RenderOptions& options) {
  Image image(std::max(view.width, 0), std::max(view.height, 0));
  if (image.width == 0 || image.height == 0) return image;
  Scene scene(figure, pose);
  Tracer tracer(scene, view, options);
  int threads = options.threads > 0
                    ? options.threads
                    : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  int w = image.width, h = image.height;

  // First one ray through each pixel's centre, then many rays where neighbours disagree.
  std::vector<Sample> centres(static_cast<size_t>(w) * h);
  forEachRow(h, threads, [&](int y) {
    for (int x = 0; x < w; x += lanes::kLanes) {
      // The last group of a row may be short: a width of 10 goes as 4, 4 and 2.
      int count = std::min(lanes::kLanes, w - x);
      float xs[lanes::kLanes], ys[lanes::kLanes];
      for (int l = 0; l < count; ++l) {
        xs[l] = (x + l) + 0.5f;
        ys[l] = y + 0.5f;
      }
      tracer.traceSome(xs, ys, count, &centres[static_cast<size_t>(y) * w + x]);
    }
  });

  int n = std::max(options.supersample, 1);
  std::vector<glm::vec4> pixels(centres.size());
  // Reads centres from the rows above and below, which is sound only because the first
  // forEachRow() joins its threads before it returns.
  forEachRow(h, threads, [&](int y) {
    thread_local std::vector<Sample> samples;
    for (int x = 0; x < w; ++x) {
      const Sample& c = centres[static_cast<size_t>(y) * w + x];
      bool edge = false;
      for (int dy = -1; dy <= 1 && !edge; ++dy)
        for (int dx = -1; dx <= 1 && !edge; ++dx) {
          int nx = x + dx, ny = y + dy;
          if (nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
          edge = differs(c, centres[static_cast<size_t>(ny) * w + nx]);
        }
      // A pixel without an edge keeps its centre sample. On an edge the n x n samples replace it,
      // so the centre is not counted twice.
      glm::vec4 sum = c.color;
      if (edge && n > 1) {
        // The n x n samples in fours; they are added up in the same order as they lie.
        samples.resize(static_cast<size_t>(n * n));
        for (int first = 0; first < n * n; first += lanes::kLanes) {
          int count = std::min(lanes::kLanes, n * n - first);
          float xs[lanes::kLanes], ys[lanes::kLanes];
          for (int l = 0; l < count; ++l) {
            int i = (first + l) % n, j = (first + l) / n;
            // Samples sit in the middle of their sub-cells: for n = 4 the offsets are 0.125,
            // 0.375, 0.625 and 0.875.
            xs[l] = x + (i + 0.5f) / n;
            ys[l] = y + (j + 0.5f) / n;
          }
          tracer.traceSome(xs, ys, count, &samples[static_cast<size_t>(first)]);
        }
        sum = glm::vec4(0.0f);
        for (const Sample& sample : samples)
          sum += sample.color;
        sum /= static_cast<float>(n * n);
      }
      pixels[static_cast<size_t>(y) * w + x] = sum;
    }
  });

  for (size_t i = 0; i < pixels.size(); ++i) {
    const glm::vec4& p = pixels[i];
    uint8_t* out = &image.rgba[i * 4];
    if (p.a <= 0.0f) continue;  // transparent pixels stay (0, 0, 0, 0)
    // Dividing by alpha must come before the sRGB curve, which is not linear. A pure shadow pixel
    // gets back kShadowColor whatever its alpha.
    for (int c = 0; c < 3; ++c)
      out[c] = toByte(toSrgb(p[c] / p.a));
    out[3] = toByte(p.a);
  }
  return image;
}

// Fits the rest pose, so a pose that reaches further can leave the picture. With heights 0 to 2,
// reach 0.5, elevation 20 and a square picture, bottom is -0.21 and top 2.05; the 2.26 between
// them, over 0.84 for margins of 0.08, gives a span of about 2.69.
View framing(const Figure& figure, int width, int height, float margin, float yaw,
             float elevation) {
  Scene scene(figure, Pose{});
  glm::vec3 low, high;
  scene.surfaceBounds(low, high);
  // The widest reach from the axis, so every yaw of a turn gets the same framing.
  float reach = 0.0f;
  for (int i = 0; i < 4; ++i) {
    glm::vec2 corner(i & 1 ? high.x : low.x, i & 2 ? high.z : low.z);
    reach = std::max(reach, glm::length(corner));
  }
  float e = elevation * kDegrees;
  float shadowRoom = 0.12f;  // the contact shadow spreads a little round the base
  // A point's height in the picture is y * cos(e) - z * sin(e), with z towards the camera. The
  // near rim therefore sets the bottom and the far rim the top.
  float bottom = std::min(low.y, 0.0f) * std::cos(e) - (reach + shadowRoom) * std::sin(e);
  float top = high.y * std::cos(e) + reach * std::sin(e);
  float across = 2.0f * (reach + shadowRoom);
  float aspect = static_cast<float>(width) / static_cast<float>(std::max(height, 1));
  float span = std::max(top - bottom, across / aspect) / std::max(1.0f - 2.0f * margin, 0.1f);
  View view;
  view.width = width;
  view.height = height;
  view.yaw = yaw;
  view.elevation = elevation;
  view.span = span;
  // View::centre.y is a height on the axis, which the picture shows shortened by cos(e), so that
  // is divided out. The floor of 0.1 keeps the result finite when looking straight down.
  view.centre = glm::vec2(0.0f, (top + bottom) * 0.5f / std::max(std::cos(e), 0.1f));
  return view;
}

Figure restOnTable(const Figure& figure, float press) {
  Scene scene(figure, Pose{});
  glm::vec3 low, high;
  scene.surfaceBounds(low, high);
  Figure out = figure;
  // Puts the lowest point at -press: with low.y = 0.3 and press = 0.01 each piece moves by -0.31.
  // Pivots in a Pose are points in the same space and do not move along.
  for (Piece& piece : out.pieces)
    piece.position.y += -low.y - press;
  return out;
}

}  // namespace clay
