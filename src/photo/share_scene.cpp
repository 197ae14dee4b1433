/*
 * Builds the screen that turns a photo into a card with a name and an age, and renders a card node
 * to a file. One decoded texture feeds two pictures: the tilted card on screen and an export layer
 * at the photo's own resolution. Changes of name or age end in updateLabelOnPhoto, which writes
 * the text to both and keeps their scales in step. Colour, age and name are read from the settings
 * store while the controls are built and written back as they change. The controls have to exist
 * before the card's labels are filled, so init runs first.
 */
#include "photo/share_scene.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "app/fonts.h"
#include "app/localizable_string.h"
#include "app/parameters.h"
#include "audio/audio_constructor.h"
#include "engine/core/director.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/io/file_utils.h"
#include "engine/io/settings_store.h"
#include "engine/render/image.h"
#include "engine/render/render_texture.h"
#include "engine/render/texture2d.h"
#include "modelling/text_contrast.h"
#include "photo/photo_decoder.h"
#include "photo/photo_font.h"
#include "platform/photo_data.h"

namespace {

constexpr float kLabelSize = 80.5f;
constexpr float kAgeSize = 82;
constexpr float kNameSize = 88;

// The card colour stays the one the child picked (it is what the store keeps); what is written
// and drawn in it takes its readable shade, so a pink, orange, teal or lime name still reads on
// the white card and the pale page.
engine::Color3B inkOf(const engine::Color3B& c) {
  // Measured against white at the large-text contrast; a colour that already reads there comes
  // back unchanged.
  return text_contrast::readableOnWhite(c);
}

engine::Color4B opaqueInk(const engine::Color3B& c) {
  const engine::Color3B ink = inkOf(c);
  return {ink.r, ink.g, ink.b, 255};
}

// A control whose frame is missing still has a place, so the layout and hit tests hold.
engine::Sprite* frameSprite(const char* frame) {
  if (engine::Sprite* sprite = engine::Sprite::createWithSpriteFrameName(frame)) return sprite;
  engine::Log::diagnosticf("ShareScene", "the sprite frame %s is not loaded", frame);
  return engine::Sprite::create();
}

// The width as drawn: the content size leaves the node's own scale out, and the absolute value
// keeps a mirrored node's width positive. The shrinking loops below compare this with their
// limits.
float widthOf(const engine::Node* node) {
  return node->getContentSize().width * std::abs(node->getScaleX());
}

engine::SettingsStore& store() {
  return engine::SettingsStore::getInstance();
}

}  // namespace

// ---- creation ----

engine::Scene* ShareScene::createScene(PhotoData* photo) {
  // The photo is ours from here on, whatever happens to it.
  std::unique_ptr<PhotoData> owned(photo);
  // create() runs setupGUI, which loads the stored colour that getPhotoFromByteArray uses and
  // builds the container, name field and age label that placeCard and updateLabelOnPhoto need. The
  // order of these calls therefore matters.
  ShareScene* layer = create();
  if (!layer) return nullptr;
  // The null test comes first because the call reads through the pointer. On either failure the
  // caller gets no scene, and the photo's bytes are still freed on return.
  if (!owned || !layer->getPhotoFromByteArray(owned->buffer, owned->length)) return nullptr;
  // The texture is made by now, so the encoded bytes can go before the rest of the scene is put
  // together.
  owned.reset();
  layer->placeCard();
  layer->updateLabelOnPhoto();
  engine::Scene* scene = engine::Scene::create();
  scene->addChild(layer);
  return scene;
}

ShareScene* ShareScene::create() {
  auto* layer = new ShareScene();
  return engine::autoreleaseIf(layer, layer->init());
}

bool ShareScene::init() {
  const Parameters& p = *Parameters::getInstance();
  if (!initWithColor({255, 255, 255, 255}, float(p.visibleWidth), float(p.visibleHeight)))
    return false;
  AudioConstructor::stop();
  setupGUI();
  addListeners();
  return true;
}

bool ShareScene::getPhotoFromByteArray(const unsigned char* bytes, size_t count) {
  engine::Image* image = PhotoDecoder::decode(bytes, count);
  if (!image) return false;
  engine::Texture2D* texture = engine::Texture2D::createWithImage(image);
  if (!texture) {
    engine::Log::diagnostic("photo", "the photo could not be made into a texture; no card");
    return false;
  }
  const float w = float(texture->getPixelsWide());
  // The card's layout takes the photo as 960 units wide, and f converts those units to photo
  // pixels. A photo 1920 wide gives f = 2: it is shown at scale 0.5 on the card, while the export
  // layer below becomes 2080 x 2400.
  const float f = w / 960;
  photoFactor = f;
  const engine::Color4B color = opaqueInk(Parameters::getInstance()->photoTextColor);

  engine::Sprite* photo = engine::Sprite::createWithTexture(texture);
  photo->setScale(1 / f);
  photo->setPosition(639, 848);
  card = frameSprite("PhotoCardFrame.png");
  card->addChild(photo, -1);
  cardLabel = engine::Label::createWithTTF("", PHOTO_FONT, kLabelSize);
  cardLabel->setAnchorPoint({0, 0});
  cardLabel->setPosition(173, 218);
  // The card's labels start in the card colour the layout read from the store.
  cardLabel->setTextColor(color);
  card->addChild(cardLabel, 3, "text");

  // In layout units the export is 1040 x 1200: 40 on each side of the 960-wide photo and a strip
  // of 200 beneath it for the text and the logo. The photo itself is added unscaled, so it keeps
  // its resolution.
  exportLayer = engine::LayerColor::create({255, 255, 255, 255}, f * 1040, f * 1200);
  engine::Sprite* full = engine::Sprite::createWithTexture(texture);
  full->setAnchorPoint({0, 0});
  full->setPosition(f * 40, f * 200);
  exportLayer->addChild(full);
  exportLabel = engine::Label::createWithTTF("", PHOTO_FONT, kLabelSize);
  // The font size matches the card's label and f enlarges it, so the text takes the same share of
  // the photo's width in both pictures.
  exportLabel->setScale(f);
  exportLabel->setAnchorPoint({0, 0});
  exportLabel->setPosition(f * 54, f * 50);
  exportLabel->setTextColor(color);
  exportLayer->addChild(exportLabel, 3, "text");
  engine::Sprite* logo = frameSprite("TOBRIK.png");
  logo->setScale(f * 0.43f);
  logo->setPosition(f * 945, f * 102);
  exportLayer->addChild(logo);
  return true;
}

void ShareScene::placeCard() {
  card->setScale(kCardScale);
  card->setRotation(-5);
  card->setPosition(-369, 34);
  container->addChild(card.get(), 5);
  // Has to come last: it measures the card's corners in world coordinates, which depend on its
  // scale, tilt and position and on the container it was just added to.
  fitCardOnScreen();
}

// The layout's scale follows the screen width, so on screens wider than 4:3 the tilted card
// would stand taller than the screen and lose its top. There it is shrunk about its centre
// until it stands whole, a small margin in from the edges; elsewhere it keeps its scale.
void ShareScene::fitCardOnScreen() {
  const Parameters& p = *Parameters::getInstance();
  const float W = float(p.visibleWidth), H = float(p.visibleHeight);
  const float margin = H * kCardMargin;
  const engine::Size size = card->getContentSize();
  // Scaling leaves the anchor point where it is, so a smaller scale shortens each corner's
  // distance from it in proportion.
  const engine::Vec2 centre = card->convertToWorldSpace(card->getAnchorPointInPoints());
  float fit = 1.0f;
  // A corner d away from the centre may reach at most `room` in that direction.
  auto limit = [&fit](float d, float room) {
    // A corner 500 away with room for 400 asks for a scale factor of 0.8, and the smallest factor
    // asked for wins. A negative d is left to the call for the opposite direction; negative room
    // counts as 0.
    if (d > 0 && d > room) fit = std::min(fit, std::max(room, 0.0f) / d);
  };
  for (const engine::Vec2& corner :
       {engine::Vec2(0, 0), engine::Vec2(size.width, 0), engine::Vec2(0, size.height),
        engine::Vec2(size.width, size.height)}) {
    const engine::Vec2 d = card->convertToWorldSpace(corner) - centre;
    limit(d.x, W - margin - centre.x);
    limit(-d.x, centre.x - margin);
    limit(d.y, H - margin - centre.y);
    limit(-d.y, centre.y - margin);
  }
  // The distances were measured at kCardScale, so the factor applies to that scale and not to 1.
  if (fit < 1.0f) card->setScale(kCardScale * fit);
}

// ---- layout ----

void ShareScene::setupGUI() {
  Parameters& p = *Parameters::getInstance();
  const float W = float(p.visibleWidth), H = float(p.visibleHeight);
  const float b = p.layoutScale;

  engine::Sprite* background = engine::Sprite::create("Shared/GUI/BG_GREY_1.png");
  if (!background) background = engine::Sprite::create();
  background->setAnchorPoint({0, 0});
  background->setPosition(0, 0);
  const engine::Size bg = background->getContentSize();
  // The two axes stretch separately to cover the screen. The test avoids dividing by zero when the
  // image is missing and an empty sprite stands in.
  if (bg.width > 0 && bg.height > 0) background->setScale(W / bg.width, H / bg.height);
  addChild(background, 1);

  container = engine::Layer::create();
  container->setContentSize({2048, 1536});
  container->setAnchorPoint({0, 0});
  container->setIgnoreAnchorPointForPosition(false);
  // With its anchor at (0, 0), the container's origin lies at the middle of the screen. Its
  // children are placed from there: the card at x = -369 is left of the middle, the save button at
  // x = 721 right of it.
  container->setPosition(W / 2, H / 2);
  container->setScale(p.photoScale);
  addChild(container, 1);

  shareButton = frameSprite("SHARE.png");
  shareButton->setPosition(342, -384);
  container->addChild(shareButton, 11);
  saveButton = frameSprite("OK.png");
  saveButton->setPosition(721, -384);
  container->addChild(saveButton, 11);

  for (int i = 0; i < 8; ++i)
    tiles[i] = frameSprite(kTileFrames[i]);
  auto corner = [](engine::Sprite* tile, bool right, bool top) {
    const engine::Rect box = tile->getBoundingBox();
    return engine::Vec2(right ? box.getMaxX() : box.getMinX(), top ? box.getMaxY() : box.getMinY());
  };
  // The tiles form a ring: 0, 1, 2 along the top, 3 and 4 down the sides, 5, 6, 7 along the
  // bottom. Each one hangs on a measured corner of a tile placed before it, so they touch whatever
  // their picture sizes are, and the order of these lines matters.
  tiles[0]->setPosition(306, 381);
  tiles[1]->setAnchorPoint({0, 1});
  tiles[1]->setPosition(corner(tiles[0], true, true));
  tiles[2]->setAnchorPoint({0, 1});
  tiles[2]->setPosition(corner(tiles[1], true, true));
  tiles[3]->setAnchorPoint({0, 1});
  tiles[3]->setPosition(corner(tiles[0], false, false));
  tiles[4]->setAnchorPoint({1, 1});
  tiles[4]->setPosition(corner(tiles[2], true, false));
  tiles[5]->setAnchorPoint({0, 1});
  tiles[5]->setPosition(corner(tiles[3], false, false));
  tiles[6]->setAnchorPoint({0, 0});
  tiles[6]->setPosition(corner(tiles[5], true, false));
  tiles[7]->setAnchorPoint({0, 0});
  tiles[7]->setPosition(corner(tiles[6], true, false));
  for (engine::Sprite* tile : tiles)
    container->addChild(tile, 7);

  // What the last card was made with starts this one.
  p.photoTextColor =
      Parameters::getColorForKey(store().getIntegerForKey("PHOTOSHARE_COLOR_START", 0));
  // The clamp keeps a stored age within the range the buttons keep to; a stored -3 starts as 0.
  age = std::clamp(store().getIntegerForKey("PHOTOSHARE_AGE", 0), 0, kMaxAge);
  const std::string name = store().getStringForKey("PHOTOSHARE_NAME", "");
  const engine::Color4B color = opaqueInk(p.photoTextColor);

  underline = engine::LayerColor::create(color, kNameWidth, 4);
  underline->setAnchorPoint({0.5f, 0.5f});
  underline->setIgnoreAnchorPointForPosition(false);
  underline->setPosition(532, 157);
  container->addChild(underline, 0);
  // The name and age are laid out from this box, so it is read after the line is placed. The line
  // is 4 high about y = 157, so its lower edge is at 155: the name field stands on that edge and
  // the age hangs kAgeGap below it.
  const engine::Rect line = underline->getBoundingBox();

  ageLabel = engine::Label::createWithTTF("", PHOTO_FONT, kAgeSize);
  ageLabel->setAnchorPoint({0.5f, 1});
  ageLabel->setPosition(line.getMidX(), line.getMinY() - kAgeGap);
  ageLabel->setTextColor(color);
  showText(ageLabel, LocalizableString::get("YEARS_" + std::to_string(age)), kAgeSize);
  container->addChild(ageLabel, 0);

  plusButton = frameSprite("age_plus.png");
  // An anchor slightly outside the picture adds a gap of 3 % of the button's width; the minus
  // button mirrors this with 1.03.
  plusButton->setAnchorPoint({-0.03f, 0.4f});
  plusButton->setColor(inkOf(p.photoTextColor));
  container->addChild(plusButton, 0);
  minusButton = frameSprite("age_minus.png");
  minusButton->setAnchorPoint({1.03f, 0.4f});
  minusButton->setColor(inkOf(p.photoTextColor));
  container->addChild(minusButton, 0);
  // Needs both buttons, and the age label with its text already set, because the label's width
  // decides where they go.
  placeAgeButtons();

  // No fixed width: the field is as wide as its text, so it can be fitted to the underline.
  // Its height gives the text a 100-unit box to be centred in.
  const std::string placeholder = LocalizableString::get("Your_name");
  nameField = engine::TextField::create(placeholder, engine::Size(0, 100),
                                        engine::TextHAlignment::CENTER, PHOTO_FONT, kNameSize);
  nameField->setVerticalAlignment(engine::TextVAlignment::CENTER);
  nameField->setMaxLength(kMaxNameLength);
  nameField->setTextColor(color);
  nameField->setPlaceholderColor(color);
  nameField->setAnchorPoint({0.5f, 0});
  nameField->setPosition(line.getMidX(), line.getMinY());
  nameField->setDelegate(this);
  if (!name.empty()) nameField->setString(name);
  // For the text field this only picks the font: from the stored name, or from the placeholder
  // when there is none.
  showText(nameField, name.empty() ? placeholder : name, kNameSize);
  container->addChild(nameField, 0);
  fitNameField();

  backArrow = frameSprite("Button_ARROW.png");
  // The negative x scale mirrors the arrow picture left to right.
  backArrow->setScale(-b, b);
  // When the height is at most half the width, the arrow sits 30 layout units further in from both
  // edges. A 2000 x 1000 screen takes this branch, a 4:3 one the other.
  if (H / W <= 0.5f)
    backArrow->setPosition(b * 94, b * 128);
  else
    backArrow->setPosition(b * 64, b * 98);
  addChild(backArrow, 11);
}

void ShareScene::showText(engine::Label* label, const std::string& text, float size) {
  // The font is chosen anew for each text, since a new name may need another script, and the label
  // is reconfigured only when the file differs.
  const std::string font = PhotoFont::forText(text, size);
  if (label->getTTFConfig().fontFilePath != font) label->setTTFConfig({font, size});
  // A text field holds what the user typed, so its string is left alone and `text` serves only to
  // choose the font.
  if (!dynamic_cast<engine::TextField*>(label)) label->setString(text);
}

void ShareScene::placeAgeButtons() {
  const engine::Rect box = ageLabel->getBoundingBox();
  plusButton->setPosition(box.getMaxX() + kAgeGap, box.getMidY());
  minusButton->setPosition(box.getMinX() - kAgeGap, box.getMidY());
}

void ShareScene::fitNameField() {
  // Shrinks in steps of 0.1: a text 1.3 times too wide at scale 1 stops at 0.7. The floor of 0.15
  // ends the loop near 0.1, before the scale can reach zero or turn negative. Nothing here
  // enlarges the field again.
  while (widthOf(nameField) > kNameWidth && nameField->getScale() > 0.15f)
    nameField->setScale(nameField->getScale() - 0.1f);
}

engine::Rect ShareScene::nameFieldBox() const {
  // The box comes from the underline, not from the field, whose width follows its text: a short
  // name would otherwise leave very little to hit. It is in the container's coordinates.
  const engine::Rect line = underline->getBoundingBox();
  return {line.getMinX(), line.getMinY(), kNameWidth, 100};
}

// ---- the card's text, colour and age ----

void ShareScene::updateLabelOnPhoto() {
  // The card's label exists only once a photo has been loaded, while the name and age controls are
  // there from setupGUI on.
  if (!cardLabel) return;
  // The old scale has to be kept before the reset below, because the export label's new scale is
  // worked out from it.
  const float a = cardLabel->getScale();
  const std::string& name = nameField->getString();
  const std::string& ageText = ageLabel->getString();
  // Age 0 reads "0 years" in most languages: the card shows the name alone then.
  const bool ageShown = ageText.empty() || ageText[0] != '0';
  showText(cardLabel, ageShown ? name + " " + ageText : name, kLabelSize);
  store().setStringForKey("PHOTOSHARE_NAME", name);
  // Starting again from full size lets the text grow back after a long name is shortened.
  cardLabel->setScale(1.0f);
  while (widthOf(cardLabel) > kCardLabelWidth && cardLabel->getScale() > 0.15f)
    cardLabel->setScale(cardLabel->getScale() - 0.1f);
  showText(exportLabel, name + " " + ageText, kLabelSize);
  // Dividing by the card's old scale recovers the export label's base scale f. With f = 2 and the
  // card going from 1.0 to 0.8, this gives 2 / 1.0 * 0.8 = 1.6; going back to 1.0 gives 1.6 / 0.8
  // * 1.0 = 2. The loop above stops short of 0, so the division holds.
  exportLabel->setScale(exportLabel->getScale() / a * cardLabel->getScale());
}

void ShareScene::setColorText(const engine::Color3B& color) {
  Parameters::getInstance()->photoTextColor = color;
  // The key of the picked colour is stored, so setupGUI can turn it back into the same colour and
  // work out the shade again.
  store().setIntegerForKey("PHOTOSHARE_COLOR_START", Parameters::getKeyForColor(color));
  const engine::Color4B c = opaqueInk(color);
  ageLabel->setTextColor(c);
  plusButton->setColor(inkOf(color));
  minusButton->setColor(inkOf(color));
  // These two labels come with the photo and may still be null; the other controls are made in
  // setupGUI.
  if (cardLabel) cardLabel->setTextColor(c);
  if (exportLabel) exportLabel->setTextColor(c);
  nameField->setTextColor(c);
  nameField->setPlaceholderColor(c);
  underline->setColor(inkOf(color));
}

void ShareScene::agePlus(float) {
  // Runs as a repeating callback. The first tick that finds the button no longer held cancels the
  // schedule and leaves the age as it is.
  if (!plusHeld) {
    unschedule("agePlus");
    return;
  }
  click();
  // At kMaxAge a held button still clicks, but the age stays there.
  age = std::min(age + 1, kMaxAge);
  ageChanged();
}

void ShareScene::ageMinus(float) {
  if (!minusHeld) {
    unschedule("ageMinus");
    return;
  }
  click();
  // The age stops at 0 in the same way.
  age = std::max(age - 1, 0);
  ageChanged();
}

void ShareScene::ageChanged() {
  showText(ageLabel, LocalizableString::get("YEARS_" + std::to_string(age)), kAgeSize);
  // The label's new text comes first: its width moves the buttons, and updateLabelOnPhoto reads
  // the age text back from the label.
  placeAgeButtons();
  store().setIntegerForKey("PHOTOSHARE_AGE", age);
  updateLabelOnPhoto();
}

// ---- export ----

bool ShareScene::exportPhoto(engine::Node* node,
                             const std::function<void(const std::string&)>& done) {
  const engine::Size size = node->getContentSize();
  // Fractions of a pixel are dropped: a photo 1000 wide gives an export layer about 1083.33 wide,
  // rendered at 1083. An empty node fails the size test and ends in the diagnostic below.
  const int w = static_cast<int>(size.width), h = static_cast<int>(size.height);
  engine::RefPtr<engine::RenderTexture> target(w > 0 && h > 0 ? engine::RenderTexture::create(w, h)
                                                              : nullptr);
  if (!target) {
    engine::Log::diagnosticf("photo", "the card (%dx%d) could not be rendered; nothing exported", w,
                             h);
    return false;
  }
  target->render(node);
  const std::string path = engine::FileUtils::getInstance().getWritablePath() + kExportFile;
  // Written to a temporary file and renamed: the card before stays whole until this one is.
  if (!target->saveToFile(path)) {
    engine::Log::diagnostic(
        "photo", "the card could not be written to " + path + "; the earlier card is kept");
    return false;
  }
  // Called before this function returns, and only once the file is written; after a failure the
  // caller gets false and no callback.
  done(path);
  return true;
}

// ---- leaving ----

void ShareScene::closeScene() {
  // Leaving can be asked for more than once, and a second popScene would take the scene beneath
  // this one as well.
  if (closed) return;
  closed = true;
  unschedule("agePlus");
  unschedule("ageMinus");
  // The name field gives up the keyboard while the layer is still in place, before the scene is
  // popped.
  if (nameField) nameField->detachWithIME();
  engine::Director::getInstance()->popScene();
}

void ShareScene::click() const {
  AudioConstructor::getAudioAction("T1", "SOUND_DESIGN", false, 0, false, 1.0f);
}

void ShareScene::removeStaleExports() {
  const engine::FileUtils& files = engine::FileUtils::getInstance();
  // Built from the same folder and name that exportPhoto writes to, so the two have to change
  // together.
  files.removeStaleTemporaryFiles(files.getWritablePath() + kExportFile);
}
