#include "audio/wav_in_file.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>

namespace {

const char* const kCorrupt = "Input file is corrupt or not a WAV file";

// Bounds the scratch memory however large a (possibly lying) read request is.
constexpr size_t kReadChunkBytes = 4096;

std::string widthError(int bits) {
  return "\nOnly 8/16 bit sample WAV files supported in integer compilation. Can't open WAV file "
         "with " +
         std::to_string(bits) + " bit sample format. ";
}

bool isPrintableLabel(const char* label) {
  for (int i = 0; i < 4; ++i) {
    const unsigned char c = label[i];
    if (c == 0) break;
    if (c < ' ' || c > 'z') return false;
  }
  return true;
}

bool hasLabel(const char* label, const char* expected) {
  return std::memcmp(label, expected, 4) == 0;
}

}  // namespace

WavInFile::WavInFile(const char* fileName) {
  fptr = std::fopen(fileName, "rb");
  if (!fptr) {
    throw std::runtime_error(std::string("Error : Unable to open file \"") + fileName +
                             "\" for reading.");
  }
  init();
}

WavInFile::WavInFile(FILE* file) : fptr(file) {
  if (!fptr) throw std::runtime_error("Error : Unable to access input stream for reading");
  init();
}

WavInFile::~WavInFile() {
  if (fptr) std::fclose(fptr);
}

void WavInFile::init() {
  if (readHeaders()) return;
  std::fclose(fptr);
  fptr = nullptr;
  throw std::runtime_error(kCorrupt);
}

bool WavInFile::readHeaders() {
  header = WavHeader{};
  if (!readBytes(header.riff, 4) || !readBytes(&header.packageLength, 4) ||
      !readBytes(header.wave, 4)) {
    return false;
  }
  if (!hasLabel(header.riff, "RIFF") || !hasLabel(header.wave, "WAVE")) return false;

  bool formatSeen = false;
  for (;;) {
    char label[4];
    if (!readBytes(label, 4) || !isPrintableLabel(label)) return false;
    if (hasLabel(label, "fmt ")) {
      if (!readFormatChunk()) return false;
      formatSeen = true;
    } else if (hasLabel(label, "data")) {
      std::memcpy(header.data, label, 4);
      if (!readBytes(&header.dataLength, 4)) return false;
      break;
    } else {
      uint32_t length = 0;
      if (!readBytes(&length, 4) || !skipBytes(length)) return false;
    }
  }
  position = 0;
  // Nothing downstream can work with no channels, samples of no bits or a rate of 0: such a
  // header is as unusable as a missing one. The block align is never used (frames are
  // channels times bits), so writers that leave it 0 are still read.
  const WavFormat& format = header.format;
  return formatSeen && format.channels > 0 && format.bitsPerSample > 0 && format.sampleRate > 0;
}

bool WavInFile::readFormatChunk() {
  std::memcpy(header.fmt, "fmt ", 4);
  if (!readBytes(&header.formatLength, 4)) return false;
  // A short chunk leaves the later fields 0; a longer one (an extension) is skipped past.
  unsigned char fields[sizeof(WavFormat)] = {};
  const uint32_t used = std::min<uint32_t>(header.formatLength, sizeof fields);
  if (!readBytes(fields, used)) return false;
  std::memcpy(&header.format, fields, sizeof fields);
  return skipBytes(header.formatLength - used);
}

bool WavInFile::readBytes(void* to, size_t count) {
  return std::fread(to, 1, count, fptr) == count;
}

bool WavInFile::skipBytes(uint32_t count) {
  // Read rather than seek: seeking past the end succeeds and would hide a truncated file.
  unsigned char scratch[kReadChunkBytes];
  while (count > 0) {
    const size_t step = std::min<uint32_t>(count, sizeof scratch);
    if (!readBytes(scratch, step)) return false;
    count -= step;
  }
  return true;
}

int WavInFile::read(short* buffer, int maxElems) {
  const int bits = getNumBits();
  if (bits != 8 && bits != 16) throw std::runtime_error(widthError(bits));
  if (maxElems <= 0) return 0;

  const uint64_t requested = uint64_t(maxElems) * (bits / 8);
  // A trailing odd byte is consumed too, so that the end is always reached.
  const size_t wanted = std::min<uint64_t>(requested, remainingBytes());
  if (bits == 16) {
    const size_t got = std::fread(buffer, 1, wanted, fptr);
    position += got;
    return int(got / 2);
  }

  size_t done = 0;
  while (done < wanted) {
    const size_t step = std::min(wanted - done, kReadChunkBytes);
    unsigned char* bytes = getConvBuffer(step);
    const size_t got = std::fread(bytes, 1, step, fptr);
    for (size_t i = 0; i < got; ++i)
      buffer[done + i] = short((int(bytes[i]) - 128) * 256);
    position += got;
    done += got;
    if (got < step) break;
  }
  return int(done);
}

int WavInFile::read(unsigned char* buffer, int maxElems) {
  if (getNumBits() != 8) {
    throw std::runtime_error("Error: WavInFile::read(char*, int) works only with 8bit samples.");
  }
  if (maxElems <= 0) return 0;
  const size_t wanted = std::min<uint64_t>(uint64_t(maxElems), remainingBytes());
  const size_t got = std::fread(buffer, 1, wanted, fptr);
  position += got;
  return int(got);
}

bool WavInFile::eof() const {
  // A stream in error yields nothing more either; treating it as the end keeps loops finite.
  return position == header.dataLength || std::feof(fptr) || std::ferror(fptr);
}
