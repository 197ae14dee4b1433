/*
 * Drives a real Clay layer with scripted steps in place of a lesson file and reads the results
 * back from the trace. A test opens a lesson, which hands the steps to the layer's player, loads
 * it and pushes its scene; later frames, touches and remote codes act on that running scene. The
 * steps belong to the player, and the fixture keeps plain pointers to them so that a test can
 * change or count them while the lesson runs. Sounds, settings and scene changes are counted from
 * the trace file, so those counts cover the whole test so far.
 */
#include "game/modelling/modelling_fixture.h"

#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/actions/actions.h"
#include "engine/core/director.h"
#include "engine/input/remote_control.h"
#include "engine/input/touch_input.h"
#include "lesson/current_animal_config.h"
#include "modelling/hands.h"
#include "support/json_lines.h"

namespace modelling_test {

// A plain step is just a delay. A shaping step adds hands and one sprite, and lasts as long as the
// longer of the hands' clip and the delay: with the default 0.5 s clip, a plan of 0.2 s still
// takes 0.5 s.
PNode ScriptedStep::getPNode(const GPNode& before) {
  ++built;
  PNode record;
  record.isDisappearance = !plan.shaping;
  record.partType = plan.partType;
  record.figure = before.figure;
  record.finalState = getFinalState();
  engine::FiniteTimeAction* wait = engine::DelayTime::create(plan.seconds);
  if (!plan.shaping) {
    record.action = wait;
    return record;
  }
  Hands* hands = Hands::create();
  record.hands = hands;
  // Without the white.png frame the record simply carries no new sprite.
  if (AlphaSprite* copy = AlphaSprite::createWithSpriteFrameName("white.png"))
    record.newSprites.emplace_back(copy);
  // The hands are created hidden, so Show has to run along with their clip, and TargetedAction
  // directs both at the hands and not at the node that runs the record.
  record.action = engine::Spawn::create(
      engine::TargetedAction::create(
          hands, engine::Spawn::create(hands->action.get(), engine::Show::create())),
      wait);
  return record;
}

// Names depend on the index alone, so step 0 gives piece0.png and figure0.png. makeArt() provides
// frames for indices 0 to 9, which covers lessons of up to ten steps.
FinalState ScriptedStep::getFinalState() const {
  const std::string n = std::to_string(index);
  return {{"piece" + n + ".png"}, "figure" + n + ".png", ""};
}

void ModellingTest::SetUp() {
  FinaleTest::SetUp();
  makeArt();
  touches = std::make_unique<engine::TouchInput>();
}

// Undoes SetUp() in reverse: the touch input goes before the base fixture is torn down. The lesson
// pointers are not owned, so they are just cleared.
void ModellingTest::TearDown() {
  touches.reset();
  clay = nullptr;
  clayScene = nullptr;
  FinaleTest::TearDown();
}

void ModellingTest::makeArt() {
  addFrame("Button_ARROW.png", kArrowSize, kArrowSize);
  addFrame("Button_HOME.png", kHomeSize, kHomeSize);
  addFrame("BG_GREY_2_short.png", 32, 16);
  for (const char* bubble : {"bub-1.png", "bub-2.png", "bub-3.png"})
    addFrame(bubble, 12, 12);
  for (int i = 0; i < 10; ++i) {
    addFrame("piece" + std::to_string(i) + ".png", 80, 80);
    addFrame("figure" + std::to_string(i) + ".png", 200, 300);
  }
  writePng("Shared/GUI/white.png", 1, 1, {255, 255, 255, 255});
  writePng("Shared/GUI/BG_GREY_1.png", 64, 48, {220, 224, 228, 255});
  writePng("Shared/Textures/Arrow_tutorials.png", 800, 200, {70, 200, 200, 255});
  writePng("Shared/Textures/Hand_tutorials.png", 100, 150, {40, 40, 60, 255});
  writePng("Shared/Textures/progressbarbg.png", 200, 30, {0, 0, 255, 255});
  writePng("Shared/Textures/progressbarc.png", 200, 30, {255, 0, 0, 255});
  for (const char* sound :
       {"SOUND_DESIGN/T1.mp3", "SOUND_DESIGN/open_360.mp3", "SOUND_DESIGN/Progress1.mp3"})
    addSound(sound);
  addSound("EN/encouragement.mp3");
  // Together with the unnumbered file this makes twelve encouragements, all matched by the prefix
  // "EN/encouragement".
  for (int i = 2; i <= 12; ++i)
    addSound("EN/encouragement" + std::to_string(i) + ".mp3");
}

Clay* ModellingTest::start(Clay* layer) {
  clayScene = engine::Scene::create();
  clayScene->addChild(layer);
  director->pushScene(clayScene);
  // The pushed scene becomes the running one in this frame, so callers get a lesson that is
  // already on screen.
  frames(1);
  return layer;
}

// The order matters: the player must have its steps before layerDidLoad(), which starts the first
// one.
Clay* ModellingTest::openLesson(const std::vector<StepPlan>& plans) {
  Clay* layer = Clay::create();
  EXPECT_NE(layer, nullptr);
  steps.clear();
  std::vector<std::unique_ptr<PlayerNode>> own;
  for (size_t i = 0; i < plans.size(); ++i) {
    auto scripted = std::make_unique<ScriptedStep>(static_cast<int>(i), plans[i]);
    // Taken before the move below gives up ownership; the pointer stays valid for as long as the
    // player keeps the step.
    steps.push_back(scripted.get());
    own.push_back(std::move(scripted));
  }
  layer->getPlayer().steps = std::move(own);
  layer->layerDidLoad();
  clay = start(layer);
  return clay;
}

Clay* ModellingTest::openScriptedLesson() {
  engine::Scene* scene = Clay::createScene();
  clayScene = scene;
  // The layer is looked up as the scene's last child, and clay is null if that is not a Clay. The
  // steps list is not filled here, so step() is for openLesson() lessons.
  clay = scene->getChildren().empty() ? nullptr : dynamic_cast<Clay*>(scene->getChildren().back());
  director->pushScene(scene);
  frames(1);
  return clay;
}

// Runs no frame if the step has already ended. The default limit of 30 s is 1800 frames, after
// which it returns without failing the test.
void ModellingTest::finishStep(double limit) {
  for (int i = 0; i < limit * 60 && clay->isStepPlaying(); ++i)
    frames(1);
}

void ModellingTest::runFor(double seconds) {
  // The added half rounds to the nearest frame; plain truncation could lose one when the product
  // falls just under a whole number.
  frames(static_cast<int>(seconds * 60 + 0.5));
}

void ModellingTest::press(const engine::Vec2& point) {
  touches->began(0, point);
}

void ModellingTest::release(const engine::Vec2& point) {
  touches->ended(0, point);
}

void ModellingTest::drag(const engine::Vec2& point) {
  touches->moved(0, point);
}

// The frame between down and up lets the scene see the finger held, and the one after lets it act
// on the release.
void ModellingTest::tap(const engine::Vec2& point) {
  press(point);
  frames(1);
  release(point);
  frames(1);
}

engine::Vec2 ModellingTest::nextPoint() const {
  return clay->getNextButton()->getPosition();
}

engine::Vec2 ModellingTest::prevPoint() const {
  return clay->getPrevButton()->getPosition();
}

engine::Vec2 ModellingTest::homePoint() const {
  return clay->getHomeButton()->getPosition();
}

engine::Vec2 ModellingTest::figureAreaPoint() const {
  return {kWidth - kFigureArea / 2.0f, kHeight / 2.0f};
}

void ModellingTest::remote(int code, const engine::Vec2& point) {
  engine::RemoteControl::post(code, point);
}

int ModellingTest::playedCount(const std::string& prefix) const {
  int n = 0;
  // rfind() from position 0 matches at the start of the path only, so a prefix further inside a
  // path does not count.
  for (const auto& record : testing_support::readTrace(dir.file("trace.jsonl"), "audio"))
    if (record.value("op", "") == "play" && record.value("path", "").rfind(prefix, 0) == 0) ++n;
  return n;
}

int ModellingTest::settingsWrites(const std::string& key) const {
  int n = 0;
  for (const auto& record : testing_support::readTrace(dir.file("trace.jsonl"), "settings"))
    if (record.value("key", "") == key) ++n;
  return n;
}

std::string ModellingTest::runningScene() const {
  const auto scenes = testing_support::readTrace(dir.file("trace.jsonl"), "scene");
  // The last scene record counts whatever its operation, so this also follows a return to an
  // earlier scene. With no records the answer is an empty string.
  return scenes.empty() ? "" : scenes.back().value("scene", "");
}

int ModellingTest::finalScenesPushed() const {
  int n = 0;
  for (const auto& record : testing_support::readTrace(dir.file("trace.jsonl"), "scene"))
    if (record.value("op", "") == "push" && record.value("scene", "") == "FinalScene") ++n;
  return n;
}

}  // namespace modelling_test
