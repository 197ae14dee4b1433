/*
 * Runs the sign-up form from typed address to answer. Touches set a pressed flag when they begin
 * and act when they end; a tap on the button checks the address, builds the request and sends it,
 * and onResponse turns the answer into a message or the thank-you state. The button's label
 * decides what its next tap does. Two things guard against late events: the leaving flag, which
 * lets the scene close once, and the alive token, which each request carries as its owner.
 */
#include "settings/subscribe_scene.h"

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
#include "engine/net/http_client.h"
#include "engine/net/http_request.h"
#include "engine/net/http_response.h"
#include "modelling/text_contrast.h"
#include "settings/newsletter_request.h"
#include "settings/settings_layout.h"
#include "settings/settings_widgets.h"

// The game's teal and a soft red, each in the lightest shade that reads on the white page: the
// pure ones are about 2:1 and a parent strains to read the invitation and the errors.
const engine::Color3B SubscribeScene::NORMAL_COLOR =
    text_contrast::readableOnWhite(engine::Color3B{68, 203, 199});
const engine::Color3B SubscribeScene::ERROR_COLOR =
    text_contrast::readableOnWhite(engine::Color3B{255, 126, 117});

namespace {

// The field's text and placeholder colours are given with an alpha, while the palette above has
// none.
engine::Color4B opaque(const engine::Color3B& c) {
  return {c.r, c.g, c.b, 255};
}

}  // namespace

engine::Scene* SubscribeScene::createScene() {
  engine::Scene* scene = engine::Scene::create();
  // If the layer cannot be made, the caller still gets a scene, only an empty one.
  if (SubscribeScene* layer = create()) scene->addChild(layer);
  return scene;
}

SubscribeScene* SubscribeScene::create() {
  auto* layer = new SubscribeScene();
  return engine::autoreleaseIf(layer, layer->initScene());
}

SubscribeScene::~SubscribeScene() {
  // closeScene has usually dropped the token already; this covers a scene destroyed without it.
  // The field holds a pointer back to this object as its delegate, so that is cleared before the
  // object goes.
  alive.reset();
  if (field) field->setDelegate(nullptr);
}

bool SubscribeScene::initScene() {
  // The sheet comes first: if it fails, nothing is built and no listener is registered.
  if (!SettingsLayout::current().cover(this, 255)) return false;
  setupGUI();
  addListeners();
  return true;
}

void SubscribeScene::setupGUI() {
  const SettingsLayout layout = SettingsLayout::current();
  const float k = layout.design;
  const float cx = layout.centreX;
  const float cy = layout.centreY;

  closeButton = layout.homeButton();
  addChild(closeButton, 11);

  // The container's origin is the screen's centre and its scale is the design scale, so its
  // children are placed in design units from the middle. On a screen 1024 wide k is 0.5, and the
  // title's x of -792 lands at 512 - 396 = 116.
  container = engine::LayerColor::create(engine::Color4B{0, 0, 0, 0}, 0, 0);
  container->setScale(k);
  container->setPosition(cx, cy);
  addChild(container, 10);

  auto text = [this](const std::string& key, float size, float x, float y) {
    engine::Label* label =
        engine::Label::createWithTTF(LocalizableString::get(key), MENU_FONT, size);
    label->setColor(NORMAL_COLOR);
    label->setAnchorPoint({0, 1});
    label->setPosition(x, y);
    container->addChild(label, 20);
    return label;
  };
  title = text("JOIN_US", 80, -792, 404);
  message = text("Parents_get_news_clay_ideas_and_updates", 50, -792, 311);
  welcome = text("Well_send_you_a_welcome_email_in_just_a_moment", 50, -792, 170);
  // Shown only once the service has accepted the address.
  welcome->setVisible(false);

  form = settings_widgets::frameOrEmpty("subscribeform.png");
  form->setAnchorPoint({0, 1});
  form->setPosition(-796, 141);
  container->addChild(form, 3);
  const engine::Size box = form->getContentSize();
  field = engine::TextField::create(LocalizableString::get("Your_e-mail"),
                                    {box.width * 0.9f, box.height}, engine::TextHAlignment::LEFT,
                                    MENU_FONT, 50);
  field->setAlignment(engine::TextHAlignment::LEFT, engine::TextVAlignment::CENTER);
  field->setTextColor(opaque(NORMAL_COLOR));
  field->setPlaceholderColor(opaque(NORMAL_COLOR));
  // Room for any deliverable address, and no more.
  field->setMaxLength(NewsletterRequest::MAX_ADDRESS_LENGTH);
  // A negative anchor moves the field right by a tenth of its own width. In a form 1000 wide the
  // field is 900 wide and runs from 90 to 990, which leaves a margin on both sides.
  field->setAnchorPoint({-0.1f, 0});
  field->setPosition(0, 0);
  field->setDelegate(this);
  form->addChild(field, 0);

  button = settings_widgets::frameOrEmpty("buttonNarrow.png");
  button->setPosition(-573, -101);
  container->addChild(button, 11);
  buttonLabel = engine::Label::createWithTTF(LocalizableString::get("SUBSCRIBE"), MENU_FONT, 51);
  buttonLabel->setPosition(button->getPosition());
  container->addChild(buttonLabel, 20);

  // The picture is a child of the scene, not of the container, so its scale and offsets are
  // multiplied by k by hand. If the file does not load, the page goes without it.
  engine::Sprite* picture =
      engine::Sprite::create("Shared/Textures/Subscribe/Subscribe_Rainbow.jpg");
  if (picture) {
    picture->setScale(k);
    picture->setPosition(cx + 272 * k, cy - 48 * k);
    addChild(picture, 1);
  }
}

void SubscribeScene::addListeners() {
  engine::EventDispatcher& dispatcher = engine::Director::getInstance()->getEventDispatcher();
  engine::EventListenerTouchOneByOne* touches = engine::EventListenerTouchOneByOne::create();
  touches->setSwallowTouches(true);
  touches->onTouchBegan = [this](engine::Touch* t, engine::Event* e) { return onTouchBegan(t, e); };
  touches->onTouchEnded = [this](engine::Touch* t, engine::Event* e) { onTouchEnded(t, e); };
  // A cancelled touch gets no release here, so the flags are cleared to keep an old press from
  // counting towards a later one.
  touches->onTouchCancelled = [this](engine::Touch*, engine::Event*) {
    closePressed = formPressed = buttonPressed = false;
  };
  dispatcher.addEventListenerWithSceneGraphPriority(touches, this);
  engine::EventListenerKeyboard* keys = engine::EventListenerKeyboard::create();
  keys->onKeyReleased = [this](engine::EventKeyboard::KeyCode key, engine::Event*) {
    onKeyReleased(key);
  };
  dispatcher.addEventListenerWithSceneGraphPriority(keys, this);
}

void SubscribeScene::showMessage(const std::string& key, const engine::Color3B& color) {
  message->setString(LocalizableString::get(key));
  message->setColor(color);
}

// Each refusal returns before a request is made, so requestsSent counts only requests handed to
// the client. The address is checked first, so a mistyped one is reported as such even when no
// service is configured.
void SubscribeScene::subscribeButtonPressed() {
  const std::string email = field->getString();
  if (!NewsletterRequest::isValidEmail(email)) {
    showMessage("That_email_looks_funny_Sure_its_right", ERROR_COLOR);
    return;
  }
  const DeploymentSettings& settings = DeploymentSettings::getInstance();
  const std::string endpoint = settings.getAddress(NewsletterRequest::ENDPOINT_KEY);
  if (endpoint.empty()) {
    // No service configured: the same failure a parent would see with no connection.
    showMessage("Ooops_Something_went_wrong_Please_try_again_later", ERROR_COLOR);
    return;
  }
  engine::HttpRequest* request = engine::HttpRequest::create();
  request->setRequestType(engine::HttpRequest::Type::GET);
  request->setUrl(
      NewsletterRequest::buildUrl(endpoint, settings.getValue(NewsletterRequest::ACCOUNT_KEY),
                                  settings.getValue(NewsletterRequest::LIST_KEY), email));
  request->setTimeout(NewsletterRequest::TIMEOUT_SECONDS);
  request->setMaxResponseBytes(NewsletterRequest::MAX_ANSWER_BYTES);
  request->setTag("newsletter");
  // The callback below captures a bare `this`, which is good only while the scene lives. Without
  // the owner, an answer arriving late would call into a deleted object.
  request->setOwner(alive);
  request->setResponseCallback([this](engine::HttpClient* client, engine::HttpResponse* response) {
    onResponse(client, response);
  });
  engine::HttpClient::getInstance()->send(request);
  ++requestsSent;
}

void SubscribeScene::onResponse(engine::HttpClient*, engine::HttpResponse* response) {
  // The scene may be closing but not yet destroyed, and its labels should not change then.
  if (leaving) return;
  // No response object counts as status 0, which classify reports as FAILED.
  const long status = response ? response->getResponseCode() : 0;
  const std::string body = response ? response->getResponseData() : std::string();
  switch (NewsletterRequest::classify(status, body)) {
    case NewsletterRequest::Answer::FAILED:
      showMessage("Ooops_Something_went_wrong_Please_try_again_later", ERROR_COLOR);
      break;
    case NewsletterRequest::Answer::ALREADY_SUBSCRIBED:
      showMessage("Looks_like_youre_already_signed_up", ERROR_COLOR);
      break;
    // Hiding the form also stops it taking taps, because inContainer refuses invisible nodes. The
    // keyboard is put away since there is nothing left to type, and the OK label makes the
    // button's next tap close the scene.
    case NewsletterRequest::Answer::SUBSCRIBED:
      title->setString(LocalizableString::get("THANK_YOU_FOR_SUBSCRIBE"));
      message->setVisible(false);
      form->setVisible(false);
      field->detachWithIME();
      welcome->setVisible(true);
      buttonLabel->setString(LocalizableString::get("OK"));
      break;
    case NewsletterRequest::Answer::OTHER:
      break;
  }
}

// ---- the field's delegate ---------------------------------------------------------------------

bool SubscribeScene::onTextFieldAttachWithIME(engine::TextField*) {
  // Going back to the field replaces an earlier error with the invitation, in its normal colour.
  showMessage("Parents_get_news_clay_ideas_and_updates", NORMAL_COLOR);
  return false;
}

bool SubscribeScene::onTextFieldDetachWithIME(engine::TextField*) {
  return false;
}

bool SubscribeScene::onTextFieldInsertText(engine::TextField*, const std::string&) {
  return false;
}

bool SubscribeScene::onTextFieldDeleteBackward(engine::TextField*, const std::string&) {
  return false;
}

bool SubscribeScene::onDraw(engine::TextField*) {
  return false;
}

// ---- touches ----------------------------------------------------------------------------------

bool SubscribeScene::inContainer(const engine::Node* node, const engine::Vec2& point) const {
  // A bounding box is in its parent's coordinates, so the point is converted into the container's
  // space first. This holds only for direct children of the container, such as the form and the
  // button.
  return node && node->isVisible() &&
         node->getBoundingBox().containsPoint(container->convertToNodeSpace(point));
}

bool SubscribeScene::onTouchBegan(engine::Touch* touch, engine::Event*) {
  // Only touch ids 0 and 1 are followed; further fingers are ignored.
  if (touch->getId() > 1) return false;
  // Any accepted touch puts the keyboard away, even one on the form; releasing on the form brings
  // it back.
  field->detachWithIME();
  const engine::Vec2 point = touch->getLocation();
  bool* pressed = nullptr;
  // The close button is a child of the scene itself, so it is tested with the unconverted point.
  // It is tested first, and one touch sets at most one flag.
  if (closeButton->getBoundingBox().containsPoint(point))
    pressed = &closePressed;
  else if (inContainer(form, point))
    pressed = &formPressed;
  else if (inContainer(button, point))
    pressed = &buttonPressed;
  if (pressed) {
    *pressed = true;
    AudioConstructor::effect("T1", "SOUND_DESIGN");
  }
  // Claimed even when nothing was hit, so the sheet takes the touch.
  return true;
}

void SubscribeScene::onTouchEnded(engine::Touch* touch, engine::Event*) {
  const engine::Vec2 point = touch->getLocation();
  // A tap counts only if it began and ended on the same element. The results are worked out before
  // the flags are cleared, and the flags are cleared before anything acts on them.
  const bool close = closePressed && closeButton->getBoundingBox().containsPoint(point);
  const bool onForm = formPressed && inContainer(form, point);
  const bool onButton = buttonPressed && inContainer(button, point);
  closePressed = formPressed = buttonPressed = false;
  if (close) {
    closeScene();
  } else if (onForm) {
    field->attachWithIME();
  } else if (onButton) {
    // The label is the only record that the sign-up succeeded. It was set from the same
    // string-table key, so the comparison works in whatever language is shown.
    if (buttonLabel->getString() == LocalizableString::get("OK"))
      closeScene();
    else
      subscribeButtonPressed();
  }
}

void SubscribeScene::onKeyReleased(engine::EventKeyboard::KeyCode key) {
  if (key == engine::EventKeyboard::KeyCode::KEY_BACK ||
      key == engine::EventKeyboard::KeyCode::KEY_ESCAPE)
    closeScene();
}

void SubscribeScene::onExit() {
  // Puts the keyboard away even when the scene leaves the stage by a route other than closeScene.
  if (field) field->detachWithIME();
  engine::LayerColor::onExit();
}

void SubscribeScene::closeScene() {
  // A tap and the back key can both ask to close. A second popScene would also remove the scene
  // underneath.
  if (leaving) return;
  leaving = true;
  // Answers still on their way are dropped from here on.
  alive.reset();
  if (field) field->detachWithIME();
  engine::Director::getInstance()->popScene();
}
