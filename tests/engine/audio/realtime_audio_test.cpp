// The real-time backend on SDL's disk driver: what it mixes really reaches the device.
#include <gtest/gtest.h>

#include <cstring>
#include "engine/audio/audio_test_fixture.h"
#include "engine/audio/mixer_device.h"

#include "support/temp_dir.h"

using engine::AudioEngine;

namespace audio_testing {
namespace {

class RealtimeAudioTest : public AudioTest {
 protected:
  void TearDown() override {
    AudioTest::TearDown();
    ::unsetenv("SDL_DISKAUDIOFILE");
  }
};

// Frames of the raw 16-bit stereo stream whose two samples both equal `value`.
size_t framesHolding(const std::string& raw, int16_t value) {
  size_t count = 0;
  for (size_t at = 0; at + 4 <= raw.size(); at += 4) {
    int16_t left = 0, right = 0;
    std::memcpy(&left, raw.data() + at, 2);
    std::memcpy(&right, raw.data() + at + 2, 2);
    count += left == value && right == value;
  }
  return count;
}

TEST_F(RealtimeAudioTest, PlayedSamplesReachTheDeviceAtTheirVolume) {
  const std::string device = dir.file("device.raw");
  useDriver("disk");
  ::setenv("SDL_DISKAUDIOFILE", device.c_str(), 1);
  backend = Backend::Realtime;
  ASSERT_TRUE(AudioEngine::useBackend(std::make_unique<engine::RealtimeAudioBackend>()));
  dir.write("full.wav", constantWav(0.2, 1000));
  dir.write("half.wav", constantWav(0.2, 3000));

  int finished = 0;
  const int full = AudioEngine::play2d("full.wav");
  AudioEngine::setFinishCallback(full, [&](int, const std::string&) { ++finished; });
  ASSERT_TRUE(runUntil([&] { return finished == 1; }));
  const int half = AudioEngine::play2d("half.wav", false, 0.5f);
  AudioEngine::setFinishCallback(half, [&](int, const std::string&) { ++finished; });
  ASSERT_TRUE(runUntil([&] { return finished == 2; }));
  AudioEngine::end();

  const std::string raw = testing_support::readFile(device);
  // 0.2 s is 8820 frames; SDL_mixer scales by volume/128, so half volume is exactly half.
  EXPECT_EQ(framesHolding(raw, 1000), 8820u);
  EXPECT_EQ(framesHolding(raw, 1500), 8820u);
}

}  // namespace
}  // namespace audio_testing

namespace audio_testing {
namespace {

// At the process's end nothing waits for a silent drain: on SDL's dummy driver the device is
// left open for the exit, with every sound stopped and no finish reported; a real driver (the
// disk one here) is still closed, its stream written out whole.
TEST_F(RealtimeAudioTest, AtTheExitADummyDeviceIsLeftOpenAndAnotherDriverIsClosed) {
  dir.write("long.wav", constantWav(2.0, 1000));
  const std::string device = dir.file("device.raw");
  ::setenv("SDL_DISKAUDIOFILE", device.c_str(), 1);
  struct Case {
    const char* driver;
    bool leftOpen;
  };
  // The closed one first: the one left open stays open for the rest of this process.
  for (const Case& c : {Case{"disk", false}, Case{"dummy", true}}) {
    SCOPED_TRACE(c.driver);
    useDriver(c.driver);
    backend = Backend::Realtime;
    ASSERT_TRUE(AudioEngine::useBackend(std::make_unique<engine::RealtimeAudioBackend>()));
    int finished = 0;
    const int id = AudioEngine::play2d("long.wav");
    ASSERT_NE(id, AudioEngine::INVALID_AUDIO_ID);
    AudioEngine::setFinishCallback(id, [&](int, const std::string&) { ++finished; });
    runFor(0.1);
    AudioEngine::endForExit();
    EXPECT_FALSE(AudioEngine::hasBackend());
    runFor(0.1);
    EXPECT_EQ(finished, 0);
    EXPECT_EQ(engine::audio_detail::mixerFormat().frequency != 0, c.leftOpen);
    if (!c.leftOpen) {
      EXPECT_GT(testing_support::readFile(device).size(), 0u);
    }
  }
}

}  // namespace
}  // namespace audio_testing
