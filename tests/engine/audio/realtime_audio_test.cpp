// The real-time backend on SDL's disk driver: what it mixes really reaches the device.
#include <gtest/gtest.h>

#include <cstring>
#include "engine/audio/audible_tail.h"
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

// At the process's end SDL's drain (two buffers' time) is waited out only while the device may
// still be playing something to hear. Each case plays on SDL's disk driver, a real one that
// plays in real time into a file, then ends for the exit: a device whose last buffers held
// sound is closed as before, its stream written out; one whose last buffers were silence is
// left open for the exit, as on the dummy driver. No case reports a finish afterwards.
// The end comes when the device has got to the moment a case is about (its sound heard, or
// silence after it), not after a fixed while: on a busy machine SDL's thread may mix nothing for
// a tenth of a second. The long sounds outlast every wait, so a pause that silenced nothing
// cannot pass by the sound ending of itself.
TEST_F(RealtimeAudioTest, AtTheExitOnlyADeviceStillPlayingSoundIsDrained) {
  dir.write("long.wav", constantWav(10.0, 1000));
  dir.write("short.wav", constantWav(0.05, 1000));
  dir.write("faint.wav", constantWav(2.0, 6));
  dir.write("soft.wav", constantWav(10.0, 40));
  using engine::audio_detail::AudibleTail;
  enum class End {
    AWhile,      // a tenth of a second: nothing audible ever reaches this device
    Heard,       // once the sound has reached the device
    SilentAgain  // once the device has mixed silence after the sound (ended, or paused)
  };
  struct Case {
    const char* name;
    const char* driver;
    const char* file;  // nullptr: nothing is played
    float volume;
    bool pause;  // paused once heard
    End end;
    bool drained;
  };
  const Case cases[] = {
      {"a sound playing", "disk", "long.wav", 1.0f, false, End::Heard, true},
      {"a soft sound playing", "disk", "soft.wav", 1.0f, false, End::Heard, true},
      {"a sound that ended a while ago", "disk", "short.wav", 1.0f, false, End::SilentAgain, false},
      {"nothing played", "disk", nullptr, 1.0f, false, End::AWhile, false},
      {"a paused sound", "disk", "long.wav", 1.0f, true, End::SilentAgain, false},
      {"a sound at volume 0", "disk", "long.wav", 0.0f, false, End::AWhile, false},
      {"a sound too faint to hear", "disk", "faint.wav", 1.0f, false, End::AWhile, false},
      {"a sound on the dummy driver", "dummy", "long.wav", 1.0f, false, End::AWhile, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string device = dir.file(std::string(c.name) + ".raw");
    ::setenv("SDL_DISKAUDIOFILE", device.c_str(), 1);
    useDriver(c.driver);
    backend = Backend::Realtime;
    ASSERT_TRUE(AudioEngine::useBackend(std::make_unique<engine::RealtimeAudioBackend>()));
    int finished = 0;
    if (c.file) {
      const int id = AudioEngine::play2d(c.file, false, c.volume);
      ASSERT_NE(id, AudioEngine::INVALID_AUDIO_ID);
      AudioEngine::setFinishCallback(id, [&](int, const std::string&) { ++finished; });
      if (c.pause) {
        ASSERT_TRUE(runUntil([] { return AudibleTail::stillAudible(); }));
        AudioEngine::pauseAll();
      }
    }
    switch (c.end) {
      case End::AWhile:
        runFor(0.1);
        break;
      case End::Heard:
        ASSERT_TRUE(runUntil([] { return AudibleTail::stillAudible(); }));
        break;
      case End::SilentAgain:
        ASSERT_TRUE(
            runUntil([&] { return (c.pause || finished == 1) && !AudibleTail::stillAudible(); }));
        break;
    }
    const int finishedBefore = finished;
    AudioEngine::endForExit();
    EXPECT_FALSE(AudioEngine::hasBackend());
    const bool leftOpen = engine::audio_detail::mixerFormat().frequency != 0;
    EXPECT_EQ(leftOpen, !c.drained);
    if (c.drained) {
      EXPECT_GT(testing_support::readFile(device).size(), 0u);
    }
    runFor(0.1);
    EXPECT_EQ(finished, finishedBefore);
    // Closed here, so that the next case opens a device of its own.
    if (leftOpen) engine::audio_detail::closeMixer();
  }
}

}  // namespace
}  // namespace audio_testing
