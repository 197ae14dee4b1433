/*
 * Makes sound files for the audio tests and reads recorded ones back for checking. The generators
 * fill interleaved 16-bit samples, the same value in both channels, and wavBytes puts a header
 * before them. The result is a string of bytes that the caller has to write to disk, which
 * encodeMp3 needs because it works on paths. In the other direction readWav turns a file into a
 * Mix, and framesEqual compares a stretch of it with one value.
 */
#include "engine/audio/audio_fixtures.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cmath>
#include <cstring>

#include "support/temp_dir.h"

// POSIX leaves the declaration of this variable to the program. It is handed on so that lame runs
// with the environment of the test.
extern char** environ;

namespace audio_testing {

namespace {

// Appends the low bytes of the value, lowest first, as WAV requires: 300 in 2 bytes becomes 0x2C
// 0x01.
void put(std::string& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i)
    out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

uint32_t get(const std::string& in, size_t at, int bytes) {
  uint32_t value = 0;
  // The step through uint8_t matters where char is signed: a byte of 0x80 or more would otherwise
  // spread ones over the higher bytes.
  for (int i = 0; i < bytes; ++i)
    value |= static_cast<uint32_t>(static_cast<uint8_t>(in[at + i])) << (8 * i);
  return value;
}

}  // namespace

std::string wavBytes(const std::vector<int16_t>& interleaved, int rate, int channels) {
  const uint32_t dataBytes = static_cast<uint32_t>(interleaved.size() * 2);
  std::string out = "RIFF";
  // The RIFF size counts what follows it: 4 bytes of "WAVE", 24 of the format chunk and 8 of the
  // data chunk's header, then the samples.
  put(out, 36 + dataBytes, 4);
  out += "WAVEfmt ";
  put(out, 16, 4);
  put(out, 1, 2);
  put(out, channels, 2);
  put(out, rate, 4);
  put(out, rate * channels * 2, 4);
  put(out, channels * 2, 2);
  put(out, 16, 2);
  out += "data";
  put(out, dataBytes, 4);
  for (int16_t sample : interleaved)
    put(out, static_cast<uint16_t>(sample), 2);
  return out;
}

std::string constantWav(double seconds, int16_t value) {
  // Rounded, because a product that lands just under a whole number would lose a frame if cut off.
  const size_t frames = static_cast<size_t>(std::llround(seconds * RATE));
  return wavBytes(std::vector<int16_t>(frames * 2, value));
}

// Each sample holds its own frame number, so a mix shows which source frame was played. This holds
// up to frame 32767, the largest int16_t.
std::string rampWav(int frames) {
  std::vector<int16_t> samples;
  for (int i = 0; i < frames; ++i) {
    samples.push_back(static_cast<int16_t>(i));
    samples.push_back(static_cast<int16_t>(i));
  }
  return wavBytes(samples);
}

std::string toneWav(double seconds) {
  std::vector<int16_t> samples;
  const int frames = static_cast<int>(seconds * RATE);
  for (int i = 0; i < frames; ++i) {
    const auto value = static_cast<int16_t>(8000 * std::sin(2 * M_PI * 440.0 * i / RATE));
    samples.push_back(value);
    samples.push_back(value);
  }
  return wavBytes(samples);
}

bool encodeMp3(const std::string& wavPath, const std::string& mp3Path, std::string& why) {
  std::vector<std::string> args = {"lame", "--quiet", wavPath, mp3Path};
  // These pointers lead into the strings of args, which must stay unchanged until the spawn. No
  // shell is involved, so spaces in paths need no quoting.
  std::vector<char*> argv;
  for (std::string& arg : args)
    argv.push_back(arg.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawnp(&pid, "lame", nullptr, nullptr, argv.data(), environ) != 0) {
    why = "lame is not installed (it comes with the setup's 'lame' package)";
    return false;
  }
  int status = 0;
  // Waiting also ensures that the MP3 is complete on return. The status may be examined only once
  // waitpid has succeeded, hence the order of the tests.
  if (waitpid(pid, &status, 0) < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    why = "lame failed to encode " + wavPath;
    return false;
  }
  return true;
}

// Walks the chunks up to "data", skipping unknown ones. Anything but 16-bit PCM, or a chunk that
// runs past the end, gives a Mix without samples.
Mix readWav(const std::string& path) {
  const std::string bytes = testing_support::readFile(path);
  Mix mix;
  if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0)
    return mix;
  size_t at = 12;
  int bits = 0;
  while (at + 8 <= bytes.size()) {
    const std::string id = bytes.substr(at, 4);
    const uint32_t size = get(bytes, at + 4, 4);
    const size_t body = at + 8;
    if (body + size > bytes.size()) return {};
    if (id == "fmt ") {
      if (get(bytes, body, 2) != 1) return {};
      mix.channels = static_cast<int>(get(bytes, body + 2, 2));
      mix.rate = static_cast<int>(get(bytes, body + 4, 4));
      bits = static_cast<int>(get(bytes, body + 14, 2));
    } else if (id == "data") {
      // bits is still 0 if no format chunk came first, so such a file is refused here too.
      if (bits != 16) return {};
      mix.samples.resize(size / 2);
      std::memcpy(mix.samples.data(), bytes.data() + body, mix.samples.size() * 2);
      return mix;
    }
    // Chunks are padded to an even length: one of 5 bytes moves on by 8 + 5 + 1.
    at = body + size + (size & 1);
  }
  return {};
}

// Returns "" if every sample of the frames from `from` up to but not including `to` matches,
// otherwise a text naming the first mismatch for the test's output.
std::string framesEqual(const Mix& mix, size_t from, size_t to, int16_t value) {
  if (to > mix.frames()) return "the mix has only " + std::to_string(mix.frames()) + " frames";
  for (size_t frame = from; frame < to; ++frame)
    for (int c = 0; c < mix.channels; ++c)
      if (mix.samples[frame * mix.channels + c] != value)
        return "frame " + std::to_string(frame) + " holds " +
               std::to_string(mix.samples[frame * mix.channels + c]) + ", not " +
               std::to_string(value);
  return "";
}

}  // namespace audio_testing
