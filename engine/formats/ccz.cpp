/*
 * Wraps bytes as a zlib stream behind a 16-byte header and unwraps them again. Both directions
 * share the header size and the length limit, so a length that wrap accepts is also within what
 * unwrap allows. Nothing is streamed: a call works on a whole buffer and leaves its result in out.
 */
#include "engine/formats/ccz.h"

#include <zlib.h>

#include <cstring>

namespace engine::ccz {

namespace {
constexpr size_t HEADER = 16;
constexpr unsigned VERSION = 2;
// Larger than any texture the GL takes; stops a hostile length from allocating gigabytes.
constexpr uint32_t MAX_LENGTH = 256u << 20;

uint32_t be32(const uint8_t* p) {
  return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}
void putBig16(std::string& out, unsigned v) {
  out.push_back(static_cast<char>((v >> 8) & 0xff));
  out.push_back(static_cast<char>(v & 0xff));
}
// High half first: 300 becomes 00 00 01 2C, which be32 reads back as 300.
void putBig32(std::string& out, uint32_t v) {
  putBig16(out, v >> 16);
  putBig16(out, v & 0xffff);
}
bool fail(std::string* error, const std::string& reason) {
  if (error) *error = reason;
  return false;
}
}  // namespace

bool isCcz(const uint8_t* data, size_t size) {
  return size >= 4 && std::memcmp(data, "CCZ!", 4) == 0;
}

bool unwrap(const uint8_t* data, size_t size, std::vector<uint8_t>& out, std::string* error) {
  if (size < HEADER || !isCcz(data, size)) return fail(error, "not a CCZ file");
  const unsigned type = (unsigned(data[4]) << 8) | data[5];
  if (type != 0)
    return fail(error, "CCZ compression type " + std::to_string(type) + " is not zlib");
  const uint32_t length = be32(data + 12);
  if (length > MAX_LENGTH) return fail(error, "bad CCZ length " + std::to_string(length));
  out.resize(length);
  // Passes the room in out to zlib and comes back as the number of bytes written. A stream that
  // holds more than length fails inside uncompress; one that holds less ends with Z_OK and is
  // caught by the comparison below.
  uLongf produced = length;
  const int rc = uncompress(out.data(), &produced, data + HEADER, size - HEADER);
  if (rc != Z_OK) return fail(error, std::string("CCZ zlib stream: ") + zError(rc));
  if (produced != length) return fail(error, "CCZ holds fewer bytes than its header says");
  return true;
}

bool wrap(const uint8_t* data, size_t size, std::string& out, std::string* error) {
  if (size > MAX_LENGTH) return fail(error, "CCZ: " + std::to_string(size) + " bytes is too long");
  uLongf streamSize = compressBound(size);
  std::string stream(streamSize, '\0');
  if (compress2(reinterpret_cast<Bytef*>(stream.data()), &streamSize, data, size, 9) != Z_OK)
    return fail(error, "CCZ: zlib compression failed");
  // compressBound is a worst case, so the string is cut to what compress2 really wrote.
  stream.resize(streamSize);
  out = "CCZ!";
  putBig16(out, 0);
  putBig16(out, VERSION);
  putBig32(out, 0);
  putBig32(out, static_cast<uint32_t>(size));
  out += stream;
  return true;
}

}  // namespace engine::ccz
