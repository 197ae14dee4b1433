/*
 * Produces and converts the mono 16-bit WAV data that the sound stages pass around. runSox has sox
 * write such a file, readWavSamples loads it into memory, and encodeWav turns samples back into a
 * WAV. runLame joins the reader to the MP3 encoder. Failures in reading or writing files are
 * thrown as BakeError.
 */
#include "tools/bake/sounds/audio_tools.h"

#include <cstdint>
#include <cstring>
#include <fstream>
#include <sstream>

#include "tools/bake/core/atomic_file.h"
#include "tools/bake/core/bake_error.h"
#include "tools/bake/sounds/mp3_encoder.h"

namespace bake {

// The order of the arguments matters to sox: global options, inputs, output options, output file,
// then effects. The output format is fixed to what readWavSamples accepts.
void runSox(BuildContext& context, const std::vector<std::string>& inputs,
            const std::string& output, const std::vector<std::string>& effects) {
  std::vector<std::string> argv = {"sox", "-R", "-D", "-V1"};
  // The null input has no header to give a rate or channel count, so they are stated before the
  // output options.
  bool synthesis = inputs.size() == 1 && inputs[0] == "-n";
  if (synthesis)
    argv.insert(argv.end(), {"-n", "-r", std::to_string(kSampleRate), "-c", "1"});
  else
    argv.insert(argv.end(), inputs.begin(), inputs.end());
  argv.insert(argv.end(),
              {"-r", std::to_string(kSampleRate), "-c", "1", "-b", "16", "-t", "wav", output});
  argv.insert(argv.end(), effects.begin(), effects.end());
  context.run(argv);
}

void runLame(BuildContext&, const std::string& wav, const std::string& mp3) {
  int rate = 0;
  // The rate is taken from the WAV header and not assumed to be kSampleRate.
  std::vector<int16_t> samples = readWavSamples(wav, &rate);
  std::string bytes = encodeMp3(samples, rate);
  // The product's own output (or scratch): the baker syncs and renames it when the build is done.
  std::ofstream out(mp3, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Closed before the test, so that an error while flushing the last bytes is noticed too.
  out.close();
  if (!out) throw BakeError("cannot write " + mp3);
}

std::vector<int16_t> readWavSamples(const std::string& path, int* sampleRate) {
  std::string bytes = readFileBytes(path);
  // memcpy allows a read at any offset. The bytes are taken in host order, so a little-endian
  // machine is assumed, as WAV stores its numbers that way.
  auto u32 = [&](size_t at) {
    uint32_t v;
    std::memcpy(&v, bytes.data() + at, 4);
    return v;
  };
  if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0)
    throw BakeError(path + ": not a WAV file");
  size_t at = 12;
  int bits = 0, channels = 0, rate = 0;
  while (at + 8 <= bytes.size()) {
    std::string tag = bytes.substr(at, 4);
    uint32_t size = u32(at + 4);
    // 24 is the 8-byte chunk header plus the 16 bytes of the basic format. Within those, channels
    // are at 2, the rate at 4 and the bits at 14, hence at + 10, 12 and 22.
    if (tag == "fmt " && at + 24 <= bytes.size()) {
      std::memcpy(&channels, bytes.data() + at + 10, 2);
      channels &= 0xffff;
      std::memcpy(&bits, bytes.data() + at + 22, 2);
      bits &= 0xffff;
      rate = static_cast<int>(u32(at + 12));
    } else if (tag == "data") {
      // The format chunk has to come first: without it bits and channels are still 0 and the file
      // is refused.
      if (bits != 16 || channels != 1) throw BakeError(path + ": not mono 16-bit PCM");
      if (sampleRate) *sampleRate = rate;
      // The declared size is cut to the bytes really present, and an odd last byte is dropped by
      // the division.
      size_t count = std::min<size_t>(size, bytes.size() - at - 8) / 2;
      std::vector<int16_t> samples(count);
      std::memcpy(samples.data(), bytes.data() + at + 8, count * 2);
      return samples;
    }
    at += 8 + size + (size & 1);
  }
  throw BakeError(path + ": WAV without data");
}

std::string encodeWav(const std::vector<int16_t>& samples, int sampleRate) {
  auto put32 = [](std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i)
      out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
  };
  auto put16 = [](std::string& out, uint16_t v) {
    out.push_back(static_cast<char>(v & 0xff));
    out.push_back(static_cast<char>(v >> 8));
  };
  // For 100 samples this is 200; the RIFF size is then 236, since it counts the 36 header bytes
  // after itself, and the whole string is 244 bytes long.
  uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
  std::string out = "RIFF";
  put32(out, dataBytes + 36);
  out += "WAVEfmt ";
  put32(out, 16);
  // Format 1 is PCM; the next 1 is the channel count.
  put16(out, 1);
  put16(out, 1);
  put32(out, static_cast<uint32_t>(sampleRate));
  // Bytes per second, then bytes per sample: 44100 gives 88200 and 2.
  put32(out, static_cast<uint32_t>(sampleRate * 2));
  put16(out, 2);
  put16(out, 16);
  out += "data";
  put32(out, dataBytes);
  out.append(reinterpret_cast<const char*>(samples.data()), dataBytes);
  return out;
}

std::vector<std::string> splitWords(const std::string& text) {
  std::vector<std::string> words;
  std::istringstream in(text);
  std::string word;
  // Runs of white space count as one separator, so no empty words arise and blank text gives an
  // empty list.
  while (in >> word)
    words.push_back(word);
  return words;
}

}  // namespace bake
