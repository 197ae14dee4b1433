// JPEG decoding through TurboJPEG, to 8-bit RGB. Private to engine/render.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace engine::jpeg {

bool isJpeg(const uint8_t* data, size_t size);
// Reads only the header: the size the image declares. False with the reason in *error.
bool readSize(const uint8_t* data, size_t size, int& width, int& height, std::string* error);
// Rows top first; false with the reason in *error.
bool decode(const uint8_t* data, size_t size, std::vector<uint8_t>& rgb, int& width, int& height,
            std::string* error);

}  // namespace engine::jpeg
