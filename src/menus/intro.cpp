/*
 * Plays a frame animation on a white layer and then swaps in the set carousel. createScene loads
 * the atlas first, since init takes its frames from the sprite-frame cache. One action sequence on
 * the logo drives the timeline and ends by setting finished and calling openNextScene, while the
 * jingle runs on a separate timer. The layer holds its own references to the frames, which lets
 * the cache drop them at the end.
 */
#include "menus/intro.h"

#include <cstdio>

#include "app/parameters.h"
#include "app/texture_loader.h"
#include "audio/audio_constructor.h"
#include "engine/actions/animate.h"
#include "engine/actions/animation.h"
#include "engine/actions/delay_time.h"
#include "engine/actions/instant_actions.h"
#include "engine/actions/sequence.h"
#include "engine/core/director.h"
#include "engine/core/scene.h"
#include "engine/nodes/sprite.h"
#include "engine/nodes/sprite_frame_cache.h"
#include "engine/render/texture_cache.h"
#include "menus/sets.h"

namespace {

constexpr const char* kAtlas = "Intro/HD/intro.plist";
constexpr const char* kAtlasTexture = "Intro/HD/intro.pkm";
constexpr const char* kFramePattern = "TOBRIK_logo_%02d.jpg";

// The number is padded to two digits, so 7 gives "TOBRIK_logo_07.jpg".
std::string frameName(int number) {
  char name[32];
  std::snprintf(name, sizeof name, kFramePattern, number);
  return name;
}

}  // namespace

engine::Scene* Intro::createScene() {
  const float scale = scaleForHeight(Parameters::getInstance()->visibleHeight);
  TextureLoader::loadSheet(kAtlas, kAtlasTexture);
  engine::Scene* scene = engine::Scene::create();
  if (Intro* layer = create(scale)) scene->addChild(layer);
  return scene;
}

void Intro::prefetchAtlasTexture() {
  engine::TextureCache::getInstance().prefetchImage(kAtlasTexture);
}

Intro* Intro::create(float scale) {
  auto* intro = new Intro();
  return engine::autoreleaseIf(intro, intro->init(scale));
}

// The listed heights do not all follow the formula: 750 gives 0.64 where dividing would give about
// 0.49, and 1242 gives 1 instead of about 0.81. Other heights scale in proportion to 1536, so 1080
// gives about 0.7.
float Intro::scaleForHeight(int visibleHeight) {
  switch (visibleHeight) {
    case 640:
    case 750:
      return 0.64f;
    case 768:
      return 0.5f;
    case 1242:
    case 1536:
      return 1.0f;
    default:
      return static_cast<float>(visibleHeight) / 1536.0f;
  }
}

bool Intro::init(float scale) {
  const Parameters* parameters = Parameters::getInstance();
  const auto width = static_cast<float>(parameters->visibleWidth);
  const auto height = static_cast<float>(parameters->visibleHeight);
  if (!initWithColor(engine::Color4B{255, 255, 255, 255}, width, height)) return false;

  // Without the atlas an empty sprite still runs the timeline, so the carousel still comes.
  engine::Sprite* logo = engine::Sprite::createWithSpriteFrameName(frameName(0));
  if (!logo) logo = engine::Sprite::create();
  logo->setAnchorPoint({0.5f, 0.5f});
  logo->setScale(scale);
  logo->setPosition(width * 0.5f, height * 0.5f);

  // The frames must be collected before the animation is built from them; the raw pointers below
  // borrow from the references held in the member.
  collectFrames();
  std::vector<engine::SpriteFrame*> animationFrames;
  for (const auto& frame : frames)
    animationFrames.push_back(frame.get());
  engine::Animation* animation =
      engine::Animation::createWithSpriteFrames(animationFrames, FRAME_SECONDS, 1);
  // With all 70 frames the callback comes after 0.8 + 70 × 0.033, about 3.11 seconds. It has to
  // set finished first, because openNextScene returns at once without it.
  logo->runAction(engine::Sequence::create(engine::DelayTime::create(STILL_SECONDS),
                                           engine::Animate::create(animation),
                                           engine::CallFunc::create([this] {
                                             finished = true;
                                             openNextScene();
                                           })));
  addChild(logo, 1, LOGO_TAG);
  // The timer counts apart from the sequence, so the jingle starts 0.3 seconds before the logo
  // begins to move.
  scheduleOnce([this](float dt) { playIntroMusic(dt); }, MUSIC_DELAY, "playIntroMusic");
  return true;
}

// A missing frame is skipped, not replaced by a blank, so the animation gets shorter: 60 frames
// found play for 1.98 seconds instead of 2.31. The later frames keep their order.
void Intro::collectFrames() {
  engine::SpriteFrameCache& cache = engine::SpriteFrameCache::getInstance();
  int missing = 0;
  for (int number = 0; number < FRAME_COUNT; ++number) {
    if (engine::SpriteFrame* frame = cache.getSpriteFrameByName(frameName(number)))
      frames.emplace_back(frame);
    else
      ++missing;
  }
  if (missing > 0)
    std::printf("Intro: %d of the %d logo frames are missing from %s\n", missing, FRAME_COUNT,
                kAtlas);
  std::fflush(stdout);
}

void Intro::playIntroMusic([[maybe_unused]] float dt) {
  AudioConstructor::effect("tobrik_audio", "SOUND_DESIGN");
}

// The guard makes a call before the end of the animation do nothing, so the scene cannot be
// replaced early through this public method.
void Intro::openNextScene() {
  if (!finished) return;
  engine::Director::getInstance()->replaceScene(Sets::createScene());
  // The logo plays once a run: its sheet goes with the intro (the intro's own references keep
  // the frames until it is gone), so its texture is not kept for the rest of the run.
  engine::SpriteFrameCache::getInstance().removeSpriteFramesFromFile(kAtlas);
}
