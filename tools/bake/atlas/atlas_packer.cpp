/*
 * Trims every picture, sorts the trimmed rectangles largest first and tries page sizes from the
 * smallest area up until one holds them all. If none does, a full-size page takes what it can and
 * the rest goes round again. Placement works on rectangles alone; pixels are copied and frames
 * recorded once a page's layout is settled. The trimmed items point at the caller's pictures and
 * the placements at the trimmed items, so both must stay in place until packing ends.
 */
#include "tools/bake/atlas/atlas_packer.h"

#include <algorithm>
#include <set>

#include "tools/bake/atlas/max_rects.h"
#include "tools/bake/core/bake_error.h"

namespace bake {

namespace {

struct Trimmed {
  const NamedImage* source = nullptr;
  int left = 0, top = 0, width = 0, height = 0;
};

Trimmed trim(const NamedImage& picture) {
  const Image& im = picture.image;
  // The limits start inside out, so the first visible pixel sets all four; maxX still at -1
  // afterwards means there was none.
  int minX = im.width, minY = im.height, maxX = -1, maxY = -1;
  for (int y = 0; y < im.height; ++y)
    for (int x = 0; x < im.width; ++x)
      if (im.at(x, y)[3] != 0) {
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
      }
  if (maxX < 0) return {&picture, im.width / 2, im.height / 2, 1, 1};
  // Both limits are inclusive, hence the +1: visible columns 3 to 7 are 5 wide.
  return {&picture, minX, minY, maxX - minX + 1, maxY - minY + 1};
}

struct Placement {
  const Trimmed* item = nullptr;
  PackRect area;  // including padding on every side
  bool rotated = false;
};

// Packs as many of `items` (in order) as fit into a w × h page; returns the placements and
// leaves the rest in `left`.
std::vector<Placement> packPage(const std::vector<const Trimmed*>& items, int w, int h,
                                const AtlasOptions& options, std::vector<const Trimmed*>* left) {
  MaxRects bin(w, h, options.allowRotation);
  std::vector<Placement> placed;
  for (const Trimmed* item : items) {
    Placement p;
    p.item = item;
    // Padding counts on both sides: a 10 x 6 picture with padding 2 asks for 14 x 10.
    int pw = item->width + 2 * options.padding, ph = item->height + 2 * options.padding;
    // With `left` given, a picture that does not fit is set aside and smaller ones may still fill
    // the gaps. Without it the first misfit ends the attempt, and the empty result tells
    // packAtlas, by its size, that this page is too small.
    if (bin.insert(pw, ph, p.area, p.rotated))
      placed.push_back(p);
    else if (left)
      left->push_back(item);
    else
      return {};
  }
  return placed;
}

std::vector<std::pair<int, int>> pageSizes(const AtlasOptions& options) {
  std::vector<std::pair<int, int>> sizes;
  if (options.powerOfTwo) {
    for (int w = 16; w <= options.maxSize; w *= 2)
      for (int h = 16; h <= options.maxSize; h *= 2)
        sizes.push_back({w, h});
  } else {
    for (int w = 16; w <= options.maxSize; w += 16)
      for (int h = 16; h <= options.maxSize; h += 16)
        sizes.push_back({w, h});
    // Steps of 16 can miss the limit: with maxSize 100 they stop at 96, so the full page is added
    // by itself. If the limit is a multiple of 16 the size is merely listed twice.
    sizes.push_back({options.maxSize, options.maxSize});
  }
  std::sort(sizes.begin(), sizes.end(), [](auto a, auto b) {
    long areaA = static_cast<long>(a.first) * a.second,
         areaB = static_cast<long>(b.first) * b.second;
    if (areaA != areaB) return areaA < areaB;
    return a.first > b.first;  // wide pages first: rows of frames pack well
  });
  return sizes;
}

// Copies the trimmed part of a picture into its area, then fills the padding. The picture must be
// complete first, because the padding is read back from the page.
void blit(const Trimmed& item, const PackRect& area, bool rotated, int padding, Image& page) {
  const Image& src = item.source->image;
  int x0 = area.x + padding, y0 = area.y + padding;
  for (int v = 0; v < item.height; ++v)
    for (int u = 0; u < item.width; ++u) {
      const uint8_t* s = src.at(item.left + u, item.top + v);
      // Turned clockwise: the picture's top row becomes the region's right column.
      int tx = rotated ? x0 + item.height - 1 - v : x0 + u;
      // Turned, a 3 x 2 picture fills 2 x 3 pixels: its top left pixel lands at (x0 + 1, y0), its
      // bottom right one at (x0, y0 + 2).
      int ty = rotated ? y0 + u : y0 + v;
      std::copy(s, s + 4, page.at(tx, ty));
    }
  // Extrude the edges into the padding.
  int rw = rotated ? item.height : item.width, rh = rotated ? item.width : item.height;
  for (int y = y0 - padding; y < y0 + rh + padding; ++y)
    for (int x = x0 - padding; x < x0 + rw + padding; ++x) {
      if (x < 0 || y < 0 || x >= page.width || y >= page.height) continue;
      if (x >= x0 && x < x0 + rw && y >= y0 && y < y0 + rh) continue;
      // Clamping finds the nearest picture pixel, so a corner of the padding repeats the picture's
      // corner pixel.
      int sx = std::clamp(x, x0, x0 + rw - 1), sy = std::clamp(y, y0, y0 + rh - 1);
      const uint8_t* s = page.at(sx, sy);
      std::copy(s, s + 4, page.at(x, y));
    }
}

AtlasPage render(const std::vector<Placement>& placed, int w, int h, int padding) {
  AtlasPage page;
  page.texture = Image(w, h);
  for (const Placement& p : placed) {
    const Trimmed& t = *p.item;
    blit(t, p.area, p.rotated, padding, page.texture);
    AtlasFrame f;
    f.name = t.source->name;
    f.x = p.area.x + padding;
    f.y = p.area.y + padding;
    // The size stays unrotated even for a turned frame; only `rotated` says that the area is h
    // wide and w tall.
    f.width = t.width;
    f.height = t.height;
    f.rotated = p.rotated;
    f.sourceWidth = t.source->image.width;
    f.sourceHeight = t.source->image.height;
    // A 10 pixel wide source trimmed to columns 2 to 6 has its centre at 4.5, so the offset is
    // -0.5. The y term is subtracted the other way round because offsets count upwards and rows
    // downwards.
    f.offsetX = (t.left + t.width / 2.0) - f.sourceWidth / 2.0;
    f.offsetY = f.sourceHeight / 2.0 - (t.top + t.height / 2.0);
    page.frames.push_back(f);
  }
  std::sort(page.frames.begin(), page.frames.end(),
            [](const AtlasFrame& a, const AtlasFrame& b) { return a.name < b.name; });
  return page;
}

}  // namespace

std::vector<AtlasPage> packAtlas(const std::vector<NamedImage>& pictures,
                                 const AtlasOptions& options) {
  // Names become keys of the plist's frame dictionary, so they must be unique across all pages.
  std::set<std::string> names;
  std::vector<Trimmed> trimmed;
  for (const NamedImage& picture : pictures) {
    if (!names.insert(picture.name).second)
      throw BakeError("atlas: two pictures named " + picture.name);
    if (picture.image.width <= 0 || picture.image.height <= 0)
      throw BakeError("atlas: " + picture.name + " is empty");
    trimmed.push_back(trim(picture));
    const Trimmed& t = trimmed.back();
    int longest = std::max(t.width, t.height) + 2 * options.padding;
    int shortest = std::min(t.width, t.height) + 2 * options.padding;
    // The page limit is square, so turning cannot rescue a picture that is too long. Passing this
    // test means that a picture fits an empty full-size page, which the loop below relies on to
    // finish.
    bool fits = options.allowRotation ? longest <= options.maxSize && shortest <= options.maxSize
                                      : t.width + 2 * options.padding <= options.maxSize &&
                                            t.height + 2 * options.padding <= options.maxSize;
    if (!fits)
      throw BakeError("atlas: " + picture.name + " (" + std::to_string(t.width) + "x" +
                      std::to_string(t.height) + " after trimming) is larger than a page");
  }
  // Pointers are taken only now that `trimmed` has stopped growing; an earlier push_back could
  // have moved its elements.
  std::vector<const Trimmed*> pending;
  for (const Trimmed& t : trimmed)
    pending.push_back(&t);
  // Longest side first, then area. The unique name settles what is left, so the order does not
  // depend on the order of the input.
  std::sort(pending.begin(), pending.end(), [](const Trimmed* a, const Trimmed* b) {
    int ma = std::max(a->width, a->height), mb = std::max(b->width, b->height);
    if (ma != mb) return ma > mb;
    if (a->width * a->height != b->width * b->height)
      return a->width * a->height > b->width * b->height;
    return a->source->name < b->source->name;
  });

  std::vector<AtlasPage> pages;
  const auto sizes = pageSizes(options);
  while (!pending.empty()) {
    bool done = false;
    for (auto [w, h] : sizes) {
      std::vector<Placement> placed = packPage(pending, w, h, options, nullptr);
      if (placed.size() == pending.size()) {
        pages.push_back(render(placed, w, h, options.padding));
        pending.clear();
        done = true;
        break;
      }
    }
    if (done) break;
    // No size holds everything. At least the first pending picture fits on the empty page, so
    // `pending` shrinks in each round and the loop ends.
    std::vector<const Trimmed*> left;
    std::vector<Placement> placed =
        packPage(pending, options.maxSize, options.maxSize, options, &left);
    pages.push_back(render(placed, options.maxSize, options.maxSize, options.padding));
    pending = std::move(left);
  }
  return pages;
}

}  // namespace bake
