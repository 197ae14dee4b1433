// PhotoData: a photo on its way from the camera to the photo card. It owns the encoded bytes
// (whatever the camera gave: JPEG or PNG); whoever receives the "DID_TAKE_PHOTO" event owns
// the record and deletes it once the picture is decoded.
#pragma once

#include <cstdint>

struct PhotoData {
  unsigned char* buffer = nullptr;  // new[]-allocated, freed with the record
  uint32_t length = 0;

  PhotoData() = default;
  // Takes a copy of length bytes (none when length is 0).
  PhotoData(const unsigned char* bytes, uint32_t length);
  ~PhotoData();
  PhotoData(const PhotoData&) = delete;
  PhotoData& operator=(const PhotoData&) = delete;
};
