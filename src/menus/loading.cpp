#include "menus/loading.h"

#include "app/fonts.h"
#include "app/localizable_string.h"
#include "app/parameters.h"
#include "engine/actions/instant_actions.h"
#include "engine/core/director.h"
#include "engine/core/scene.h"
#include "engine/nodes/label.h"
#include "engine/nodes/sprite.h"
#include "modelling/text_contrast.h"

engine::Scene* Loading::createScene(std::function<void()> callback) {
  engine::Scene* scene = engine::Scene::create();
  Loading* layer = create();
  // Without its layer the scene still hands over, so the child is never left on a blank screen.
  engine::Node* runner = layer ? static_cast<engine::Node*>(layer) : scene;
  if (layer) scene->addChild(layer);
  // The action runs in the scene's first frame, before that frame is drawn. The callback builds
  // the whole colours scene, so it waits for the start of the next frame: by then this screen
  // has been drawn and shown, and the child sees it for as long as the build takes.
  runner->runAction(engine::CallFunc::create([callback = std::move(callback)] {
    engine::Director::getInstance()->runOnMainThread(callback);
  }));
  return scene;
}

Loading* Loading::create() {
  auto* loading = new Loading();
  return engine::autoreleaseIf(loading, loading->init());
}

bool Loading::init() {
  const Parameters* parameters = Parameters::getInstance();
  if (!initWithColor(engine::Color4B{255, 255, 255, 255},
                     static_cast<float>(parameters->visibleWidth),
                     static_cast<float>(parameters->visibleHeight)))
    return false;
  setupGUI();
  return true;
}

void Loading::setupGUI() {
  const Parameters* parameters = Parameters::getInstance();
  const auto width = static_cast<float>(parameters->visibleWidth);
  const auto height = static_cast<float>(parameters->visibleHeight);

  if (engine::Sprite* background = engine::Sprite::create(BACKGROUND)) {
    background->setAnchorPoint({0, 0});
    background->setPosition(0, 0);
    const engine::Size size = background->getContentSize();
    if (size.width > 0 && size.height > 0)
      background->setScale(width / size.width, height / size.height);
    addChild(background, 1);
  }

  engine::Label* label =
      engine::Label::createWithTTF(LocalizableString::get("LOADING"), MENU_FONT, 156);
  label->setScale(parameters->layoutScale);
  label->setPosition(width * 0.5f, height * 0.5f);
  label->setColor(text_contrast::readableOnWhite({68, 203, 199}));
  addChild(label, 2);
}
