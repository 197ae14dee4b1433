// The fixture of the modelling scene's tests: the finale fixture's stage, metrics (1480 × 720,
// F 720, layoutScale 0.5, textureScale 1.0), offline audio with a trace, the character "Bear"
// and its 360 helpers, plus the scene's own art (buttons, backgrounds, tutorial, progress bar)
// and sounds, and lessons made of scripted steps whose timing, kind and skippability a test
// chooses.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/scene.h"
#include "engine/input/touch_input.h"
#include "game/finale/finale_fixture.h"
#include "lesson/player_node.h"
#include "modelling/clay.h"

namespace modelling_test {

// One scripted step: its record plays for `seconds` and names `partType`; `stop` ends a group.
struct StepPlan {
  std::string partType = "BODY";
  bool stop = true;
  float seconds = 1.0f;
  bool shaping = false;  // a record with plain hands, like an Action step's
};

// A lesson step of the test's own. Its final state is one loose piece "piece<i>.png" and the
// figure "figure<i>.png"; canSkip() answers what the test sets.
class ScriptedStep : public PlayerNode {
 public:
  ScriptedStep(int index, StepPlan plan) : index(index), plan(std::move(plan)) {}
  PNode getPNode(const GPNode& before) override;
  FinalState getFinalState() const override;
  bool autoPlayNext() const override { return !plan.stop; }
  bool canSkip() const override { return skippable; }

  bool skippable = true;
  int built = 0;  // records built so far

 private:
  int index;
  StepPlan plan;
};

class ModellingTest : public finale_test::FinaleTest {
 protected:
  static constexpr float kG = kLayoutScale;
  static constexpr float kArrowSize = 128;
  static constexpr float kHomeSize = 120;

  void SetUp() override;
  void TearDown() override;

  // The lesson's scene made from these steps (the first one already started) and running.
  Clay* openLesson(const std::vector<StepPlan>& steps);
  // The scene as the game makes it: the lesson read from Bear/Bear.xml.
  Clay* openScriptedLesson();
  // Frames until the step has ended (at most `limit` seconds).
  void finishStep(double limit = 30);
  // Runs `seconds` of frames.
  void runFor(double seconds);

  // A finger at a point of the layer: down, up, moves.
  void press(const engine::Vec2& point);
  void release(const engine::Vec2& point);
  void drag(const engine::Vec2& point);
  void tap(const engine::Vec2& point);
  engine::Vec2 nextPoint() const;
  engine::Vec2 prevPoint() const;
  engine::Vec2 homePoint() const;
  engine::Vec2 figureAreaPoint() const;
  void remote(int code, const engine::Vec2& point = {0, 0});

  ScriptedStep* step(size_t i) const { return steps[i]; }
  // Every sound played since SetUp whose path starts with prefix.
  int playedCount(const std::string& prefix) const;
  // How often the settings store was written under key.
  int settingsWrites(const std::string& key) const;
  // The running scene's layer class name, as the trace has it.
  std::string runningScene() const;
  // How often the final scene has been pushed.
  int finalScenesPushed() const;

  Clay* clay = nullptr;
  engine::Scene* clayScene = nullptr;
  std::vector<ScriptedStep*> steps;

 private:
  void makeArt();
  Clay* start(Clay* layer);
  std::unique_ptr<engine::TouchInput> touches;
};

}  // namespace modelling_test
