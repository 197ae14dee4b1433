// The application object: the launch record for a table of screens, the order of the launch,
// which shared sheets and programs it loads (and that missing ones stay quietly absent), the
// background / foreground pair and the analytics session. Run with the director's null
// renderer; tests/e2e runs the real executable with GL.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

#include "app/game_application.h"
#include "app/game_host_config.h"
#include "app/game_options.h"
#include "audio/audio_constructor.h"
#include "engine/audio/audio_engine.h"
#include "engine/audio/offline_audio_backend.h"
#include "engine/host/host_options.h"
#include "engine/io/file_utils.h"
#include "engine/nodes/sprite_frame_cache.h"
#include "engine/render/gl_program.h"
#include "engine/render/shader_cache.h"
#include "engine/render/texture_cache.h"
#include "engine/services/analytics.h"
#include "engine/trace/trace.h"
#include "game/app/app_test.h"
#include "support/json_lines.h"

namespace {

// Entry i belongs to entry i of the fragment list in TheThreeProgramsAreRegisteredUnderTheirKeys,
// so both lists must keep the same order.
const char* const kProgramKeys[] = {"ShaderLinearGradient", "ShaderLinearGradientProgressBar",
                                    "ShaderTripleLinearGradient"};

// Adds to AppTest the shared objects that a launch fills or writes to: the sheet, texture and
// shader caches, audio, analytics and the trace. The test's own folder is the only search path, so
// a launch finds just the sheets and shaders that the test wrote there with writeSheet,
// writeStartupFiles or dir.write.
class GameApplicationTest : public app_test::AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    clearCaches();
    AudioConstructor::resetForTests();
    engine::Analytics::getInstance().setLogPath(dir.file("analytics.jsonl"));
    engine::Analytics::getInstance().reset();
    // Trace and analytics go to files in the test's folder, which traceRecords and analyticsTypes
    // read back. A failed assertion here makes GoogleTest skip the test body, though TearDown
    // still runs.
    ASSERT_TRUE(engine::Trace::getInstance().open(dir.file("trace.jsonl")));
    ASSERT_TRUE(engine::AudioEngine::useBackend(std::make_unique<engine::OfflineAudioBackend>()));
  }
  // AppTest::TearDown comes last because it takes away the settings file and search path that the
  // objects released above were set up with.
  void TearDown() override {
    engine::AudioEngine::end();
    engine::Trace::getInstance().close();
    engine::Director::destroyInstance();  // the intro goes before the caches it uses
    clearCaches();
    AudioConstructor::resetForTests();
    engine::Analytics::getInstance().setLogPath("");
    engine::Analytics::getInstance().reset();
    AppTest::TearDown();
  }
  // Runs before and after each test, so that a frame or program left by one launch can't satisfy
  // hasFrame or a shader check in the next test.
  static void clearCaches() {
    engine::SpriteFrameCache::getInstance().removeSpriteFrames();
    engine::TextureCache::getInstance().removeAllTextures();
    engine::ShaderCache::getInstance().removeAll();
  }

  // A one-frame sheet at base (.plist and a 4 x 4 .png) whose frame is called `frame`.
  void writeSheet(const std::string& base, const std::string& frame) {
    // The smallest sheet these tests need: a "frames" dictionary with one entry, whose rectangle
    // covers the whole 4 x 4 picture.
    dir.write(base + ".plist",
              "<plist><dict><key>frames</key><dict><key>" + frame +
                  "</key><dict><key>frame</key><string>{{0,0},{4,4}}</string></dict></dict>"
                  "</dict></plist>");
    engine::Image image;
    // 4 x 4 pixels of 4 bytes each make the 64 bytes, all 255, which is opaque white. A failed
    // assertion in this helper returns from the helper only; the calling test is marked as failed
    // but goes on.
    ASSERT_TRUE(image.initWithRawData(std::vector<uint8_t>(64, 255), 4, 4,
                                      engine::PixelFormat::RGBA8888, false));
    ASSERT_TRUE(image.saveToFile(dir.file(base + ".png")));
  }
  // Writes both clay sheets, under different frame names, so that a test can tell which of the two
  // the launch chose. A lone comment line is enough for a shader here, because no GL compiles it
  // under the null renderer.
  void writeStartupFiles() {
    writeSheet("Shared/GUI/gui0", "gui0_frame.png");
    writeSheet("Shared/GUI/gui1", "gui1_frame.png");
    writeSheet("Shared/Textures/Clays/HD/Clays", "clays_hd.png");
    writeSheet("Shared/Textures/Clays/SD/Clays", "clays_sd.png");
    writeSheet("usa/PIMLOT/HD/-0", "pimlot.png");
    for (const char* shader :
         {"Shader_Default.vsh", "Shader_LinearGradient.fsh", "Shader_LinearGradientProgressBar.fsh",
          "Shader_TrippleLinearGradient.fsh"})
      dir.write(std::string("Shared/Shaders/") + shader, std::string("// ") + shader + "\n");
  }

  // The launch, with what it prints about the intro atlas that these tests do not supply.
  bool launch(GameApplication& app) {
    // Takes standard output only. Tests that look at the loaders' diagnostics capture standard
    // error around this call, which works because GoogleTest captures the two streams separately.
    testing::internal::CaptureStdout();
    const bool launched = app.applicationDidFinishLaunching();
    launchOutput = testing::internal::GetCapturedStdout();
    return launched;
  }

  std::vector<nlohmann::json> traceRecords() const {
    return testing_support::readJsonLines(dir.file("trace.jsonl"));
  }
  std::vector<nlohmann::json> traceRecords(const std::string& kind) const {
    return testing_support::readTrace(dir.file("trace.jsonl"), kind);
  }
  // A record without a "type" gives an empty string instead of being dropped, so it still shows up
  // as a difference in the lists the tests compare.
  std::vector<std::string> analyticsTypes() const {
    std::vector<std::string> types;
    for (const nlohmann::json& record : testing_support::readJsonLines(dir.file("analytics.jsonl")))
      types.push_back(record.value("type", ""));
    return types;
  }
  bool hasFrame(const std::string& name) const {
    return engine::SpriteFrameCache::getInstance().getSpriteFrameByName(name) != nullptr;
  }

  // Holds what the latest launch() printed; a second call replaces it.
  std::string launchOutput;
};

TEST_F(GameApplicationTest, TheLaunchRecordCarriesTheMetricsOfTheScreen) {
  struct Case {
    int width, height;
    int figureAreaWidth;
    double layoutScale, photoScale;
    bool narrow;
  };
  // The divisor is written 2048.0 because 1334 / 2048 in whole numbers would be 0 instead of about
  // 0.651. The texture scale has no column: it is expected to be twice the layout scale, so 0.58
  // must give 1.16.
  const Case cases[] = {
      {2340, 1080, 1170, 0.703125, 0.9140625, false},
      {1024, 768, 640, 0.5, 0.5, true},
      {1334, 750, 750, 0.58, 1334 / 2048.0, false},
      {2048, 1536, 1280, 1.0, 1.0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    // Each row needs a launch from scratch. The fixture's director pointer has to be fetched again
    // after the old instance is destroyed, and the new instance needs its fixed step and window
    // size before the launch measures the screen.
    engine::Director::destroyInstance();
    director = engine::Director::getInstance();
    director->setFixedStep(true);
    director->setWinSize(engine::Size(c.width, c.height));
    Parameters::resetForTests();
    // Opening the same path again starts the trace over; the check for exactly one launch record
    // below depends on that.
    ASSERT_TRUE(engine::Trace::getInstance().open(dir.file("trace.jsonl")));
    {
      GameApplication app;
      ASSERT_TRUE(launch(app));
    }
    const std::vector<nlohmann::json> launches = traceRecords("launch");
    ASSERT_EQ(launches.size(), 1u);
    const nlohmann::json& metrics = launches[0]["metrics"];
    // The fallbacks are chosen to fail: no expected number in the table is 0, so a metric missing
    // from the record can't pass as a match.
    EXPECT_EQ(metrics.value("visibleWidth", 0), c.width);
    EXPECT_EQ(metrics.value("visibleHeight", 0), c.height);
    EXPECT_EQ(metrics.value("figureAreaWidth", 0), c.figureAreaWidth);
    EXPECT_FLOAT_EQ(metrics.value("layoutScale", 0.0f), static_cast<float>(c.layoutScale));
    EXPECT_FLOAT_EQ(metrics.value("textureScale", 0.0f), static_cast<float>(2 * c.layoutScale));
    EXPECT_FLOAT_EQ(metrics.value("photoScale", 0.0f), static_cast<float>(c.photoScale));
    // The fallback is the opposite of the expected value. A fixed false would let a missing key
    // pass on the rows that expect false.
    EXPECT_EQ(metrics.value("narrowScreen", !c.narrow), c.narrow);
    EXPECT_EQ(launches[0].value("language", ""), "EN");
    // The record and Parameters agree: scenes lay themselves out by what the trace shows.
    EXPECT_EQ(Parameters::getInstance()->figureAreaWidth, c.figureAreaWidth);
  }
}

TEST_F(GameApplicationTest, TheLaunchRunsInItsOrderAndStartsTheIntro) {
  writeStartupFiles();
  director->setWinSize({2340, 1080});
  // Half a second and visible statistics are deliberately not what the launch should leave, so the
  // two checks after it pass only if the launch sets both itself.
  director->setAnimationInterval(0.5);
  director->setDisplayStats(true);
  GameApplication app;
  ASSERT_TRUE(launch(app));
  EXPECT_FALSE(director->isDisplayStats());
  EXPECT_DOUBLE_EQ(director->getAnimationInterval(), 1.0 / 60.0);
  frames(1);

  std::vector<std::string> kinds;
  for (const nlohmann::json& record : traceRecords()) {
    const std::string kind = record.value("kind", "");
    // Other kinds of record may lie between these three and are skipped. The comparison below
    // therefore fixes their relative order, and also that each occurs exactly once.
    if (kind == "launch" || kind == "scene" || kind == "analytics") kinds.push_back(kind);
  }
  EXPECT_EQ(kinds, (std::vector<std::string>{"launch", "analytics", "scene"}));
  const std::vector<nlohmann::json> scenes = traceRecords("scene");
  ASSERT_EQ(scenes.size(), 1u);
  EXPECT_EQ(scenes[0].value("op", ""), "run");
  EXPECT_EQ(scenes[0].value("scene", ""), "Intro");
  EXPECT_EQ(scenes[0].value("depth", 0), 1);
  EXPECT_EQ(traceRecords("analytics")[0].value("name", ""), "session_start");
}

// The HD and SD clay sheets both exist in the folder, so the absent HD frame shows a choice made
// by the launch and not a file that wasn't found.
TEST_F(GameApplicationTest, TheLaunchLoadsTheSharedSheetsWithTheSdClays) {
  writeStartupFiles();
  director->setWinSize({1480, 720});
  GameApplication app;
  ASSERT_TRUE(launch(app));
  EXPECT_TRUE(hasFrame("gui0_frame.png"));
  EXPECT_TRUE(hasFrame("gui1_frame.png"));
  EXPECT_TRUE(hasFrame("clays_sd.png"));
  EXPECT_FALSE(hasFrame("clays_hd.png"));  // the launch's scales always differ
  EXPECT_TRUE(hasFrame("pimlot.png"));
}

TEST_F(GameApplicationTest, TheThreeProgramsAreRegisteredUnderTheirKeys) {
  writeStartupFiles();
  GameApplication app;
  ASSERT_TRUE(launch(app));
  engine::ShaderCache& cache = engine::ShaderCache::getInstance();
  // The third file name has a double "p" while its key in kProgramKeys has one. Both spellings are
  // what the launch uses, so changing either string on one side only breaks the lookup.
  const char* const fragments[] = {"Shader_LinearGradient.fsh",
                                   "Shader_LinearGradientProgressBar.fsh",
                                   "Shader_TrippleLinearGradient.fsh"};
  for (int i = 0; i < 3; ++i) {
    engine::GLProgram* program = cache.getGLProgram(kProgramKeys[i]);
    // Has to stop the test on null, as the next check calls through the pointer.
    ASSERT_NE(program, nullptr) << kProgramKeys[i];
    // The name joins the vertex and fragment paths with "+". Comparing it shows that each key got
    // its own fragment shader, which a mere check for null would miss if two were swapped.
    EXPECT_EQ(program->getName(),
              std::string("Shared/Shaders/Shader_Default.vsh+Shared/Shaders/") + fragments[i]);
  }
}

TEST_F(GameApplicationTest, MissingSheetsAndShadersStayAbsentAndTheLaunchStillSucceeds) {
  // Only one sheet and one fragment shader are there.
  writeSheet("Shared/GUI/gui1", "gui1_frame.png");
  // The files supplied are the second of the two GUI sheets and the second of the three fragment
  // shaders. A launch that gave up at the first missing file would not reach them, and the checks
  // for their presence would fail.
  dir.write("Shared/Shaders/Shader_Default.vsh", "// vertex\n");
  dir.write("Shared/Shaders/Shader_LinearGradientProgressBar.fsh", "// fragment\n");
  GameApplication app;
  testing::internal::CaptureStderr();
  ASSERT_TRUE(launch(app));
  const std::string diagnostics = testing::internal::GetCapturedStderr();
  EXPECT_EQ(diagnostics.find("gui0"), std::string::npos) << diagnostics;  // sheets: quietly
  EXPECT_TRUE(hasFrame("gui1_frame.png"));
  EXPECT_FALSE(hasFrame("gui0_frame.png"));
  engine::ShaderCache& cache = engine::ShaderCache::getInstance();
  EXPECT_EQ(cache.getGLProgram("ShaderLinearGradient"), nullptr);
  EXPECT_NE(cache.getGLProgram("ShaderLinearGradientProgressBar"), nullptr);
  EXPECT_EQ(cache.getGLProgram("ShaderTripleLinearGradient"), nullptr);
  frames(1);
  EXPECT_EQ(traceRecords("scene").size(), 1u);  // the intro runs all the same
  EXPECT_NE(launchOutput.find("logo frames are missing"), std::string::npos) << launchOutput;
}

// The order of the launch, read from what it says about files it cannot use: every sheet with a
// damaged texture and every program without its fragment shader says so once, in the order the
// launch gets to it (sheets before programs, each in the order of the launch).
TEST_F(GameApplicationTest, SheetsThenProgramsLoadInTheLaunchsOrder) {
  // Each sheet has a readable .plist without frames and a .png that can't be decoded, so it is
  // found and then complained about. A sheet that is missing altogether would say nothing and
  // leave no trace of its place in the order.
  for (const char* base : {"Shared/GUI/gui0", "Shared/GUI/gui1", "Shared/Textures/Clays/SD/Clays",
                           "usa/PIMLOT/HD/-0"}) {
    dir.write(std::string(base) + ".plist", "<plist><dict><key>frames</key><dict/></dict></plist>");
    dir.write(std::string(base) + ".png", "not a picture");
  }
  // With the vertex shader present, the fragment shader is what each program lacks, so that is the
  // file its message names.
  dir.write("Shared/Shaders/Shader_Default.vsh", "// vertex\n");
  GameApplication app;
  testing::internal::CaptureStderr();
  ASSERT_TRUE(launch(app));
  std::istringstream diagnostics(testing::internal::GetCapturedStderr());
  std::vector<std::string> order;
  for (std::string line; std::getline(diagnostics, line);) {
    // Finding a name anywhere in the line is unambiguous here: "Shader_LinearGradient.fsh" doesn't
    // occur in the ProgressBar or Tripple names, and "-0.plist" doesn't occur in "gui0.plist". The
    // rfind calls with position 0 accept a prefix only at the start of the line.
    for (const char* file :
         {"gui0.plist", "gui1.plist", "Clays.plist", "-0.plist", "Shader_LinearGradient.fsh",
          "Shader_LinearGradientProgressBar.fsh", "Shader_TrippleLinearGradient.fsh"})
      if ((line.rfind("atlas:", 0) == 0 || line.rfind("shader:", 0) == 0) &&
          line.find(file) != std::string::npos)
        order.push_back(file);
  }
  // An exact comparison, so a file reported twice fails as surely as one out of order or not
  // reported.
  EXPECT_EQ(order,
            (std::vector<std::string>{
                "gui0.plist", "gui1.plist", "Clays.plist", "-0.plist", "Shader_LinearGradient.fsh",
                "Shader_LinearGradientProgressBar.fsh", "Shader_TrippleLinearGradient.fsh"}));
}

TEST_F(GameApplicationTest, TheLaunchRemovesWhatInterruptedVoiceWritesLeft) {
  engine::FileUtils::getInstance().setWritablePath(dir.file("writable"));
  // The path is read back because the file names below are appended to it without a separator of
  // their own.
  const std::string writable = engine::FileUtils::getInstance().getWritablePath();
  // The leftover has the finished file's name plus a dot and six characters. The pair checks that
  // the launch removes the suffixed file and leaves the plain one alone.
  const std::string stale = writable + "characterphrasePITCH.wav.k3Jd9Q";
  const std::string voice = writable + "characterphrasePITCH.wav";
  // Both streams are temporaries, so each file is flushed and closed at the end of its statement,
  // before the launch looks at the folder.
  std::ofstream(stale) << "half a phrase";
  std::ofstream(voice) << "the last phrase";
  GameApplication app;
  ASSERT_TRUE(launch(app));
  EXPECT_FALSE(std::filesystem::exists(stale));
  EXPECT_TRUE(std::filesystem::exists(voice));
  // The TearDown steps of this fixture and of AppTest restore the search paths but not the
  // writable path, so the test resets it here.
  engine::FileUtils::getInstance().setWritablePath("");
}

TEST_F(GameApplicationTest, BackgroundStopsTheLoopAndPausesSoundsForegroundResumesBoth) {
  GameApplication app;
  ASSERT_TRUE(launch(app));
  frames(10);
  const double before = director->getTotalTime();
  app.applicationDidEnterBackground();
  EXPECT_FALSE(director->isAnimating());
  // Thirty frames are asked for while the loop is stopped, and the total time must stay exactly
  // where it was. The single frame after the return then has to move it on.
  frames(30);
  EXPECT_DOUBLE_EQ(director->getTotalTime(), before);
  app.applicationWillEnterForeground();
  EXPECT_TRUE(director->isAnimating());
  frames(1);
  EXPECT_GT(director->getTotalTime(), before);

  std::vector<std::string> ops;
  // Other audio operations are ignored. What must hold is one pause followed by one resume, so a
  // repeated call on either side would fail.
  for (const nlohmann::json& record : traceRecords("audio")) {
    const std::string op = record.value("op", "");
    if (op == "pauseAll" || op == "resumeAll") ops.push_back(op);
  }
  EXPECT_EQ(ops, (std::vector<std::string>{"pauseAll", "resumeAll"}));
}

// The inner block ends the application's life between the two checks. The first shows that the
// session is still open after the launch, the second that destroying the object closes it.
TEST_F(GameApplicationTest, TheAnalyticsSessionLastsFromTheLaunchToTheObjectsEnd) {
  {
    GameApplication app;
    ASSERT_TRUE(launch(app));
    EXPECT_EQ(analyticsTypes(), (std::vector<std::string>{"session_start"}));
  }
  EXPECT_EQ(analyticsTypes(), (std::vector<std::string>{"session_start", "session_end"}));
}

// The object is built and destroyed at once, so an end record written by the destructor without a
// launch before it would show up here.
TEST_F(GameApplicationTest, AnApplicationThatNeverLaunchedWritesNoSession) {
  { GameApplication app; }
  EXPECT_TRUE(analyticsTypes().empty());
}

// The engine's defaults happen to be the same values, so deleting the game's own request would
// pass unseen: the request must be declared by GameApplication itself, and the host (which
// holds an Application) must get it.
static_assert(std::is_same_v<decltype(&GameApplication::surfaceAttributes),
                             engine::SurfaceAttributes (GameApplication::*)()>,
              "GameApplication states its own surface attributes");

TEST_F(GameApplicationTest, TheSurfaceHasRgba8Depth24Stencil8) {
  GameApplication game;
  engine::Application& app = game;
  const engine::SurfaceAttributes surface = app.surfaceAttributes();
  // Comparing all six sizes as one list puts the complete set in the failure message; the order is
  // red, green, blue, alpha, depth, stencil.
  EXPECT_EQ(std::vector<int>({surface.red, surface.green, surface.blue, surface.alpha,
                              surface.depth, surface.stencil}),
            (std::vector<int>{8, 8, 8, 8, 24, 8}));
}

// The host reads the game's flags in its own pass: the game's name, window and folder, and
// --lang / --camera-image into GameOptions, with the host's syntax and errors.
TEST(GameHostConfig, NamesTheGameAndReadsItsFlags) {
  // Parsing with the config built from this object fills it in, as the checks on lang and
  // cameraImage show. It is declared first so that it outlives the config.
  GameOptions options;
  const engine::HostConfig config = gameHostConfig(options);
  EXPECT_EQ(config.programName, "glebnik");
  EXPECT_EQ(config.title, "GLEBNIK");
  EXPECT_EQ(config.width, 1480);
  EXPECT_EQ(config.height, 720);
  EXPECT_EQ(config.writableFolder, "glebnik");

  engine::HostOptions host;
  std::string error;
  // Covers both ways to give a value: as the next argument for --lang, and after an equals sign
  // for --camera-image.
  ASSERT_TRUE(engine::parseHostOptions({"--headless", "--lang", "RU", "--camera-image=c.jpg"},
                                       config, host, &error))
      << error;
  EXPECT_EQ(options.lang, "RU");
  EXPECT_EQ(options.cameraImage, "c.jpg");
  EXPECT_TRUE(host.headless);
  // No width was passed, so the host's width comes from the game's config.
  EXPECT_EQ(host.width, 1480);
  EXPECT_NE(engine::hostUsage(config).find("[--lang CODE] [--camera-image FILE]"),
            std::string::npos);

  // Here --lang is the last argument, so there is nothing left to take as its value. The message
  // is compared in full, as is the one for an unknown flag below.
  EXPECT_FALSE(engine::parseHostOptions({"--lang"}, config, host, &error));
  EXPECT_EQ(error, "--lang needs a value");
  EXPECT_FALSE(engine::parseHostOptions({"--fly"}, config, host, &error));
  EXPECT_EQ(error, "unknown option '--fly'");
}

}  // namespace
