// The offline backend: finishes at exact virtual times, and the rendered mix.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/audio/audio_test_fixture.h"
#include "engine/audio/mixer_device.h"
#include "engine/trace/trace.h"
#include "support/json_lines.h"

using engine::AudioEngine;
using engine::AudioState;

namespace audio_testing {
namespace {

class OfflineAudioTest : public AudioTest {
 protected:
  // Frame number in which a callback ran.
  std::function<void(int, const std::string&)> recordFrame(std::vector<uint64_t>& frames) {
    return
        [this, &frames](int, const std::string&) { frames.push_back(director->getTotalFrames()); };
  }
};

TEST_F(OfflineAudioTest, ChainedFilesFinishInTheFirstFrameAtOrAfterTheirEnd) {
  start(Backend::Offline);
  dir.write("EN/a.wav", constantWav(0.51, 1));
  dir.write("EN/b.wav", constantWav(0.25, 1));
  dir.write("EN/c.wav", constantWav(1.0, 1));
  const std::vector<std::string> files = {"EN/a.wav", "EN/b.wav", "EN/c.wav"};
  std::vector<uint64_t> finishFrames;
  std::vector<double> finishTimes;
  size_t next = 0;
  std::function<void()> playNext = [&] {
    if (next == files.size()) return;
    const int id = AudioEngine::play2d(files[next++]);
    ASSERT_GE(id, 0);
    AudioEngine::setFinishCallback(id, [&](int, const std::string&) {
      finishFrames.push_back(director->getTotalFrames());
      finishTimes.push_back(director->getTotalTime());
      playNext();
    });
  };
  playNext();  // before the first frame: virtual time 0
  frames(30);
  EXPECT_TRUE(finishFrames.empty()) << "0.51 s is not over at 0.5 s";
  frames(120);

  // a: 0 + 0.51 → frame 31 (0.5167 s); b starts there and ends exactly on frame 46
  // (0.7667 s); c ends one second later, on frame 106.
  EXPECT_EQ(finishFrames, (std::vector<uint64_t>{31, 46, 106}));
  ASSERT_EQ(finishTimes.size(), 3u);
  EXPECT_NEAR(finishTimes[1], 46.0 / 60.0, 1e-9);
}

TEST_F(OfflineAudioTest, PauseShiftsTheFinishByThePausedTime) {
  start(Backend::Offline);
  dir.write("half.wav", constantWav(0.5, 1));
  std::vector<uint64_t> finished;
  const int paused = AudioEngine::play2d("half.wav");
  AudioEngine::setFinishCallback(paused, recordFrame(finished));
  frames(10);
  AudioEngine::pauseAll();  // at 10/60 s
  AudioEngine::pauseAll();  // a second pause changes nothing
  // Started while everything is paused: plays at once, 0.5 s from 10/60 s → frame 40.
  const int fresh = AudioEngine::play2d("half.wav");
  AudioEngine::setFinishCallback(fresh, recordFrame(finished));
  frames(30);
  AudioEngine::resumeAll();  // at 40/60 s: half a second paused
  frames(50);

  // The paused sound ends at 0.5 + 0.5 s = frame 60.
  EXPECT_EQ(finished, (std::vector<uint64_t>{40, 60}));
}

TEST_F(OfflineAudioTest, SoundsOfADestroyedDirectorAreDroppedAndTheNextDirectorDrivesAudio) {
  start(Backend::Offline);
  dir.write("a.wav", constantWav(0.1, 1));
  int oldFinished = 0;
  const int old = AudioEngine::play2d("a.wav");
  AudioEngine::setFinishCallback(old, [&](int, const std::string&) { ++oldFinished; });

  engine::Director::destroyInstance();
  director = engine::Director::getInstance();
  director->setFixedStep(true);
  std::vector<uint64_t> finished;
  const int fresh = AudioEngine::play2d("a.wav");
  AudioEngine::setFinishCallback(fresh, recordFrame(finished));
  EXPECT_EQ(AudioEngine::getState(old), AudioState::None);
  frames(20);
  EXPECT_EQ(oldFinished, 0);
  EXPECT_EQ(finished, std::vector<uint64_t>{6});
}

TEST_F(OfflineAudioTest, MixPlacesEachSoundAtItsTimeAndIsSilentElsewhere) {
  const std::string mixPath = dir.file("out/run.wav");
  std::filesystem::create_directories(dir.path() / "out");
  start(Backend::Offline, mixPath);
  dir.write("a.wav", constantWav(0.5, 1000));
  dir.write("b.wav", constantWav(0.25, 2000));
  dir.write("c.wav", constantWav(0.25, 31000));
  dir.write("d.wav", constantWav(0.1, 4000));

  AudioEngine::play2d("a.wav");  // 0 .. 0.5 s
  frames(15);
  const int quiet = AudioEngine::play2d("d.wav");  // 0.25 .. 0.35 s at half volume
  AudioEngine::setVolume(quiet, 0.5f);
  frames(45);
  AudioEngine::play2d("b.wav", true);  // from 1 s until the end, repeated
  AudioEngine::play2d("c.wav");        // 1 .. 1.25 s, on top of b: clipped
  frames(60);
  AudioEngine::end();  // at 2 s

  const Mix mix = readWav(mixPath);
  ASSERT_EQ(mix.rate, 44100);
  ASSERT_EQ(mix.channels, 2);
  ASSERT_EQ(mix.frames(), 88200u);
  EXPECT_EQ(framesEqual(mix, 0, 11025, 1000), "");
  EXPECT_EQ(framesEqual(mix, 11025, 15435, 3000), "");
  EXPECT_EQ(framesEqual(mix, 15435, 22050, 1000), "");
  EXPECT_EQ(framesEqual(mix, 22050, 44100, 0), "") << "nothing played from 0.5 s to 1 s";
  EXPECT_EQ(framesEqual(mix, 44100, 55125, 32767), "");
  EXPECT_EQ(framesEqual(mix, 55125, 88200, 2000), "");

  // Written by rename: no temporary file is left beside it.
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path() / "out"))
    names.push_back(entry.path().filename().string());
  EXPECT_EQ(names, std::vector<std::string>{"run.wav"});
}

TEST_F(OfflineAudioTest, MixContinuesASoundAfterAPauseWhereItStopped) {
  const std::string mixPath = dir.file("run.wav");
  start(Backend::Offline, mixPath);
  dir.write("ramp.wav", rampWav(22050));  // 0.5 s
  AudioEngine::play2d("ramp.wav");
  frames(15);
  AudioEngine::pauseAll();  // 0.25 s: frame 11025 of the ramp
  frames(30);
  AudioEngine::resumeAll();  // 0.75 s
  frames(45);
  ASSERT_TRUE(AudioEngine::writeMix());  // at 1.5 s; the run may go on

  const Mix mix = readWav(mixPath);
  ASSERT_EQ(mix.frames(), 66150u);
  EXPECT_EQ(mix.left(0), 0);
  EXPECT_EQ(mix.left(11024), 11024);
  EXPECT_EQ(framesEqual(mix, 11025, 33075, 0), "");
  EXPECT_EQ(mix.left(33075), 11025);
  EXPECT_EQ(mix.left(44099), 22049);
  EXPECT_EQ(framesEqual(mix, 44100, 66150, 0), "");
}

// The end before the process exits writes the mix as end() does; the decoders' device is left
// for the exit (it only ever decoded, on SDL's dummy driver).
TEST_F(OfflineAudioTest, TheEndForTheExitWritesTheMixAndLeavesTheDecodersDevice) {
  const std::string mixPath = dir.file("run.wav");
  start(Backend::Offline, mixPath);
  dir.write("ramp.wav", rampWav(22050));  // 0.5 s
  AudioEngine::play2d("ramp.wav");
  frames(60);
  AudioEngine::endForExit();
  EXPECT_FALSE(AudioEngine::hasBackend());
  const Mix mix = readWav(mixPath);
  ASSERT_EQ(mix.frames(), 44100u);
  EXPECT_EQ(mix.left(11024), 11024);
  EXPECT_EQ(framesEqual(mix, 22050, 44100, 0), "");
  EXPECT_NE(engine::audio_detail::mixerFormat().frequency, 0);
}

TEST_F(OfflineAudioTest, MixKeepsOldContentOfAFileRewrittenAfterItPlayed) {
  const std::string mixPath = dir.file("run.wav");
  start(Backend::Offline, mixPath);
  dir.write("phrase.wav", constantWav(0.25, 1000));
  AudioEngine::play2d("phrase.wav");  // 0 .. 0.25 s
  frames(30);
  dir.write("phrase.wav", constantWav(0.25, 2000));
  AudioEngine::play2d("phrase.wav");  // 0.5 s: still the cached sound
  frames(30);
  AudioEngine::uncache("phrase.wav");
  AudioEngine::play2d("phrase.wav");  // 1 s: read again
  frames(30);
  AudioEngine::end();

  const Mix mix = readWav(mixPath);
  ASSERT_EQ(mix.frames(), 66150u);
  EXPECT_EQ(framesEqual(mix, 0, 11025, 1000), "");
  EXPECT_EQ(framesEqual(mix, 22050, 33075, 1000), "");
  EXPECT_EQ(framesEqual(mix, 44100, 55125, 2000), "");
  EXPECT_EQ(framesEqual(mix, 55125, 66150, 0), "");
}

// A long run does not hold every sound it played until the end: the mix before the earliest
// sounding voice is summed ahead, and the ended voices it covers are let go. A voice still
// sounding holds that back; the mix comes out the same, mid-run and at the end.
TEST_F(OfflineAudioTest, TheSettledMixIsSummedAheadAndLetsGoOfEndedSounds) {
  const std::string midPath = dir.file("mid.wav");
  const std::string mixPath = dir.file("run.wav");
  start(Backend::Offline, mixPath);
  ASSERT_NE(offline, nullptr);
  dir.write("phrase.wav", constantWav(0.5, 1000));
  dir.write("music.wav", constantWav(0.25, 3000));
  AudioEngine::play2d("phrase.wav");  // 0 .. 0.5 s
  frames(60);
  AudioEngine::uncache("phrase.wav");
  const int music = AudioEngine::play2d("music.wav", true);  // 1 .. 9 s
  frames(60 * 8);
  EXPECT_EQ(offline->getTracksKeptForMix(), 1u) << "the music started at 1 s holds the mix back";
  AudioEngine::stop(music);
  frames(60 * 7);  // 16 s
  EXPECT_EQ(offline->getTracksKeptForMix(), 0u) << "both ended before what was summed";

  AudioEngine::play2d("phrase.wav");  // 16 .. 16.5 s, not summed yet
  frames(60);
  ASSERT_TRUE(AudioEngine::writeMix());  // at 17 s
  std::filesystem::copy_file(mixPath, midPath);
  frames(60);
  AudioEngine::end();  // at 18 s

  struct Expected {
    size_t from, to;
    int16_t value;
  };
  const Expected stretches[] = {{0, 22050, 1000},    {22050, 44100, 0},      {44100, 396900, 3000},
                                {396900, 705600, 0}, {705600, 727650, 1000}, {727650, 749700, 0}};
  const Mix mid = readWav(midPath);
  const Mix whole = readWav(mixPath);
  ASSERT_EQ(mid.frames(), 749700u);
  ASSERT_EQ(whole.frames(), 793800u);
  for (const Expected& e : stretches) {
    EXPECT_EQ(framesEqual(mid, e.from, e.to, e.value), "") << "mid-run, from " << e.from;
    EXPECT_EQ(framesEqual(whole, e.from, e.to, e.value), "") << "at the end, from " << e.from;
  }
  EXPECT_EQ(framesEqual(whole, 749700, 793800, 0), "");
}

TEST_F(OfflineAudioTest, AMixThatCannotBeWrittenLeavesNoFile) {
  const std::string mixPath = dir.file("missing-folder/run.wav");
  start(Backend::Offline, mixPath);
  dir.write("a.wav", constantWav(0.1, 1000));
  AudioEngine::play2d("a.wav");
  frames(10);
  EXPECT_FALSE(AudioEngine::writeMix());
  AudioEngine::end();
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "missing-folder"));
}

TEST_F(OfflineAudioTest, EveryOperationIsTraced) {
  const std::string tracePath = dir.file("trace.jsonl");
  ASSERT_TRUE(engine::Trace::getInstance().open(tracePath));
  start(Backend::Offline);
  dir.write("a.wav", constantWav(0.05, 1));
  const int once = AudioEngine::play2d("a.wav");
  const int loop = AudioEngine::play2d("a.wav", true);
  AudioEngine::play2d("nothing.mp3");
  AudioEngine::pauseAll();
  AudioEngine::resumeAll();
  frames(5);  // `once` finishes
  AudioEngine::stop(loop);
  AudioEngine::uncache("a.wav");
  engine::Trace::getInstance().close();

  const std::vector<nlohmann::json> records = testing_support::readTrace(tracePath, "audio");
  struct Expected {
    const char* op;
    const char* path;
    int id;
    bool loop;
  };
  const std::vector<Expected> expected = {
      {"play", "a.wav", once, false},     {"play", "a.wav", loop, true},
      {"play", "nothing.mp3", -1, false}, {"pauseAll", nullptr, 0, false},
      {"resumeAll", nullptr, 0, false},   {"finish", "a.wav", once, false},
      {"stop", "a.wav", loop, true},      {"uncache", "a.wav", 0, false},
  };
  ASSERT_EQ(records.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(records[i].dump());
    EXPECT_EQ(records[i]["op"], expected[i].op);
    if (!expected[i].path) continue;
    EXPECT_EQ(records[i]["path"], expected[i].path);
    if (std::string(expected[i].op) == "uncache") continue;
    EXPECT_EQ(records[i]["id"], expected[i].id);
    EXPECT_EQ(records[i]["loop"], expected[i].loop);
  }
  EXPECT_EQ(records[5]["frame"], 3) << "0.05 s ends in the frame stamped 3/60 s";
}

}  // namespace
}  // namespace audio_testing
