// What both backends must do alike: the game cannot tell them apart except by time.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "engine/audio/audio_test_fixture.h"

using engine::AudioEngine;
using engine::AudioState;

namespace audio_testing {
namespace {

class AudioBehaviourTest : public AudioTest, public ::testing::WithParamInterface<Backend> {
 protected:
  void SetUp() override {
    AudioTest::SetUp();
    start(GetParam());
  }
};

struct Finished {
  int id;
  std::string path;
  std::thread::id thread;
};

// A narration queue as the game builds one: each finish callback starts the next file.
struct NarrationQueue {
  std::vector<std::string> files;
  size_t next = 0;
  std::vector<int> started;
  std::vector<Finished> finished;
  bool failed = false;

  void playNext() {
    if (next == files.size()) return;
    const int id = AudioEngine::play2d(files[next++]);
    if (id < 0) {
      failed = true;
      return;
    }
    started.push_back(id);
    AudioEngine::setFinishCallback(id, [this](int finishedId, const std::string& path) {
      finished.push_back({finishedId, path, std::this_thread::get_id()});
      playNext();
    });
  }
  bool done() const { return failed || finished.size() == files.size(); }
};

TEST_P(AudioBehaviourTest, ChainedNarrationFinishesInOrderOnTheMainThread) {
  dir.write("EN/one.wav", constantWav(0.10, 1000));
  dir.write("EN/three.wav", constantWav(0.05, 3000));
  dir.write("EN/two-source.wav", toneWav(0.15));
  std::vector<std::string> files = {"EN/one.wav", "EN/two.mp3", "EN/three.wav"};
  std::string why;
  if (!encodeMp3(dir.file("EN/two-source.wav"), dir.file("EN/two.mp3"), why)) {
    files[1] = "EN/two-source.wav";
    std::printf("MP3 left out of the chain: %s\n", why.c_str());
  }

  NarrationQueue queue;
  queue.files = files;
  queue.playNext();
  ASSERT_TRUE(runUntil([&] { return queue.done(); }));

  ASSERT_FALSE(queue.failed);
  ASSERT_EQ(queue.finished.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(queue.finished[i].id, queue.started[i]);
    EXPECT_EQ(queue.finished[i].path, files[i]);
    EXPECT_EQ(queue.finished[i].thread, std::this_thread::get_id());
    EXPECT_EQ(AudioEngine::getState(queue.started[i]), AudioState::None);
  }
  EXPECT_EQ(AudioEngine::getPlayingCount(), 0u);
}

TEST_P(AudioBehaviourTest, MP3AndWAVDecodeToTheirLength) {
  dir.write("tone.wav", toneWav(0.5));
  std::string why;
  if (!encodeMp3(dir.file("tone.wav"), dir.file("tone.mp3"), why)) GTEST_SKIP() << why;
  EXPECT_NEAR(AudioEngine::getDuration("tone.wav"), 0.5, 1e-4);
  // The encoder adds a few milliseconds of delay and padding at the ends.
  EXPECT_NEAR(AudioEngine::getDuration("tone.mp3"), 0.5, 0.08);
}

struct BadFile {
  const char* name;
  std::string contents;  // "" with `create` false: no file at all
  bool create = true;
};

TEST_P(AudioBehaviourTest, AFileThatCannotBePlayedGivesMinusOneAndNoCallback) {
  std::string truncated = constantWav(0.2, 500).substr(0, 30);
  const std::vector<BadFile> cases = {
      {"missing.mp3", "", false},
      {"empty.wav", ""},
      {"garbage.mp3", std::string(4096, 'x')},
      {"truncated.wav", truncated},
      {"text.wav", "RIFF this is not a sound"},
  };
  std::filesystem::create_directories(dir.path() / "folder.wav");
  int callbacks = 0;
  for (const BadFile& bad : cases) {
    if (bad.create) dir.write(bad.name, bad.contents);
    EXPECT_EQ(AudioEngine::play2d(bad.name), AudioEngine::INVALID_AUDIO_ID) << bad.name;
    EXPECT_FALSE(AudioEngine::preload(bad.name)) << bad.name;
    EXPECT_LT(AudioEngine::getDuration(bad.name), 0) << bad.name;
  }
  EXPECT_EQ(AudioEngine::play2d("folder.wav"), AudioEngine::INVALID_AUDIO_ID);
  AudioEngine::setFinishCallback(AudioEngine::INVALID_AUDIO_ID,
                                 [&](int, const std::string&) { ++callbacks; });

  // The engine still plays after the failures, and only that sound finishes.
  dir.write("good.wav", constantWav(0.05, 100));
  const int good = AudioEngine::play2d("good.wav");
  ASSERT_GE(good, 0);
  int goodFinished = 0;
  AudioEngine::setFinishCallback(good, [&](int, const std::string&) { ++goodFinished; });
  ASSERT_TRUE(runUntil([&] { return goodFinished == 1; }));
  runFor(0.1);
  EXPECT_EQ(callbacks, 0);
  EXPECT_EQ(goodFinished, 1);
}

TEST_P(AudioBehaviourTest, StoppedAndLoopingSoundsNeverFinish) {
  dir.write("short.wav", constantWav(0.05, 100));
  dir.write("long.wav", constantWav(0.3, 100));
  int callbacks = 0;
  auto count = [&](int, const std::string&) { ++callbacks; };
  const int looping = AudioEngine::play2d("short.wav", true);
  // Looping switched on after the start, as the game does with its music.
  const int loopedLater = AudioEngine::play2d("short.wav");
  AudioEngine::setLoop(loopedLater, true);
  const int stopped = AudioEngine::play2d("long.wav");
  for (int id : {looping, loopedLater, stopped}) {
    ASSERT_GE(id, 0);
    AudioEngine::setFinishCallback(id, count);
  }
  AudioEngine::stop(stopped);
  EXPECT_EQ(AudioEngine::getState(stopped), AudioState::None);

  runFor(0.6);  // many passes of the short file, and past the end of the long one
  EXPECT_EQ(callbacks, 0);
  EXPECT_EQ(AudioEngine::getState(looping), AudioState::Playing);
  EXPECT_EQ(AudioEngine::getState(loopedLater), AudioState::Playing);

  AudioEngine::stopAll();
  runFor(0.1);
  EXPECT_EQ(callbacks, 0);
  EXPECT_EQ(AudioEngine::getPlayingCount(), 0u);
}

TEST_P(AudioBehaviourTest, ReplayingAfterStopFinishesOnlyTheNewSound) {
  dir.write("click.wav", constantWav(0.08, 100));
  std::vector<int> finished;
  auto record = [&](int id, const std::string&) { finished.push_back(id); };
  const int first = AudioEngine::play2d("click.wav");
  AudioEngine::setFinishCallback(first, record);
  AudioEngine::stop(first);
  const int second = AudioEngine::play2d("click.wav");
  AudioEngine::setFinishCallback(second, record);
  ASSERT_NE(first, second);
  ASSERT_TRUE(runUntil([&] { return !finished.empty(); }));
  runFor(0.1);
  EXPECT_EQ(finished, std::vector<int>{second});
}

TEST_P(AudioBehaviourTest, UncacheMakesARewrittenFilePlayItsNewContent) {
  const std::string path = dir.write("voice.wav", constantWav(0.1, 100));
  ASSERT_TRUE(AudioEngine::preload("voice.wav"));
  dir.write("voice.wav", constantWav(0.3, 200));
  // Still the decoded copy: the cache does not look at the disk again by itself.
  EXPECT_NEAR(AudioEngine::getDuration("voice.wav"), 0.1, 1e-4);

  AudioEngine::uncache("voice.wav");
  EXPECT_NEAR(AudioEngine::getDuration("voice.wav"), 0.3, 1e-4);
  EXPECT_NEAR(AudioEngine::getDuration(path), 0.3, 1e-4);

  // Uncaching a file that is playing stops it, without a callback.
  const int playing = AudioEngine::play2d("voice.wav");
  int callbacks = 0;
  AudioEngine::setFinishCallback(playing, [&](int, const std::string&) { ++callbacks; });
  dir.write("voice.wav", constantWav(0.2, 300));
  AudioEngine::uncacheAll();
  EXPECT_EQ(AudioEngine::getState(playing), AudioState::None);
  EXPECT_NEAR(AudioEngine::getDuration("voice.wav"), 0.2, 1e-4);
  runFor(0.4);
  EXPECT_EQ(callbacks, 0);
}

TEST_P(AudioBehaviourTest, UncacheIdleLeavesAFileThatStillPlaysAndForgetsAnIdleOne) {
  dir.write("phrase.wav", constantWav(0.1, 100));
  const int id = AudioEngine::play2d("phrase.wav");
  int callbacks = 0;
  AudioEngine::setFinishCallback(id, [&](int, const std::string&) { ++callbacks; });
  dir.write("phrase.wav", constantWav(0.3, 200));

  // Playing: neither stopped nor forgotten.
  AudioEngine::uncacheIdle("phrase.wav");
  EXPECT_EQ(AudioEngine::getState(id), AudioState::Playing);
  EXPECT_NEAR(AudioEngine::getDuration("phrase.wav"), 0.1, 1e-4);
  ASSERT_TRUE(runUntil([&] { return callbacks == 1; }));

  // Ended: the next play decodes the file again, and plays to its end.
  AudioEngine::uncacheIdle("phrase.wav");
  EXPECT_NEAR(AudioEngine::getDuration("phrase.wav"), 0.3, 1e-4);
  const int again = AudioEngine::play2d("phrase.wav");
  ASSERT_NE(again, AudioEngine::INVALID_AUDIO_ID);
  AudioEngine::setFinishCallback(again, [&](int, const std::string&) { ++callbacks; });
  ASSERT_TRUE(runUntil([&] { return callbacks == 2; }));

  // A file never decoded, or missing, is no error.
  AudioEngine::uncacheIdle("never.wav");
  EXPECT_EQ(AudioEngine::getPlayingCount(), 0u);
}

TEST_P(AudioBehaviourTest, PauseAllHoldsBackFinishesUntilResumeAll) {
  dir.write("phrase.wav", constantWav(0.1, 100));
  const int id = AudioEngine::play2d("phrase.wav");
  int callbacks = 0;
  AudioEngine::setFinishCallback(id, [&](int, const std::string&) { ++callbacks; });
  AudioEngine::pauseAll();
  EXPECT_EQ(AudioEngine::getState(id), AudioState::Paused);
  runFor(0.4);
  EXPECT_EQ(callbacks, 0);

  AudioEngine::resumeAll();
  EXPECT_EQ(AudioEngine::getState(id), AudioState::Playing);
  EXPECT_TRUE(runUntil([&] { return callbacks == 1; }));
}

// The offline backend, with a way for the test to report a finish itself: the moment a real
// device ends a sound cannot be chosen, so the race with a pause is played out here.
class FinishOnCueBackend : public engine::OfflineAudioBackend {
 public:
  FinishOnCueBackend() : OfflineAudioBackend("") {}
  bool start(FinishHandler onFinish, std::string* error) override {
    handler = onFinish;
    return OfflineAudioBackend::start(std::move(onFinish), error);
  }
  void stop(int id) override {
    if (id != ended) OfflineAudioBackend::stop(id);
  }
  // As the device does when a sound ends: the backend forgets it and reports the finish.
  void endNow(int id) {
    OfflineAudioBackend::stop(id);
    ended = id;
    handler(id);
  }

 private:
  FinishHandler handler;
  int ended = AudioEngine::INVALID_AUDIO_ID;
};

TEST_F(AudioTest, AFinishReportedWhilePausedComesInTheFrameAfterTheResume) {
  auto owned = std::make_unique<FinishOnCueBackend>();
  FinishOnCueBackend* backend = owned.get();
  ASSERT_TRUE(AudioEngine::useBackend(std::move(owned)));
  dir.write("phrase.wav", constantWav(0.1, 100));
  const int id = AudioEngine::play2d("phrase.wav");
  ASSERT_GE(id, 0);
  int callbacks = 0;
  AudioEngine::setFinishCallback(id, [&](int, const std::string&) { ++callbacks; });
  AudioEngine::pauseAll();
  backend->endNow(id);  // ended on the device just before the pause; the report comes now
  frames(30);
  EXPECT_EQ(callbacks, 0);
  EXPECT_EQ(AudioEngine::getState(id), AudioState::Paused);

  AudioEngine::resumeAll();
  EXPECT_EQ(AudioEngine::getState(id), AudioState::Playing);
  EXPECT_EQ(callbacks, 0);
  frames(1);
  EXPECT_EQ(callbacks, 1);
  EXPECT_EQ(AudioEngine::getState(id), AudioState::None);
}

INSTANTIATE_TEST_SUITE_P(Backends, AudioBehaviourTest,
                         ::testing::Values(Backend::Offline, Backend::Realtime),
                         [](const auto& info) { return backendName(info.param); });

}  // namespace
}  // namespace audio_testing
