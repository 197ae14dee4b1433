#include "engine/host/host.h"

#include <chrono>
#include <ctime>
#include <filesystem>
#include <memory>
#include <optional>
#include <thread>

#include "engine/audio/audio_engine.h"
#include "engine/audio/offline_audio_backend.h"
#include "engine/audio/realtime_audio_backend.h"
#include "engine/core/director.h"
#include "engine/core/log.h"
#include "engine/core/worker_pool.h"
#include "engine/host/desktop_window.h"
#include "engine/host/frame_pacer.h"
#include "engine/host/frame_stats.h"
#include "engine/host/quit_signals.h"
#include "engine/host/script_player.h"
#include "engine/io/file_utils.h"
#include "engine/render/egl_context.h"
#include "engine/render/gl_renderer.h"
#include "engine/render/texture_cache.h"
#include "engine/services/device_language.h"
#include "engine/services/url_opener.h"
#include "engine/trace/trace.h"

namespace engine {

namespace {
double threadCpuMilliseconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) * 1e-6;
}
}  // namespace

namespace {
int usageError(const HostConfig& config, const std::string& reason) {
  Log::diagnostic(config.programName, reason + " (see --help)");
  return 2;
}

// The one place that picks the audio backend: offline on the virtual clock with --fixed-step
// (optionally mixing into --audio-out), the SDL2_mixer device otherwise. A device that will
// not open leaves the game silent rather than stopping it.
void selectAudioBackend(const HostConfig& config, const HostOptions& options) {
  std::unique_ptr<AudioBackend> backend;
  if (options.fixedStep)
    backend = std::make_unique<OfflineAudioBackend>(options.audioOut);
  else
    backend = std::make_unique<RealtimeAudioBackend>();
  if (!AudioEngine::useBackend(std::move(backend)))
    Log::diagnostic(config.programName, "audio device unavailable, running without sound");
}

std::string joinPath(const std::string& dir, const std::string& file) {
  if (dir.empty()) return file;
  return dir.back() == '/' ? dir + file : dir + "/" + file;
}
}  // namespace

int runHost(int argc, char** argv, Application& app, const HostConfig& config) {
  std::vector<std::string> args(argv + 1, argv + argc);
  HostOptions options;
  std::string error;
  if (!parseHostOptions(args, config, options, &error)) return usageError(config, error);
  if (options.help) {
    Log::console(hostUsage(config));
    return 0;
  }
  // Before anything starts SDL: SIGTERM and SIGINT end the run the way a quit does.
  QuitSignals quitSignals;
  std::optional<InputScript> script;
  if (!options.script.empty()) {
    script.emplace();
    if (!script->load(options.script, &error)) return usageError(config, error);
  }

  if (!options.trace.empty() && !Trace::getInstance().open(options.trace)) return 2;
  FileUtils& files = FileUtils::getInstance();
  files.setWritableFolder(config.writableFolder);
  // Absolute, because what the search paths resolve is handed on as a full path.
  if (!options.assets.empty()) {
    std::error_code ignored;
    if (!std::filesystem::is_directory(options.assets, ignored))
      return usageError(config, "--assets " + options.assets + " is not a folder");
    files.addSearchPath(std::filesystem::absolute(options.assets).string(), true);
  }
  if (!config.contentMarkers.empty()) {
    bool found = false;
    std::string names;
    for (const std::string& marker : config.contentMarkers) {
      found = found || files.isFileExist(marker);
      names += (names.empty() ? "" : ", ") + marker;
    }
    if (!found) {
      Log::diagnostic(
          config.programName,
          "no content in " +
              (options.assets.empty() ? std::string("the asset folders") : options.assets) +
              " (none of " + names + ")");
      return 2;
    }
  }
  if (!options.writable.empty()) files.setWritablePath(options.writable);
  if (!options.deviceLang.empty()) DeviceLanguage::setOverride(options.deviceLang);
  if (!options.screenshotDir.empty()) files.createDirectory(options.screenshotDir);

  // ---- the GL context: a window, or EGL without one ----
  std::unique_ptr<DesktopWindow> window;
  std::unique_ptr<EglContext> headless;
  auto renderer = std::make_unique<GLRenderer>();
  if (options.headless) {
    // A thread made while the GL driver loads waits for the whole load (worker_pool.h): the
    // launch's decode threads and the audio device's thread are made before it starts.
    WorkerPool::shared();
    selectAudioBackend(config, options);
    // Made while the launch does its first, GL-free work; the launch's first texture waits.
    headless = EglContext::start(options.width, options.height);
    // The sheets go into the GL once the first picture is done (see the frame loop).
    headless->holdUploadsAside();
    // Nobody sits at a headless run: addresses are recorded, no browser or helper is started.
    UrlOpener::getInstance().setLaunchEnabled(false);
  } else {
    window = DesktopWindow::create(config.title, options.width, options.height,
                                   app.surfaceAttributes(), !options.fixedStep, &error);
    if (!window) {
      Log::diagnostic(config.programName, error);
      return 3;
    }
  }
  renderer->setFramebufferSize(options.width, options.height);
  renderer->setSkipUnchangedFrames(!options.redrawAlways);

  Director* director = Director::getInstance();
  director->setWinSize(Size(static_cast<float>(options.width), static_cast<float>(options.height)));
  director->setFixedStep(options.fixedStep);
  // Headless has no display to ask: a fixed value keeps runs alike on every machine.
  float dpi = options.dpi.value_or(0.0f);
  if (dpi <= 0 && window) dpi = window->getDisplayDpi();
  director->setScreenDpi(dpi > 0 ? dpi : Director::DEFAULT_DPI);
  director->setRenderer(renderer.get());
  // A picture that only an ended scene showed is decoded again if it is ever needed, rather
  // than kept for the rest of the run (sheets stay as long as their frames are cached).
  director->addSceneEndedHook([] { TextureCache::getInstance().removeUnusedTextures(); });
  if (!headless) selectAudioBackend(config, options);

  if (!app.applicationDidFinishLaunching()) {
    Log::diagnostic(config.programName, "the application did not launch");
    AudioEngine::endForExit();
    director->setRenderer(nullptr);
    return 3;
  }
  if (headless) {
    if (!headless->finishStart(&error)) {
      Log::diagnostic(config.programName, "headless GL: " + error);
      AudioEngine::endForExit();
      Director::destroyInstance();
      return 3;
    }
    renderer->setFramebuffer(headless->getFramebuffer());
  }

  std::unique_ptr<ScriptPlayer> player;
  if (script) {
    player = std::make_unique<ScriptPlayer>(std::move(*script));
    if (options.fixedStep)
      player->setRealClock([] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
            .count();
      });
    player->start();
  }
  std::unique_ptr<FrameStats> stats;
  if (!options.frameStats.empty()) stats = std::make_unique<FrameStats>(options.frameStats);
  // Headless, nothing holds the frame loop back but the rasterizer: a run must not queue frames
  // in it (--frame-stats already waits for every frame).
  std::unique_ptr<FramePacer> pacer;
  if (headless && !stats) pacer = std::make_unique<FramePacer>();

  int exitCode = 0;
  bool firstFrameTraced = false;
  double clock = 0;
  unsigned long frame = 0;
  using SteadyClock = std::chrono::steady_clock;
  auto nextFrame = SteadyClock::now();
  while (true) {
    if (const int signal = QuitSignals::received()) {
      Log::diagnostic(config.programName,
                      signal == SIGTERM ? "quitting on SIGTERM" : "quitting on SIGINT");
      exitCode = 128 + signal;
      break;
    }
    if (director->isEnding()) {
      exitCode = director->getExitStatus();
      break;
    }
    if (options.frames && frame >= static_cast<unsigned long>(*options.frames)) break;
    if (options.seconds && clock + 1e-9 >= *options.seconds) break;
    if (window && !window->pollEvents(app)) break;
    if (player) {
      player->step(clock);
      if (player->hasFailed()) {
        Log::diagnostic(config.programName, player->getFailure());
        exitCode = 1;
        break;
      }
      if (player->wantsQuit()) break;
      if (player->isFinished() && options.headless && !options.frames && !options.seconds) break;
    }

    // A window's back buffer holds nothing certain after a swap: a shot of it needs a new frame.
    if (window && player && player->hasShotsWaiting()) renderer->requestRedraw();
    const double cpuStart = threadCpuMilliseconds();
    director->mainLoop();
    const double frameCpuMs = threadCpuMilliseconds() - cpuStart;
    if (pacer) pacer->frameSubmitted();
    if (headless) headless->retireUploadThreadWhenIdle();
    if (stats) {
      // The rasterizer works on after the submission returns; waiting for it here is the
      // frame's GPU time, apart from the main thread's CPU.
      const auto waitStart = SteadyClock::now();
      renderer->finish();
      const double waitMs =
          std::chrono::duration<double, std::milli>(SteadyClock::now() - waitStart).count();
      const double drawCpuMs = renderer->getLastRenderCpuMilliseconds();
      stats->add({frame, frameCpuMs - drawCpuMs, drawCpuMs, waitMs, renderer->getDrawCalls(),
                  renderer->getDrawnVertices(), renderer->didDrawLastFrame()});
    }
    if (player) {
      for (const std::string& shot : player->takeShots()) {
        const std::string path = joinPath(options.screenshotDir, shot);
        if (!renderer->saveScreenshot(path)) {
          Log::diagnostic(config.programName, "cannot write the shot " + path);
          exitCode = 1;
        }
        Trace::getInstance().write("shot", {{"file", path}});
      }
      if (exitCode != 0) break;
    }
    if (!firstFrameTraced && renderer->didDrawLastFrame() && Trace::getInstance().isOpen()) {
      // The wall clock when the first picture is complete, for tools/measure to subtract the
      // moment it started the process from.
      renderer->finish();
      const auto now = std::chrono::system_clock::now().time_since_epoch();
      Trace::getInstance().write(
          "first_frame",
          {{"realtime_ns", std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()}});
      firstFrameTraced = true;
    }
    if (headless && renderer->didDrawLastFrame()) headless->releaseUploadsAside();
    // A frame equal to the last drew nothing: the window keeps showing what it shows.
    if (window && renderer->didDrawLastFrame()) window->swapBuffers();
    ++frame;
    clock += director->isAnimating() ? director->getDeltaTime() : 0.0;
    if (!options.fixedStep) {
      // Real time: frames start at the animation interval; a late frame does not make the next
      // ones rush to catch up.
      nextFrame += std::chrono::duration_cast<SteadyClock::duration>(
          std::chrono::duration<double>(director->getAnimationInterval()));
      const auto now = SteadyClock::now();
      if (nextFrame > now)
        std::this_thread::sleep_until(nextFrame);
      else
        nextFrame = now;
      if (!director->isAnimating()) clock += director->getAnimationInterval();
    }
  }

  if (Trace::getInstance().isOpen()) {
    // The wall clock when the run decided to end, for measuring what the exit costs.
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    Trace::getInstance().write(
        "exit",
        {{"realtime_ns", std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()}});
  }
  if (stats && !stats->write()) exitCode = exitCode ? exitCode : 1;
  player.reset();
  pacer.reset();
  AudioEngine::endForExit();
  Director::destroyInstance();
  Trace::getInstance().close();
  renderer.reset();
  return exitCode;
}

}  // namespace engine
