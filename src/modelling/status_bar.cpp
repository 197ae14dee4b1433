/*
 * Shows lesson progress as a fill over a background, either cut by a shader or, in the coloured
 * variant, stretched in x. setProgress moves the fill in small ticks, then sets off the bubbles,
 * fades the bar out and hides it; setProgressWithOutHide jumps straight to a value. Both draw
 * through showOnFill, which picks the method by plainFill. The progress field holds the current
 * position between calls, so each animation starts where the last one stopped.
 */
#include "modelling/status_bar.h"

#include <cmath>
#include <cstdio>

#include "audio/audio_constructor.h"
#include "engine/actions/actions.h"
#include "engine/render/gl_program_state.h"

namespace {

const char* const kBackground = "Shared/Textures/progressbarbg.png";
const char* const kFill = "Shared/Textures/progressbarc.png";
const char* const kWhite = "Shared/Textures/progressbarwhite.png";

// One tick moves the fill by half a percent.
constexpr float kTickStep = 0.005f;
constexpr float kTickWait = 0.008f;
constexpr float kFadeTime = 0.5f;

const char* bubbleFrame(int index) {
  if (index < 4) return "bub-1.png";
  if (index < 8) return "bub-2.png";
  return "bub-3.png";
}

// Where each bubble flies from the front of the fill: five up, five down.
const engine::Vec2 kBubbleFlights[StatusBar::BUBBLE_COUNT] = {
    {10, 0}, {30, 30},  {60, 70},  {70, 20},  {90, 60},
    {10, 0}, {30, -35}, {60, -70}, {70, -20}, {90, -60}};

}  // namespace

StatusBar* StatusBar::create() {
  auto* bar = new StatusBar();
  const bool ok = bar->initShaderCutBar();
  if (ok) bar->addBubbles();
  return engine::autoreleaseIf(bar, ok);
}

StatusBar* StatusBar::createWithOutBals() {
  auto* bar = new StatusBar();
  return engine::autoreleaseIf(bar, bar->initShaderCutBar());
}

// Background and fill are the same white image in two tints. The fill needs the higher global z to
// be drawn over the background, and its left anchor makes it grow rightwards from scale 0.
StatusBar* StatusBar::createWithColor(const engine::Color3B& color) {
  auto* bar = new StatusBar();
  bool ok = bar->initWithFile(kWhite);
  if (ok) {
    bar->setColor({196, 204, 204});
    bar->setGlobalZOrder(6.0f);
    bar->fill = engine::Sprite::create(kWhite);
    ok = bar->fill != nullptr;
  }
  if (ok) {
    bar->fill->setAnchorPoint({0, 0});
    bar->fill->setPosition(0, 0);
    bar->fill->setScaleX(0);
    bar->fill->setColor(color);
    bar->fill->setGlobalZOrder(7.0f);
    bar->addChild(bar->fill);
    bar->plainFill = true;
    bar->setVisible(false);
  }
  return engine::autoreleaseIf(bar, ok);
}

bool StatusBar::initShaderCutBar() {
  if (!initWithFile(kBackground)) return false;
  setCascadeOpacityEnabled(true);
  fill = engine::Sprite::create(kFill);
  if (!fill) return false;
  fill->setAnchorPoint({0, 0});
  fill->setPosition(0, 0);
  engine::GLProgramState* state = engine::GLProgramState::getOrCreateWithGLProgramName(PROGRAM_KEY);
  if (state) {
    fill->setGLProgramState(state);
  } else {
    std::printf("StatusBar: no shader program '%s'; the fill shows whole\n", PROGRAM_KEY);
  }
  fill->setBlendFunc(engine::BlendFunc::ALPHA_NON_PREMULTIPLIED);
  addChild(fill);
  // Gives the shader its starting value before the first draw.
  showOnFill(progress);
  setVisible(false);
  return true;
}

void StatusBar::addBubbles() {
  for (int i = 0; i < BUBBLE_COUNT; ++i) {
    engine::Sprite* bubble = engine::Sprite::createWithSpriteFrameName(bubbleFrame(i));
    // A missing frame leaves an empty bubble, so the burst keeps its ten flights.
    if (!bubble) bubble = engine::Sprite::create();
    bubble->setScale(0);
    addChild(bubble);
    bubbles.push_back(bubble);
    // One move per bubble is kept here and run again at each burst.
    bubbleMoves.emplace_back(engine::MoveBy::create(burstTime, kBubbleFlights[i]));
  }
}

void StatusBar::setProgress(float value, bool withSound) {
  // Stops a run still in progress. The fill goes on from the value it had reached, and the opacity
  // is reset in case the fade was cut short.
  stopAllActions();
  setOpacity(255);
  // Without sound the bar stays hidden and its ticks wait 0 seconds, but progress still moves to
  // the new value.
  setVisible(withSound);
  // A sound effect plays as the action is built; running the action would only post an extra
  // "AUDIO_FINISH" with sound off, so it is thrown away.
  if (withSound) AudioConstructor::effect("Progress1", "SOUND_DESIGN");

  rising = value >= progress;
  const float step = rising ? kTickStep : -kTickStep;
  engine::FiniteTimeAction* tick =
      engine::Sequence::create(engine::CallFunc::create([this, step] {
                                 showOnFill(progress);
                                 progress += step;
                               }),
                               engine::DelayTime::create(withSound ? kTickWait : 0.0f));
  // Two ticks per percent: from 0 to 0.5 is 50 × 2 = 100 ticks, or about 0.8 s of waits with
  // sound. The fraction is cut off.
  const auto ticks = static_cast<unsigned>(std::fabs(100 * value - 100 * progress) * 2);

  runAction(engine::Sequence::create(
      engine::Repeat::create(tick, ticks), engine::CallFunc::create([this, value] {
        // Sets the exact target, removing what the cut-off fraction and float steps left over. It
        // must come before the burst, which places the bubbles by progress.
        progress = value;
        burstBubbles();
      }),
      engine::DelayTime::create(burstTime), engine::FadeOut::create(kFadeTime),
      engine::CallFunc::create([this] {
        // Restores what the fade took away, so that the bar is opaque when next shown.
        setOpacity(255);
        setVisible(false);
      })));
}

// Leaves visibility and running actions as they are.
void StatusBar::setProgressWithOutHide(float value) {
  progress = value;
  showOnFill(value);
}

void StatusBar::showOnFill(float value) {
  if (plainFill) {
    fill->setScaleX(value);
  } else if (engine::GLProgramState* state = fill->getGLProgramState()) {
    // The fill's own state keeps the value; the renderer sends it when the fill is drawn.
    state->setUniformFloat("percent", value);
  }
}

// Starts the bubbles at the front of the fill, the first half at a third of the height and the
// rest at two thirds. With no bubbles the loop does nothing.
void StatusBar::burstBubbles() {
  const engine::Size& size = getContentSize();
  const size_t n = bubbles.size();
  for (size_t i = 0; i < n; ++i) {
    engine::Sprite* bubble = bubbles[i];
    const float height = i < n / 2 ? size.height / 3 : size.height * 2 / 3;
    bubble->setPosition(size.width * progress, height);
    // The stored move may still be running from the last burst and must be stopped before it is
    // run again.
    bubble->stopAllActions();
    bubble->runAction(bubbleMoves[i].get());
    // Each bubble starts at 1.5 and shrinks to 0 as it flies, so it is out of sight until the next
    // burst.
    bubble->setScale(1.5f);
    bubble->runAction(engine::ScaleTo::create(burstTime, 0));
  }
}
