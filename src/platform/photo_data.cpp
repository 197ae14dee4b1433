/*
 * Copies a photo's bytes into an array freed with the record; zero bytes allocate nothing.
 */
#include "platform/photo_data.h"

#include <cstring>

PhotoData::PhotoData(const unsigned char* bytes, uint32_t count) : length(count) {
  if (count == 0) return;
  buffer = new unsigned char[count];
  std::memcpy(buffer, bytes, count);
}

PhotoData::~PhotoData() {
  delete[] buffer;
}
