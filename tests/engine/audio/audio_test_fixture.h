// A fresh fixed-step director, a temporary asset folder on the search path and one audio
// backend per test. Real-time tests run on SDL's dummy driver and wait in real time, with a
// generous deadline only so that a broken build cannot hang.
#pragma once

#include <stdlib.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "engine/audio/audio_engine.h"
#include "engine/audio/audio_fixtures.h"
#include "engine/audio/offline_audio_backend.h"
#include "engine/audio/realtime_audio_backend.h"
#include "engine/io/file_utils.h"
#include "support/engine_test.h"
#include "support/temp_dir.h"

namespace audio_testing {

enum class Backend { Offline, Realtime };

inline std::string backendName(Backend backend) {
  return backend == Backend::Offline ? "Offline" : "Realtime";
}

class AudioTest : public testing_support::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    savedSearchPaths = engine::FileUtils::getInstance().getSearchPaths();
    engine::FileUtils::getInstance().setSearchPaths({dir.path().string()});
  }
  void TearDown() override {
    engine::AudioEngine::end();
    engine::FileUtils::getInstance().setSearchPaths(savedSearchPaths);
    restoreDriver();
    EngineTest::TearDown();
  }

  void start(Backend kind, const std::string& mixPath = "") {
    backend = kind;
    bool started = false;
    if (kind == Backend::Offline) {
      auto made = std::make_unique<engine::OfflineAudioBackend>(mixPath);
      offline = made.get();
      started = engine::AudioEngine::useBackend(std::move(made));
    } else {
      useDriver("dummy");
      started = engine::AudioEngine::useBackend(std::make_unique<engine::RealtimeAudioBackend>());
    }
    ASSERT_TRUE(started);
  }

  // Chooses SDL's audio driver for the real-time backend until the test ends.
  void useDriver(const char* driver) {
    if (!savedDriver) {
      const char* old = ::getenv("SDL_AUDIODRIVER");
      savedDriver = old ? old : "";
    }
    ::setenv("SDL_AUDIODRIVER", driver, 1);
  }
  void restoreDriver() {
    if (!savedDriver) return;
    if (savedDriver->empty())
      ::unsetenv("SDL_AUDIODRIVER");
    else
      ::setenv("SDL_AUDIODRIVER", savedDriver->c_str(), 1);
    savedDriver.reset();
  }

  // Runs frames until `done` holds: up to `virtualSeconds` of frames offline, up to a few
  // seconds of real time on the real-time backend. Returns whether `done` held.
  template <class Predicate>
  bool runUntil(Predicate done, double virtualSeconds = 10.0) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!done()) {
      if (backend == Backend::Offline) {
        if (director->getTotalTime() > virtualSeconds) return false;
      } else if (std::chrono::steady_clock::now() > deadline) {
        return false;
      }
      director->mainLoop();
      if (backend == Backend::Realtime) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
  }
  // Lets `seconds` pass: virtual time offline, real time on the real-time backend.
  void runFor(double seconds) {
    if (backend == Backend::Offline) {
      frames(static_cast<int>(std::ceil(seconds * 60)));
      return;
    }
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    runUntil([&] { return std::chrono::steady_clock::now() >= until; });
  }

  testing_support::TempDir dir;
  Backend backend = Backend::Offline;
  // The offline backend start() handed to the engine (null for the real-time one).
  engine::OfflineAudioBackend* offline = nullptr;

 private:
  std::vector<std::string> savedSearchPaths;
  std::optional<std::string> savedDriver;
};

}  // namespace audio_testing
