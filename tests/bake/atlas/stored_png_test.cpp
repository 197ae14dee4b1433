// The baker's stored PNG: any PNG reader gets the picture back unchanged, and the game's
// copying reader takes it (so the launch's sheets really skip inflating).
#include "tools/bake/atlas/stored_png.h"

#include <gtest/gtest.h>

#include "engine/render/png_stored.h"
#include "tools/bake/image/png_io.h"

namespace {

TEST(StoredPng, ReadsBackUnchangedAndTakesTheCopyingReader) {
  // Rows longer than a stored block (at most 65535 bytes), pixels more than one IDAT chunk.
  bake::Image picture(16384, 24);
  for (size_t i = 0; i < picture.rgba.size(); ++i)
    picture.rgba[i] = static_cast<uint8_t>(i * 13 + i / 7);
  const std::string bytes = bake::encodeStoredPng(picture);
  EXPECT_EQ(bake::decodePng(bytes, "stored"), picture);

  engine::png::Decoded copied;
  ASSERT_TRUE(engine::png::decodeStored(reinterpret_cast<const uint8_t*>(bytes.data()),
                                        bytes.size(), copied, false));
  EXPECT_EQ(copied.pixels, picture.rgba);
}

}  // namespace
