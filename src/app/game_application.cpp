#include "app/game_application.h"

#include <cstdlib>
#include <ctime>
#include <string>

#include "app/game_options.h"
#include "app/languages.h"
#include "app/lesson_opener.h"
#include "app/parameters.h"
#include "app/screen_metrics.h"
#include "app/texture_loader.h"
#include "audio/audio_constructor.h"
#include "engine/audio/audio_engine.h"
#include "engine/core/director.h"
#include "engine/core/log.h"
#include "engine/io/file_utils.h"
#include "engine/io/settings_store.h"
#include "engine/render/gl_program.h"
#include "engine/render/shader_cache.h"
#include "engine/render/texture_cache.h"
#include "engine/services/analytics.h"
#include "engine/trace/trace.h"
#include "menus/intro.h"
#include "photo/share_scene.h"

namespace {

constexpr const char* kDefaultVertexShader = "Shared/Shaders/Shader_Default.vsh";

struct ProgramFiles {
  const char* fragmentShader;
  const char* key;
};

// Built in this order; the key is what scenes ask the shader cache for.
constexpr ProgramFiles kPrograms[] = {
    {"Shared/Shaders/Shader_LinearGradient.fsh", "ShaderLinearGradient"},
    {"Shared/Shaders/Shader_LinearGradientProgressBar.fsh", "ShaderLinearGradientProgressBar"},
    {"Shared/Shaders/Shader_TrippleLinearGradient.fsh", "ShaderTripleLinearGradient"},
};

// The session is only closed if the launch opened it, so a run that never launched (a bad
// command line) leaves the analytics log alone.
bool analyticsSessionOpen = false;

// --lang is written where Parameters reads the start language, before Parameters exists.
void storeCommandLineLanguage() {
  const std::string& code = GameOptions::getInstance().lang;
  if (code.empty()) return;
  if (!isGameLanguage(code)) {
    engine::Log::diagnostic("glebnik",
                            "unknown language \"" + code + "\" for --lang, keeping the stored one");
    return;
  }
  engine::SettingsStore::getInstance().setStringForKey("LANG", code);
}

void traceLaunch(const Parameters& parameters) {
  engine::Trace::getInstance().write("launch", {{"metrics",
                                                 {{"visibleWidth", parameters.visibleWidth},
                                                  {"visibleHeight", parameters.visibleHeight},
                                                  {"figureAreaWidth", parameters.figureAreaWidth},
                                                  {"layoutScale", parameters.layoutScale},
                                                  {"textureScale", parameters.textureScale},
                                                  {"photoScale", parameters.photoScale},
                                                  {"narrowScreen", parameters.narrowScreen}}},
                                                {"language", parameters.getLanguage()}});
}

}  // namespace

GameApplication::~GameApplication() {
  if (!analyticsSessionOpen) return;
  engine::Analytics::getInstance().endSession();
  analyticsSessionOpen = false;
}

engine::SurfaceAttributes GameApplication::surfaceAttributes() {
  engine::SurfaceAttributes attributes;
  attributes.red = 8;
  attributes.green = 8;
  attributes.blue = 8;
  attributes.alpha = 8;
  attributes.depth = 24;
  attributes.stencil = 8;
  return attributes;
}

bool GameApplication::applicationDidFinishLaunching() {
  engine::Director* director = engine::Director::getInstance();
  // The window "GLEBNIK", 1480 x 720, is made by the host before the launch on every platform
  // we build for, so the director always has its view here.
  // A fixed-step run repeats exactly, so its draws (the final scene's advertised character, the
  // talking mouth, the phrases) come from a fixed seed too.
  std::srand(director->isFixedStep() ? 1u : static_cast<unsigned>(std::time(nullptr)));
  director->setDisplayStats(false);
  director->setAnimationInterval(1.0 / 60.0);
  storeCommandLineLanguage();
  AudioConstructor::removeStaleVoiceFiles();
  ShareScene::removeStaleExports();
  computeMetrics();
  loadSpriteSheets();
  loadShaderPrograms();
  const std::string& lesson = GameOptions::getInstance().open;
  if (!lesson.empty()) {
    // A name that is no character is a mistake on the command line: exit 2 as for any other.
    if (LessonOpener::findCharacter(lesson).empty()) {
      engine::Log::diagnostic("glebnik", LessonOpener::unknownCharacterMessage(lesson));
      director->end(2);
      return true;
    }
    engine::Analytics::getInstance().startSession();
    analyticsSessionOpen = true;
    LessonOpener::open(lesson);
    return true;
  }
  engine::Scene* intro = Intro::createScene();
  engine::Analytics::getInstance().startSession();
  analyticsSessionOpen = true;
  director->runWithScene(intro);
  return true;
}

void GameApplication::applicationDidEnterBackground() {
  engine::Director::getInstance()->stopAnimation();
  engine::AudioEngine::pauseAll();
}

void GameApplication::applicationWillEnterForeground() {
  engine::Director::getInstance()->startAnimation();
  engine::AudioEngine::resumeAll();
}

void GameApplication::computeMetrics() {
  engine::Director* director = engine::Director::getInstance();
  Parameters* parameters = Parameters::getInstance();
  parameters->setScreenMetrics(
      computeScreenMetrics(director->getVisibleSize(), director->getWinSize()));
  traceLaunch(*parameters);
}

void GameApplication::loadSpriteSheets() {
  // The intro's picture is only needed two steps on, after the GL driver has started: decoded
  // beside the sheets and that wait, it costs the intro step nothing.
  if (GameOptions::getInstance().open.empty()) Intro::prefetchAtlasTexture();
  const Parameters* parameters = Parameters::getInstance();
  // With the launch's metrics the scales always differ, so this is the SD sheet.
  const std::string clays = parameters->textureScale == parameters->layoutScale
                                ? "Shared/Textures/Clays/HD/Clays"
                                : "Shared/Textures/Clays/SD/Clays";
  const std::string set = "usa/PIMLOT/HD/-0";
  const std::string sheets[] = {"Shared/GUI/gui0", "Shared/GUI/gui1", clays, set};
  // The four pictures decode side by side; the sheets then find their textures cached.
  const engine::FileUtils& files = engine::FileUtils::getInstance();
  std::vector<std::string> pictures;
  for (const std::string& sheet : sheets)
    if (files.isFileExist(sheet + ".plist") && files.isFileExist(sheet + ".png"))
      pictures.push_back(sheet + ".png");
  engine::TextureCache::getInstance().addImages(pictures);
  for (const std::string& sheet : sheets)
    TextureLoader::loadSheet(sheet + ".plist", sheet + ".png");
}

void GameApplication::loadShaderPrograms() {
  engine::ShaderCache& cache = engine::ShaderCache::getInstance();
  for (const ProgramFiles& files : kPrograms) {
    // The engine binds a_position, a_color and a_texCoord to 0, 1 and 2 when it links.
    engine::GLProgram* program =
        engine::GLProgram::createWithFilenames(kDefaultVertexShader, files.fragmentShader);
    if (!program) continue;
    program->link();
    cache.addGLProgram(program, files.key);
  }
}
