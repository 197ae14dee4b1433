/*
 * Loads font files, shapes text and rasterises glyphs on demand. load() answers from the cache or
 * lets open() set up the FreeType face, its size and metrics, and then the HarfBuzz font over it.
 * shape() runs a line through one HarfBuzz buffer reused between calls and gets each glyph from
 * glyphFor(), which renders it into the atlas the first time. The glyph pointers it returns lead
 * into the font's own table, so they are valid only as long as the Font lives.
 */
#include "engine/nodes/font.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb-ft.h>
#include <hb.h>

#include <cmath>
#include <map>
#include <set>
#include <unordered_map>
#include <utility>

#include "engine/core/log.h"
#include "engine/core/ref_ptr.h"
#include "engine/io/file_utils.h"
#include "engine/nodes/text_field_utf8.h"

namespace engine {

namespace {

FT_Library library() {
  // One library for the process; fonts are only touched on the main thread.
  static FT_Library lib = [] {
    FT_Library l = nullptr;
    if (FT_Init_FreeType(&l) != 0) Log::diagnostic("Font", "FreeType could not be initialised");
    return l;
  }();
  return lib;
}

std::map<std::pair<std::string, float>, RefPtr<Font>>& cache() {
  static std::map<std::pair<std::string, float>, RefPtr<Font>> fonts;
  return fonts;
}

// Files that could not be loaded: every label of a damaged menu font asks again, and the
// reason is said once, not once per label.
std::set<std::string>& failedFiles() {
  static std::set<std::string> files;
  return files;
}

float from26Dot6(long v) {
  return static_cast<float>(v) / 64.0f;
}

}  // namespace

// The destructor body runs before the members go, so the HarfBuzz font and the face are released
// while bytes still exists.
struct Font::Faces {
  FT_Face face = nullptr;
  hb_font_t* hbFont = nullptr;
  hb_buffer_t* buffer = nullptr;
  // The face reads from this memory for as long as it lives.
  std::vector<uint8_t> bytes;
  // Keyed by glyph index, not character. An unordered_map keeps its elements in place when it
  // grows, so pointers held in Placed stay valid.
  std::unordered_map<uint32_t, Glyph> glyphs;

  ~Faces() {
    if (buffer) hb_buffer_destroy(buffer);
    if (hbFont) hb_font_destroy(hbFont);
    if (face) FT_Done_Face(face);
  }
};

Font* Font::load(const std::string& file, float size) {
  auto key = std::make_pair(file, size);
  auto& fonts = cache();
  // The pointer is borrowed: a caller must retain the font to keep it beyond purgeCache().
  if (auto it = fonts.find(key); it != fonts.end()) return it->second.get();
  if (failedFiles().count(file)) return nullptr;
  const std::string path = FileUtils::getInstance().fullPathForFilename(file);
  if (path.empty()) {
    Log::diagnosticf("Font", "cannot find the font file \"%s\"", file.c_str());
    failedFiles().insert(file);
    return nullptr;
  }
  auto* font = new Font();
  font->file = file;
  font->size = size;
  if (!font->open(path)) {
    delete font;
    failedFiles().insert(file);
    return nullptr;
  }
  fonts[key] = RefPtr<Font>::adopt(font);  // the cache holds the only reference
  return font;
}

void Font::purgeCache() {
  cache().clear();
  failedFiles().clear();
}

Font::~Font() = default;

bool Font::open(const std::string& path) {
  faces = std::make_unique<Faces>();
  faces->bytes = FileUtils::getInstance().getDataFromFile(path);
  FT_Library lib = library();
  if (!lib || faces->bytes.empty() ||
      FT_New_Memory_Face(lib, faces->bytes.data(), static_cast<FT_Long>(faces->bytes.size()), 0,
                         &faces->face) != 0) {
    Log::diagnosticf("Font", "\"%s\" is not a font FreeType can read", file.c_str());
    return false;
  }
  FT_Face face = faces->face;
  // FreeType takes 26.6 fixed point, 64 units to a pixel, and at 72 dpi a point is a pixel: size
  // 12.5 becomes 800. The metrics read below depend on this call.
  if (FT_Set_Char_Size(face, 0, static_cast<FT_F26Dot6>(std::lround(size * 64)), 72, 72) != 0) {
    Log::diagnosticf("Font", "\"%s\" has no size %g", file.c_str(), size);
    return false;
  }
  ascender = from26Dot6(face->size->metrics.ascender);
  descender = from26Dot6(face->size->metrics.descender);
  lineHeight = from26Dot6(face->size->metrics.height);
  // HarfBuzz reads the face at the size just set and reports positions in 26.6 units.
  faces->hbFont = hb_ft_font_create_referenced(face);
  faces->buffer = hb_buffer_create();
  return true;
}

size_t Font::countMissing(std::string_view utf8) const {
  // With no open face, every character counts as missing.
  if (!faces || !faces->face) return utf8::length(utf8);
  size_t missing = 0;
  for (size_t pos = 0; pos < utf8.size();) {
    const char32_t c = utf8::decode(utf8, pos);
    if (c < 0x20 || c == 0x7f) continue;
    if (FT_Get_Char_Index(faces->face, static_cast<FT_ULong>(c)) == 0) ++missing;
  }
  return missing;
}

std::vector<Font::Placed> Font::shape(std::string_view utf8) {
  std::vector<Placed> out;
  if (!faces || utf8.empty()) return out;
  hb_buffer_t* buffer = faces->buffer;
  // Also clears the direction, script and language guessed for the previous line.
  hb_buffer_reset(buffer);
  hb_buffer_add_utf8(buffer, utf8.data(), static_cast<int>(utf8.size()), 0,
                     static_cast<int>(utf8.size()));
  hb_buffer_guess_segment_properties(buffer);
  hb_shape(faces->hbFont, buffer, nullptr, 0);
  unsigned count = 0;
  const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer, &count);
  const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer, &count);
  out.reserve(count);
  for (unsigned i = 0; i < count; ++i) {
    Placed p;
    // After shaping, codepoint holds a glyph index in the font, no longer a character.
    p.glyph = &glyphFor(infos[i].codepoint);
    p.cluster = infos[i].cluster;
    p.offsetX = from26Dot6(positions[i].x_offset);
    p.offsetY = from26Dot6(positions[i].y_offset);
    p.advance = from26Dot6(positions[i].x_advance);
    out.push_back(p);
  }
  return out;
}

const Font::Glyph& Font::glyphFor(uint32_t index) {
  auto [it, inserted] = faces->glyphs.try_emplace(index);
  Glyph& glyph = it->second;
  // A glyph that failed to render is in the table too, so it is not tried again on each use.
  if (!inserted) return glyph;
  FT_Face face = faces->face;
  if (FT_Load_Glyph(face, index, FT_LOAD_DEFAULT) != 0 ||
      FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) != 0)
    return glyph;  // an empty glyph: it still advances, it just shows nothing
  // The bitmap belongs to the face's one glyph slot and is overwritten by the next load, so its
  // pixels must be copied out here.
  const FT_Bitmap& bitmap = face->glyph->bitmap;
  glyph.width = static_cast<int>(bitmap.width);
  glyph.height = static_cast<int>(bitmap.rows);
  glyph.bearingX = face->glyph->bitmap_left;
  glyph.bearingY = face->glyph->bitmap_top;
  // A space has no bitmap and takes no atlas room; its slot keeps page -1, as does that of a glyph
  // larger than a page.
  if (glyph.width > 0 && glyph.height > 0) {
    glyph.slot = atlas.allocate(glyph.width, glyph.height);
    if (glyph.slot.page >= 0)
      atlas.store(glyph.slot, glyph.width, glyph.height, bitmap.buffer, bitmap.pitch);
  }
  return glyph;
}

}  // namespace engine
