/*
 * Provides scratch space that is reused between calls; growing it discards the contents.
 */
#include "audio/wav_file_base.h"

unsigned char* WavFileBase::getConvBuffer(size_t sizeBytes) {
  if (convBuffSize < sizeBytes) {
    convBuffSize = (sizeBytes + 15) & ~size_t{7};
    convBuff = std::make_unique<unsigned char[]>(convBuffSize);
  }
  return convBuff.get();
}
