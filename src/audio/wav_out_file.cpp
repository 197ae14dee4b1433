/*
 * Writes a header with zero lengths, appends sample bytes, and on closing seeks back to fill the
 * lengths in. Both write overloads pass through writeBytes, whose count of written bytes becomes
 * the header's data length. close() and discard() are the two ways to finish; each sets closed
 * first, so whichever comes second, the destructor included, does nothing. For a path the bytes
 * sit in a temporary that close() commits or removes; for a caller's stream temporaryPath stays
 * empty and those steps are skipped.
 */
#include "audio/wav_out_file.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <limits>
#include <stdexcept>
#include <vector>

#include "engine/formats/atomic_file.h"

namespace {

const char* const kWriteError = "Error while writing to a wav file.";

std::string widthError(int bits) {
  return "\nOnly 8/16 bit sample WAV files supported in integer compilation. Can't open WAV file "
         "with " +
         std::to_string(bits) + " bit sample format. ";
}

}  // namespace

void WavOutFile::removeStaleTemporaries(const std::string& targetPath) {
  const std::filesystem::path target(targetPath);
  const std::string prefix = target.filename().string() + ".";
  std::filesystem::path folder = target.parent_path();
  if (folder.empty()) folder = ".";
  std::error_code error;
  // Matches are collected first and removed after the loop, because a directory that changes
  // during iteration may or may not show the change.
  std::vector<std::filesystem::path> stale;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    const std::string name = entry.path().filename().string();
    // mkstemp's six characters, as the constructor asks for.
    if (name.size() == prefix.size() + 6 && name.compare(0, prefix.size(), prefix) == 0 &&
        entry.is_regular_file(error))
      stale.push_back(entry.path());
  }
  for (const auto& path : stale)
    std::filesystem::remove(path, error);
}

WavOutFile::WavOutFile(const char* fileName, int sampleRate, int bits, int channels)
    : targetPath(fileName) {
  const int fd = engine::atomic_file::createTemporary(targetPath, &temporaryPath, nullptr);
  if (fd >= 0) {
    fptr = ::fdopen(fd, "w+");
    // A failed fdopen leaves the descriptor open, and the destructor does not run for a
    // constructor that throws, so both the descriptor and the temporary are released here.
    if (!fptr) {
      ::close(fd);
      ::unlink(temporaryPath.c_str());
    }
  }
  if (!fptr) {
    closed = true;
    throw std::runtime_error("Error : Unable to open file \"" + targetPath + "\" for writing.");
  }
  fillHeader(sampleRate, bits, channels);
  writeHeaderOrFail();
}

WavOutFile::WavOutFile(FILE* file, int sampleRate, int bits, int channels) : fptr(file) {
  if (!fptr) {
    closed = true;
    throw std::runtime_error("Error : Unable to access output file stream.");
  }
  fillHeader(sampleRate, bits, channels);
  writeHeaderOrFail();
}

WavOutFile::~WavOutFile() {
  if (closed) return;
  // An exception must not leave a destructor. An unclosed path writer still commits its file here,
  // so a caller that gives up has to call discard() first.
  try {
    close();
  } catch (const std::exception& error) {
    std::printf("WavOutFile: %s (%s)\n", error.what(),
                targetPath.empty() ? "stream" : targetPath.c_str());
  }
}

void WavOutFile::fillHeader(int sampleRate, int bits, int channels) {
  std::memcpy(header.riff, "RIFF", 4);
  std::memcpy(header.wave, "WAVE", 4);
  std::memcpy(header.fmt, "fmt ", 4);
  std::memcpy(header.data, "data", 4);
  header.formatLength = 16;
  header.format.formatTag = 1;
  header.format.channels = uint16_t(channels);
  header.format.sampleRate = uint32_t(sampleRate);
  // Stereo 16-bit at 22050 Hz gives 16 * 2 / 8 = 4 bytes per frame and 88200 bytes per second.
  header.format.blockAlign = uint16_t(bits * channels / 8);
  header.format.byteRate = uint32_t(sampleRate) * header.format.blockAlign;
  header.format.bitsPerSample = uint16_t(bits);
}

void WavOutFile::writeHeaderOrFail() {
  if (std::fwrite(&header, sizeof header, 1, fptr) == 1) return;
  // Called only from the constructors, where no destructor will run after the throw, so the stream
  // and the temporary are released now.
  discard();
  throw std::runtime_error(kWriteError);
}

void WavOutFile::writeBytes(const void* bytes, size_t count) {
  // The header's 32-bit lengths must still hold the total, package length included.
  const uint64_t limit = std::numeric_limits<uint32_t>::max() - 36;
  if (closed || uint64_t(bytesWritten) + count > limit) throw std::runtime_error(kWriteError);
  const size_t written = std::fwrite(bytes, 1, count, fptr);
  // Counted before the check, so that a short write is still included. The writer stays open after
  // the throw, and the caller decides how to finish it.
  bytesWritten += uint32_t(written);
  if (written != count) throw std::runtime_error(kWriteError);
}

void WavOutFile::write(const short* buffer, int numElems) {
  const int bits = header.format.bitsPerSample;
  if (bits != 8 && bits != 16) throw std::runtime_error(widthError(bits));
  if (numElems <= 0) return;
  if (bits == 16) {
    writeBytes(buffer, size_t(numElems) * 2);
    return;
  }
  // The 16-bit range maps onto the unsigned 8-bit one: -32768 becomes 0 and 32767 becomes 127 +
  // 128 = 255.
  unsigned char* bytes = getConvBuffer(size_t(numElems));
  // Division truncates toward zero, so -255…255 all land on the middle value 128.
  for (int i = 0; i < numElems; ++i)
    bytes[i] = (unsigned char)(buffer[i] / 256 + 128);
  writeBytes(bytes, size_t(numElems));
}

void WavOutFile::write(const unsigned char* buffer, int numElems) {
  if (header.format.bitsPerSample != 8) {
    throw std::runtime_error(
        "Error: WavOutFile::write(const char*, int) accepts only 8bit samples.");
  }
  if (numElems <= 0) return;
  writeBytes(buffer, size_t(numElems));
}

// The package length leaves out the first 8 bytes of the 44-byte header, the label and the length
// itself: 100 bytes of samples give 136. The stream must be seekable.
bool WavOutFile::finishHeader() {
  header.dataLength = bytesWritten;
  header.packageLength = bytesWritten + 36;
  return std::fseek(fptr, 0, SEEK_SET) == 0 && std::fwrite(&header, sizeof header, 1, fptr) == 1 &&
         std::fseek(fptr, 0, SEEK_END) == 0;
}

void WavOutFile::close() {
  if (closed) return;
  closed = true;
  bool ok = finishHeader();
  // A failed buffered write may only show as the stream's error flag.
  ok = std::fflush(fptr) == 0 && !std::ferror(fptr) && ok;
  // ok stands last here and in the flush above, so that both calls run even after an earlier
  // failure and the stream is closed in every case.
  ok = std::fclose(fptr) == 0 && ok;
  fptr = nullptr;
  if (!temporaryPath.empty()) {
    // The pitched phrase is written anew for every finale: a kill still leaves the old file or
    // the new one, and waiting for the disk would make it slower than the phrase's own work.
    if (ok && engine::atomic_file::commit(temporaryPath, targetPath, nullptr,
                                          engine::atomic_file::Sync::Renamed))
      return;
    // Reached when the writing or the commit failed. In the second case ok is still true, hence
    // the reset below.
    removeTemporary();
    ok = false;
  }
  if (!ok) throw std::runtime_error(kWriteError);
}

// The result of fclose is ignored because the output is being thrown away. On a caller's stream,
// bytes already written stay there.
void WavOutFile::discard() {
  if (closed) return;
  closed = true;
  std::fclose(fptr);
  fptr = nullptr;
  removeTemporary();
}

void WavOutFile::removeTemporary() {
  if (!temporaryPath.empty()) ::unlink(temporaryPath.c_str());
}
