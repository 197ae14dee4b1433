#include "tools/bake/sounds/mp3_encoder.h"

#include <lame/lame.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>

#include "tools/bake/core/bake_error.h"

namespace bake {

namespace {

struct LameDeleter {
  void operator()(lame_global_flags* flags) const { lame_close(flags); }
};

// The lame command feeds the encoder a frame's worth of samples at a time; so does this.
constexpr size_t kChunk = 1152;

}  // namespace

std::string encodeMp3(const std::vector<int16_t>& samples, int sampleRate) {
  std::unique_ptr<lame_global_flags, LameDeleter> lame;
  {
    // The library fills some tables of its own on first use: set encoders up one at a time.
    static std::mutex setup;
    std::lock_guard<std::mutex> lock(setup);
    lame.reset(lame_init());
    if (!lame) throw BakeError("lame: cannot start an encoder");
    lame_global_flags* g = lame.get();
    lame_set_num_channels(g, 1);
    lame_set_in_samplerate(g, sampleRate);
    lame_set_num_samples(g, static_cast<unsigned long>(samples.size()));
    lame_set_mode(g, MONO);
    lame_set_VBR(g, vbr_off);
    lame_set_brate(g, 128);
    lame_set_quality(g, 2);
    lame_set_findReplayGain(g, 0);
    lame_set_write_id3tag_automatic(g, 0);
    if (lame_init_params(g) < 0) throw BakeError("lame: cannot encode at these settings");
  }
  std::string out;
  // The worst case the library documents for a call: 1.25 samples + 7200 bytes.
  std::vector<unsigned char> buffer(kChunk * 5 / 4 + 7200);
  auto append = [&](int written) {
    if (written < 0) throw BakeError("lame: encoding failed (" + std::to_string(written) + ")");
    out.append(reinterpret_cast<const char*>(buffer.data()), static_cast<size_t>(written));
  };
  for (size_t at = 0; at < samples.size(); at += kChunk) {
    int count = static_cast<int>(std::min(kChunk, samples.size() - at));
    append(lame_encode_buffer(lame.get(), samples.data() + at, samples.data() + at, count,
                              buffer.data(), static_cast<int>(buffer.size())));
  }
  append(lame_encode_flush(lame.get(), buffer.data(), static_cast<int>(buffer.size())));
  // The first frame was written blank; the info frame (length, encoder delay, CRCs) goes there
  // now that the whole stream is known, as the lame command writes it.
  size_t tag = lame_get_lametag_frame(lame.get(), buffer.data(), buffer.size());
  if (tag > buffer.size()) throw BakeError("lame: the info frame does not fit its buffer");
  if (tag > out.size()) throw BakeError("lame: the stream is shorter than its info frame");
  std::memcpy(out.data(), buffer.data(), tag);
  return out;
}

}  // namespace bake
