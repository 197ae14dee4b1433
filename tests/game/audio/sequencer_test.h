// A fixture for the audio sequencer: a fresh fixed-step director with a running scene, an
// asset folder and a separate writable folder of the test's own, a settings file and a trace
// file in the same temporary directory, the language "EN", and one audio backend (offline
// unless the test starts the real-time one). Every "AUDIO_FINISH" is recorded with its time.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/actions/action.h"
#include "support/game_test.h"

namespace engine {
class Scene;
}

namespace sequencer_test {

struct Finish {
  std::string comment;
  double time = 0;
  uint64_t frame = 0;
};

class SequencerTest : public testing_support::GameTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Switches to the real-time backend on SDL's dummy driver.
  void useRealtimeBackend();

  // A mono 16-bit 22050 Hz tone written by the game's WAV writer, at a path under the assets.
  std::string writeTone(const std::string& relative, double seconds);
  // The same tone encoded as MP3 with lame.
  std::string writeMp3(const std::string& relative, double seconds);
  std::string asset(const std::string& relative) const;
  std::string writable(const std::string& name) const;

  // Runs the action on a node of the running scene; it fires in the next frame.
  void run(engine::FiniteTimeAction* action);
  // Runs frames until `count` "AUDIO_FINISH" events have come, for at most `virtualSeconds`
  // of virtual time (or a generous real-time deadline on the real-time backend).
  bool runUntilFinishes(size_t count, double virtualSeconds = 10);
  // The number of the next frame that mainLoop() will run, as the trace stamps it.
  uint64_t nextFrame() const;

  // The trace's records of one kind, in order.
  std::vector<nlohmann::json> records(const std::string& kind) const;
  // The paths of the sounds that started (play records with a valid id), in order.
  std::vector<std::string> played() const;
  // The audio records with this op and path.
  std::vector<nlohmann::json> audio(const std::string& op, const std::string& path) const;
  void setSoundOff();

  std::vector<Finish> finishes;
  engine::Scene* scene = nullptr;
  bool realtime = false;
};

}  // namespace sequencer_test
