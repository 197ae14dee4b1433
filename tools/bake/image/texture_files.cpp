#include "tools/bake/image/texture_files.h"

#include <zlib.h>

#include <cstdint>

#include "tools/bake/core/bake_error.h"
#include "tools/bake/image/etc1.h"

namespace bake {

namespace {

void putBig16(std::string& out, unsigned v) {
  out.push_back(static_cast<char>((v >> 8) & 0xff));
  out.push_back(static_cast<char>(v & 0xff));
}
void putBig32(std::string& out, uint32_t v) {
  putBig16(out, v >> 16);
  putBig16(out, v & 0xffff);
}
void putLittle32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i)
    out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}
uint32_t big32(const std::string& in, size_t at) {
  uint32_t v = 0;
  for (size_t i = 0; i < 4; ++i)
    v = (v << 8) | static_cast<uint8_t>(in[at + i]);
  return v;
}

}  // namespace

std::string encodePkm(const Image& image) {
  if (image.width > 0xffff || image.height > 0xffff) throw BakeError("PKM: image too large");
  std::string out = "PKM 10";
  putBig16(out, 0);
  putBig16(out, static_cast<unsigned>((image.width + 3) & ~3));
  putBig16(out, static_cast<unsigned>((image.height + 3) & ~3));
  putBig16(out, static_cast<unsigned>(image.width));
  putBig16(out, static_cast<unsigned>(image.height));
  out += encodeEtc1(image);
  return out;
}

std::string encodePvr(const Image& image) {
  std::string out;
  putLittle32(out, 0x03525650);
  putLittle32(out, 0);
  out += "rgba";
  out.append({8, 8, 8, 8});
  putLittle32(out, 0);
  putLittle32(out, 0);
  putLittle32(out, static_cast<uint32_t>(image.height));
  putLittle32(out, static_cast<uint32_t>(image.width));
  for (int i = 0; i < 4; ++i)
    putLittle32(out, 1);  // depth, surfaces, faces, mipmaps
  putLittle32(out, 0);
  out.append(reinterpret_cast<const char*>(image.rgba.data()), image.rgba.size());
  return out;
}

std::string wrapCcz(const std::string& bytes) {
  uLongf size = compressBound(bytes.size());
  std::string stream(size, '\0');
  if (compress2(reinterpret_cast<Bytef*>(stream.data()), &size,
                reinterpret_cast<const Bytef*>(bytes.data()), bytes.size(), 9) != Z_OK)
    throw BakeError("CCZ: zlib compression failed");
  stream.resize(size);
  std::string out = "CCZ!";
  putBig16(out, 0);
  putBig16(out, 2);
  putBig32(out, 0);
  putBig32(out, static_cast<uint32_t>(bytes.size()));
  return out + stream;
}

std::string unwrapCcz(const std::string& ccz) {
  if (ccz.size() < 16 || ccz.compare(0, 4, "CCZ!") != 0) throw BakeError("CCZ: bad header");
  if (ccz[4] != 0 || ccz[5] != 0) throw BakeError("CCZ: not zlib");
  uLongf length = big32(ccz, 12);
  std::string out(length, '\0');
  uLongf produced = length;
  int rc = uncompress(reinterpret_cast<Bytef*>(out.data()), &produced,
                      reinterpret_cast<const Bytef*>(ccz.data() + 16), ccz.size() - 16);
  if (rc != Z_OK || produced != length) throw BakeError("CCZ: broken zlib stream");
  return out;
}

}  // namespace bake
