/*
 * Builds an opaque page with a row of social buttons, two website pictures and a support
 * paragraph, and turns touches on them into opened addresses. A touch that begins on an element
 * only sets its pressed flag; the action runs in onTouchEnded, and only if the finger lifts over
 * the same element. Addresses come from the deployment settings by key, except for one button,
 * which pushes SubscribeScene. Closing pops the scene, which uncovers the one that pushed it.
 */
#include "settings/info_scene.h"

#include <string>

#include "app/deployment_settings.h"
#include "app/fonts.h"
#include "app/localizable_string.h"
#include "audio/audio_constructor.h"
#include "engine/core/director.h"
#include "engine/core/scene.h"
#include "engine/input/event_dispatcher.h"
#include "engine/input/event_listener_keyboard.h"
#include "engine/input/event_listener_touch_one_by_one.h"
#include "engine/input/touch.h"
#include "engine/services/analytics.h"
#include "engine/services/url_opener.h"
#include "settings/settings_layout.h"
#include "settings/settings_widgets.h"
#include "settings/subscribe_scene.h"

// Row i is tied by index to xs[i], buttons[i], labels[i] and socialPressed[i], so the order here
// is the order on screen, left to right. A null address key marks the button that opens a scene
// instead of an address.
const std::array<InfoScene::Social, InfoScene::SOCIAL_COUNT> InfoScene::SOCIALS{{
    {"Social_F.png", "LIKE_TOBRIK", "FACEBOOK", "Facebook"},
    {"Social_M.png", "SUBSCRIBE", nullptr, "Email"},
    {"Social_S.png", "RATE_US", "GAME_STORE_PAGE", "AppStore"},
    {"Social_Y.png", "OUR_CHANNEL", "YOUTUBE", "YouTube"},
    {"Social_T.png", "FOLLOW_US", "TWITTER", "Twitter"},
}};
const engine::Color3B InfoScene::TEXT_COLOR{124, 144, 154};

namespace {

bool contains(const engine::Node* node, const engine::Vec2& point) {
  return node && node->getBoundingBox().containsPoint(point);
}

}  // namespace

// The address printed here comes from SUPPORT_EMAIL, while a tap on the paragraph opens
// SUPPORT_MAIL; a new contact address means changing both.
std::string InfoScene::supportText() {
  const std::string mail = DeploymentSettings::getInstance().getValue("SUPPORT_EMAIL");
  return "Questions, ideas or something not working?\nWrite to us at " + mail +
         "\n\n© 2026 GLEBNIK. All rights reserved.\nGLEBNIK and its characters are\n"
         "trademarks of their maker.";
}

engine::Scene* InfoScene::createScene() {
  engine::Scene* scene = engine::Scene::create();
  if (InfoScene* layer = create()) scene->addChild(layer);
  return scene;
}

InfoScene* InfoScene::create() {
  auto* layer = new InfoScene();
  return engine::autoreleaseIf(layer, layer->initScene());
}

bool InfoScene::initScene() {
  if (!SettingsLayout::current().cover(this, 255)) return false;
  setupGUI();
  addListeners();
  return true;
}

// The buttons stand 317 design units apart: a longer name (Russian, Ukrainian) breaks at its
// blanks onto more lines to keep a gap from the next one; one that still does not fit without
// cutting a word stays on one line and shrinks.
void InfoScene::fitName(engine::Label* label, float k) {
  label->setScale(k);
  const std::string text = label->getString();
  // Content size ignores the node's scale, so the width is compared in design units, like the 317
  // between buttons.
  if (label->getContentSize().width <= LABEL_ROOM) return;
  if (text.find(' ') != std::string::npos) {
    label->setDimensions(LABEL_ROOM, 0);
    std::string rejoined;
    // A word cut across two lines gains a blank when the lines are joined: "ABCDEF GH" laid out as
    // "ABC" and "DEF GH" comes back as "ABC DEF GH", which differs from the text.
    for (const std::string& line : label->getLayout().lines)
      rejoined += (rejoined.empty() ? "" : " ") + line;
    if (rejoined == text) return;  // broken at blanks only
    // The wrap is undone before measuring, or the width below would be that of the wrapped block
    // and not of the whole line.
    label->setDimensions(0, 0);
  }
  label->setScale(k * LABEL_ROOM / label->getContentSize().width);
}

void InfoScene::setupGUI() {
  const SettingsLayout layout = SettingsLayout::current();
  const float k = layout.design;
  const float cx = layout.centreX;
  const float cy = layout.centreY;

  closeButton = layout.homeButton();
  addChild(closeButton, 11);

  title = layout.title("INFO", 203, TEXT_COLOR, layout.layoutScale, layout.height - 100 * k);
  addChild(title, 20);

  const float xs[SOCIAL_COUNT] = {-634, -317, 0, 317, 634};
  for (size_t i = 0; i < SOCIAL_COUNT; ++i) {
    buttons[i] = settings_widgets::frameOrEmpty(SOCIALS[i].spriteFrame);
    buttons[i]->setScale(k);
    buttons[i]->setPosition(cx + xs[i] * k, cy + 82 * k);
    addChild(buttons[i], 11);
    labels[i] =
        engine::Label::createWithTTF(LocalizableString::get(SOCIALS[i].labelKey), MENU_FONT, 41);
    labels[i]->setColor(TEXT_COLOR);
    labels[i]->setAlignment(engine::TextHAlignment::CENTER);
    fitName(labels[i], k);
    // Anchored at the top, so a name on two lines grows downwards and the first lines stay level.
    labels[i]->setAnchorPoint({0.5f, 1});
    labels[i]->setPosition(buttons[i]->getPositionX(), cy - 65 * k);
    addChild(labels[i], 20);
  }

  // The hand, logo and paragraph are placed from the bottom edge, the button row from the centre,
  // so the space between them changes with the screen's height.
  hand = settings_widgets::frameOrEmpty("Info_TOBRIK_hand.png");
  hand->setScale(k);
  hand->setPosition(cx - 661 * k, 62 * k);
  addChild(hand, 11);
  logo = settings_widgets::frameOrEmpty("Info_TOBRIK_logo.png");
  logo->setScale(k);
  logo->setPosition(cx - 360 * k, 165 * k);
  addChild(logo, 11);

  // Always the English paragraph, so always the Latin menu font: the Japanese one has no "©".
  supportLabel =
      engine::Label::createWithTTF(LocalizableString::get(supportText()), kLatinMenuFont, 30);
  supportLabel->setColor(TEXT_COLOR);
  supportLabel->setScale(k);
  supportLabel->setAnchorPoint({0, 1});
  supportLabel->setPosition(cx - 88 * k, 235 * k);
  addChild(supportLabel, 20);
}

void InfoScene::addListeners() {
  engine::EventDispatcher& dispatcher = engine::Director::getInstance()->getEventDispatcher();
  engine::EventListenerTouchOneByOne* touches = engine::EventListenerTouchOneByOne::create();
  touches->setSwallowTouches(true);
  touches->onTouchBegan = [this](engine::Touch* t, engine::Event* e) { return onTouchBegan(t, e); };
  touches->onTouchEnded = [this](engine::Touch* t, engine::Event* e) { onTouchEnded(t, e); };
  // Without this a cancelled press would stay set and could fire when a later touch lifts over
  // that element.
  touches->onTouchCancelled = [this](engine::Touch*, engine::Event*) { clearPressed(); };
  dispatcher.addEventListenerWithSceneGraphPriority(touches, this);
  engine::EventListenerKeyboard* keys = engine::EventListenerKeyboard::create();
  keys->onKeyReleased = [this](engine::EventKeyboard::KeyCode key, engine::Event*) {
    onKeyReleased(key);
  };
  dispatcher.addEventListenerWithSceneGraphPriority(keys, this);
}

bool InfoScene::onWebsite(const engine::Vec2& point) const {
  return contains(hand, point) || contains(logo, point);
}

bool InfoScene::onTouchBegan(engine::Touch* touch, engine::Event*) {
  // Two fingers are accepted, but they share one set of flags: a lift by either clears every
  // press.
  if (touch->getId() > 1) return false;
  const engine::Vec2 point = touch->getLocation();
  // The first match wins, so one touch sets at most one flag: close, then the social buttons, the
  // pictures, the paragraph.
  bool* pressed = nullptr;
  if (contains(closeButton, point)) {
    pressed = &closePressed;
  } else {
    for (size_t i = 0; i < SOCIAL_COUNT && !pressed; ++i)
      if (contains(buttons[i], point)) pressed = &socialPressed[i];
    if (!pressed && onWebsite(point)) pressed = &websitePressed;
    if (!pressed && contains(supportLabel, point)) pressed = &supportPressed;
  }
  if (pressed) {
    *pressed = true;
    AudioConstructor::effect("T1", "SOUND_DESIGN");
  }
  return true;
}

void InfoScene::onTouchEnded(engine::Touch* touch, engine::Event*) {
  const engine::Vec2 point = touch->getLocation();
  if (closePressed && contains(closeButton, point)) {
    clearPressed();
    closeScene();
    return;
  }
  const DeploymentSettings& settings = DeploymentSettings::getInstance();
  bool opened = false;
  for (size_t i = 0; i < SOCIAL_COUNT && !opened; ++i) {
    if (!socialPressed[i] || !contains(buttons[i], point)) continue;
    opened = true;
    openSocial(i);
  }
  if (!opened && websitePressed && onWebsite(point)) {
    engine::UrlOpener::getInstance().open(settings.getAddress("WEBSITE"));
    engine::Analytics::getInstance().logEvent("Open Link",
                                              {{"dest", settings.getValue("ANALYTICS_DEST")}});
  }
  if (supportPressed && contains(supportLabel, point))
    engine::UrlOpener::getInstance().open(settings.getAddress("SUPPORT_MAIL"));
  clearPressed();
}

void InfoScene::openSocial(size_t i) {
  const Social& social = SOCIALS[i];
  if (social.addressKey)
    engine::UrlOpener::getInstance().open(
        DeploymentSettings::getInstance().getAddress(social.addressKey));
  else
    engine::Director::getInstance()->pushScene(SubscribeScene::createScene());
  // Logged for the subscribe button too, although no address is opened for it.
  engine::Analytics::getInstance().logEvent("Open Link", {{"dest", social.dest}});
}

void InfoScene::clearPressed() {
  closePressed = websitePressed = supportPressed = false;
  socialPressed.fill(false);
}

void InfoScene::onKeyReleased(engine::EventKeyboard::KeyCode key) {
  if (key == engine::EventKeyboard::KeyCode::KEY_BACK ||
      key == engine::EventKeyboard::KeyCode::KEY_ESCAPE)
    closeScene();
}

void InfoScene::closeScene() {
  // Closing twice, say by the button and the back key before the scene is gone, would pop the
  // scene underneath as well. The flag is never reset, as each opening builds a new layer.
  if (leaving) return;
  leaving = true;
  engine::Director::getInstance()->popScene();
}
