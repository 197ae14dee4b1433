/*
 * Builds PKM and PVR files in memory and wraps bytes in CCZ or unwraps them. The PKM header and
 * the CCZ work come from the engine, whose error texts are rethrown as BakeError; the PVR header
 * is written here field by field, so the order of the calls is the file layout.
 */
#include "tools/bake/image/texture_files.h"

#include <cstdint>
#include <vector>

#include "engine/formats/ccz.h"
#include "engine/formats/etc1.h"

#include "tools/bake/core/bake_error.h"
#include "tools/bake/image/etc1.h"

namespace bake {

namespace {

// Lowest byte first on any machine: 0x03525650 becomes 50 56 52 03.
void putLittle32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i)
    out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}

}  // namespace

std::string encodePkm(const Image& image) {
  // The header stores sizes in 16 bits; empty pictures are refused by encodeEtc1.
  if (image.width > 0xffff || image.height > 0xffff) throw BakeError("PKM: image too large");
  return engine::etc1::pkmHeader(image.width, image.height) + encodeEtc1(image);
}

std::string encodePvr(const Image& image) {
  std::string out;
  putLittle32(out, 0x03525650);
  putLittle32(out, 0);
  out += "rgba";
  // Four raw bytes of value 8, not digits.
  out.append({8, 8, 8, 8});
  putLittle32(out, 0);
  putLittle32(out, 0);
  // Height goes before width in this header.
  putLittle32(out, static_cast<uint32_t>(image.height));
  putLittle32(out, static_cast<uint32_t>(image.width));
  for (int i = 0; i < 4; ++i)
    putLittle32(out, 1);  // depth, surfaces, faces, mipmaps
  putLittle32(out, 0);
  out.append(reinterpret_cast<const char*>(image.rgba.data()), image.rgba.size());
  return out;
}

std::string wrapCcz(const std::string& bytes) {
  std::string out, error;
  if (!engine::ccz::wrap(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), out, &error))
    throw BakeError(error);
  return out;
}

std::string unwrapCcz(const std::string& ccz) {
  std::vector<uint8_t> out;
  std::string error;
  if (!engine::ccz::unwrap(reinterpret_cast<const uint8_t*>(ccz.data()), ccz.size(), out, &error))
    throw BakeError(error);
  return std::string(out.begin(), out.end());
}

}  // namespace bake
