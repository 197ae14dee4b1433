/*
 * Takes one output file through open, the writes, and then commit or abandon. The header goes out
 * first with its final sizes, so nothing is patched later and the frame count must be known at
 * open. The stream pointer and the temporary path carry the state: while the stream is null, write
 * and commit refuse. A failed write abandons the file, so a later commit cannot publish a partial
 * one.
 */
#include "engine/audio/wav_mix_writer.h"

#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <bit>
#include <cstring>
#include <vector>

#include "engine/formats/atomic_file.h"

namespace engine {

namespace {

// Low byte first: 44100 in 4 bytes becomes 44 AC 00 00.
void putLE(std::vector<uint8_t>& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i)
    out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

std::string folderOf(const std::string& path) {
  auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string systemError() {
  return std::strerror(errno);
}

}  // namespace

WavMixWriter::~WavMixWriter() {
  abandon();
}

bool WavMixWriter::open(const std::string& path, int sampleRate, int channels, uint64_t frames,
                        std::string* error) {
  abandon();
  const uint64_t dataBytes = frames * static_cast<uint64_t>(channels) * 2;
  // RIFF sizes are 32-bit: about 6.7 hours of stereo at 44100 Hz.
  if (dataBytes > 0xFFFFFFFFull - 36) {
    if (error) *error = "the mix is too long for a WAV file";
    return false;
  }
  std::string pattern;
  std::string reason;
  const int fd = atomic_file::createTemporary(path, &pattern, &reason);
  if (fd < 0) {
    if (error) *error = "cannot create a file in " + folderOf(path) + ": " + reason;
    return false;
  }
  file = ::fdopen(fd, "wb");
  if (!file) {
    // Read before close and unlink, which may overwrite errno.
    if (error) *error = systemError();
    ::close(fd);
    ::unlink(pattern.c_str());
    return false;
  }
  // Recorded only now: up to here a failure cleans up by itself, from here on abandon() knows what
  // to delete.
  target = path;
  temporary = pattern;

  std::vector<uint8_t> header;
  header.insert(header.end(), {'R', 'I', 'F', 'F'});
  // Counts what follows this field, 36 more header bytes plus the samples, so one stereo second at
  // 44100 Hz gives 176436.
  putLE(header, static_cast<uint32_t>(36 + dataBytes), 4);
  header.insert(header.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  putLE(header, 16, 4);
  putLE(header, 1, 2);  // PCM
  putLE(header, static_cast<uint32_t>(channels), 2);
  putLE(header, static_cast<uint32_t>(sampleRate), 4);
  putLE(header, static_cast<uint32_t>(sampleRate * channels * 2), 4);
  putLE(header, static_cast<uint32_t>(channels * 2), 2);
  putLE(header, 16, 2);
  header.insert(header.end(), {'d', 'a', 't', 'a'});
  putLE(header, static_cast<uint32_t>(dataBytes), 4);
  if (std::fwrite(header.data(), 1, header.size(), file) != header.size()) {
    if (error) *error = systemError();
    abandon();
    return false;
  }
  return true;
}

bool WavMixWriter::write(const int16_t* samples, size_t count, std::string* error) {
  if (!file) {
    if (error) *error = "the file is not open";
    return false;
  }
  if constexpr (std::endian::native == std::endian::little) {
    // Samples in memory already have the file's byte order.
    if (std::fwrite(samples, sizeof(int16_t), count, file) == count) return true;
  } else {
    std::vector<uint8_t> bytes;
    bytes.reserve(count * 2);
    for (size_t i = 0; i < count; ++i)
      putLE(bytes, static_cast<uint16_t>(samples[i]), 2);
    if (std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size()) return true;
  }
  if (error) *error = systemError();
  abandon();
  return false;
}

bool WavMixWriter::commit(std::string* error) {
  if (!file) {
    if (error) *error = "the file is not open";
    return false;
  }
  const bool flushed = std::fflush(file) == 0;
  const bool closed = std::fclose(file) == 0;
  // fclose ends the stream even when it fails, so the pointer must not be used or closed again.
  file = nullptr;
  if (!flushed || !closed) {
    if (error) *error = systemError();
    ::unlink(temporary.c_str());
    temporary.clear();
    return false;
  }
  const std::string written = temporary;
  // Forgotten before the rename, so a later abandon() does not unlink a path already handed to
  // atomic_file.
  temporary.clear();
  return atomic_file::commit(written, target, error);
}

void WavMixWriter::abandon() {
  if (file) {
    std::fclose(file);
    file = nullptr;
  }
  if (!temporary.empty()) {
    ::unlink(temporary.c_str());
    temporary.clear();
  }
}

}  // namespace engine
