/*
 * Runs audio actions on a live scene and collects their results in two ways: a listener appends
 * each finish event to `finishes` as frames run, and the JSON-lines trace is read back from disk
 * on request. SetUp installs the listener before a test body can start an action, so waiting for
 * finishes does not miss an early one. The `realtime` flag is shared state: it picks virtual or
 * wall-clock time as the limit for waiting and tells TearDown whether to undo the driver variable.
 */
#include "game/audio/sequencer_test.h"

#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>

#include "app/parameters.h"
#include "audio/audio_constructor.h"
#include "audio/wav_out_file.h"
#include "engine/audio/audio_engine.h"
#include "engine/audio/offline_audio_backend.h"
#include "engine/audio/realtime_audio_backend.h"
#include "engine/core/scene.h"
#include "engine/input/event_custom.h"
#include "engine/input/event_dispatcher.h"
#include "engine/io/file_utils.h"
#include "engine/io/settings_store.h"
#include "engine/services/device_language.h"
#include "engine/trace/trace.h"
#include "support/json_lines.h"
#include "support/wav_bytes.h"

extern char** environ;

namespace sequencer_test {

namespace {

constexpr unsigned kToneRate = 22050;

// Real time is only a guard against a hang; the tests wait for events, not for a clock.
constexpr auto kRealtimeDeadline = std::chrono::seconds(20);

bool runLame(const std::string& wavPath, const std::string& mp3Path) {
  std::vector<std::string> args = {"lame", "--quiet", wavPath, mp3Path};
  std::vector<char*> argv;
  // By reference, because argv keeps pointers into these strings; a loop copy would leave them
  // dangling.
  for (std::string& arg : args)
    argv.push_back(arg.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawnp(&pid, "lame", nullptr, nullptr, argv.data(), environ) != 0) return false;
  int status = 0;
  // A child killed by a signal has no exit status, so WIFEXITED is checked before the code is
  // compared with 0.
  return waitpid(pid, &status, 0) >= 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

void SequencerTest::SetUp() {
  GameTest::SetUp();
  // A fatal assertion leaves only the function it is in, so a failed base setup must be caught
  // here before `director` is used.
  if (HasFatalFailure()) return;
  director->getEventDispatcher().addCustomEventListener(
      "AUDIO_FINISH", [this](engine::EventCustom* event) {
        const std::string* comment = event->getString();
        finishes.push_back({comment ? *comment : "(no string payload)", director->getTotalTime(),
                            director->getTotalFrames()});
      });
  scene = runScene();
}

void SequencerTest::TearDown() {
  GameTest::TearDown();
  // The variable belongs to the whole process; left set, it would fail the first assertion of the
  // next test that calls useRealtimeBackend.
  if (realtime) ::unsetenv("SDL_AUDIODRIVER");
}

void SequencerTest::useRealtimeBackend() {
  ASSERT_EQ(::getenv("SDL_AUDIODRIVER"), nullptr) << "the test would override a chosen driver";
  ::setenv("SDL_AUDIODRIVER", "dummy", 1);
  // Set before the backend is tried, so TearDown clears the variable even if the next assertion
  // fails.
  realtime = true;
  ASSERT_TRUE(engine::AudioEngine::useBackend(std::make_unique<engine::RealtimeAudioBackend>()));
}

std::string SequencerTest::writeTone(const std::string& relative, double seconds) {
  const std::string path = asset(relative);
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  const std::vector<short> samples = wav_bytes::sine(440, seconds, kToneRate);
  WavOutFile out(path.c_str(), int(kToneRate), 16, 1);
  out.write(samples.data(), int(samples.size()));
  out.close();
  return path;
}

std::string SequencerTest::writeMp3(const std::string& relative, double seconds) {
  const std::string source = dir.file("tone-for-lame.wav");
  {
    const std::vector<short> samples = wav_bytes::sine(440, seconds, kToneRate);
    WavOutFile out(source.c_str(), int(kToneRate), 16, 1);
    out.write(samples.data(), int(samples.size()));
    out.close();
  }
  const std::string path = asset(relative);
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  // ASSERT needs a void function, so a failed encode is reported with EXPECT and the path is still
  // returned.
  EXPECT_TRUE(runLame(source, path))
      << "lame (from the setup's 'lame' package) could not encode " << relative;
  return path;
}

std::string SequencerTest::asset(const std::string& relative) const {
  return dir.file("assets/" + relative);
}

std::string SequencerTest::writable(const std::string& name) const {
  return engine::FileUtils::getInstance().getWritablePath() + name;
}

void SequencerTest::run(engine::FiniteTimeAction* action) {
  ASSERT_NE(action, nullptr);
  scene->runAction(action);
}

// `count` is a total since SetUp, not since this call: after waiting for 1 finish, the next one is
// awaited with 2. One frame can bring several, so `finishes` may end up longer than `count`, and a
// total already reached returns true without running a frame.
bool SequencerTest::runUntilFinishes(size_t count, double virtualSeconds) {
  const auto deadline = std::chrono::steady_clock::now() + kRealtimeDeadline;
  while (finishes.size() < count) {
    if (!realtime && director->getTotalTime() > virtualSeconds) return false;
    if (realtime && std::chrono::steady_clock::now() > deadline) return false;
    director->mainLoop();
    if (realtime) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

uint64_t SequencerTest::nextFrame() const {
  return director->getTotalFrames();
}

std::vector<nlohmann::json> SequencerTest::records(const std::string& kind) const {
  return testing_support::readTrace(dir.file("trace.jsonl"), kind);
}

std::vector<std::string> SequencerTest::played() const {
  std::vector<std::string> paths;
  // The default of -1 drops a play record without an id along with those whose id is negative.
  for (const nlohmann::json& record : records("audio"))
    if (record.value("op", "") == "play" && record.value("id", -1) >= 0)
      paths.push_back(record.value("path", ""));
  return paths;
}

std::vector<nlohmann::json> SequencerTest::audio(const std::string& op,
                                                 const std::string& path) const {
  std::vector<nlohmann::json> found;
  for (const nlohmann::json& record : records("audio"))
    if (record.value("op", "") == op && record.value("path", "") == path) found.push_back(record);
  return found;
}

void SequencerTest::setSoundOff() {
  engine::SettingsStore::getInstance().setStringForKey("SOUND_ON_OFF", "!");
}

}  // namespace sequencer_test
