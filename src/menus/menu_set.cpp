/*
 * Builds one page of the set carousel: a title and, below it, a call to action, both under one
 * node. The set that is current invites the child to tap, while another set gets a gradient button
 * that opens or gets its app. The constructor makes the labels in the current language and keeps
 * pointers to them. After a language change relabel renews their text and font in place, leaving
 * the node and its positions alone.
 */
#include "menus/menu_set.h"

#include "app/fonts.h"
#include "app/localizable_string.h"
#include "app/parameters.h"
#include "engine/nodes/sprite.h"
#include "engine/render/gl_program_state.h"
#include "menus/set_list.h"
#include "modelling/text_contrast.h"
#include "platform/platform_bridge.h"

namespace {

engine::Vec4 channels(const std::string& hex) {
  const SetList::Rgb rgb = SetList::readColor(hex);
  return {rgb.r / 255.0f, rgb.g / 255.0f, rgb.b / 255.0f, 1.0f};
}

engine::Color3B onGround(const engine::Color3B& color) {
  return text_contrast::readableOn(color, MenuSet::TITLE_GROUND, text_contrast::LARGE_TEXT);
}

// Searches from the start again after each removal, so a prefix that forms when the text around a
// removed one closes up goes too.
std::string withoutImagePrefix(std::string name) {
  const std::string prefix = MenuSet::IMAGE_PREFIX;
  for (size_t at = name.find(prefix); at != std::string::npos; at = name.find(prefix))
    name.erase(at, prefix.size());
  return name;
}

void refont(engine::Label* label, float size) {
  label->setTTFConfig(engine::TTFConfig{MENU_FONT, size});
}

// A long title in a long language would run off the sides of a wide screen: it is made smaller
// until it fits within 1800 set-node units, which every screen shows whole.
void fitTitle(engine::Label* label) {
  // Going back to full size first lets a title grow again when relabel gives it a shorter text. A
  // title 2200 units wide shrinks in steps of 0.05 to 0.8, where it measures 1760. Near 0.2 the
  // loop gives up, even if the title is still too wide.
  label->setScale(1.0f);
  while (label->getContentSize().width * label->getScale() > MenuSet::TITLE_WIDTH &&
         label->getScale() > 0.2f)
    label->setScale(label->getScale() - 0.05f);
}

}  // namespace

MenuSet::MenuSet(const std::string& setName, const std::string& colorHex, float titleX,
                 float titleY, float visibleHeight, float setScale, bool isCurrent,
                 float groupBottomY, const std::string& startColor, const std::string& endColor,
                 int id)
    : setId(id), current(isCurrent), name(setName), nameX(titleX), nameY(titleY) {
  const SetList::Rgb rgb = SetList::readColor(colorHex);
  color = {rgb.r, rgb.g, rgb.b};
  // Half the screen height is turned into the set node's own units, measured down from its middle:
  // a height of 1536 at setScale 0.5 gives −1536.
  bottomY = -(visibleHeight * 0.5f) / setScale;

  // A picture title still gets a label, an empty one with the image as its child, so hiding or
  // moving nameLabel works alike for both kinds. If the image cannot be loaded, the title stays
  // blank.
  if (name.find(IMAGE_PREFIX) != std::string::npos) {
    nameLabel = engine::Label::createWithTTF("", MENU_FONT, 210);
    if (engine::Sprite* image = engine::Sprite::create(withoutImagePrefix(name)))
      nameLabel->addChild(image);
  } else {
    nameLabel = engine::Label::createWithTTF(LocalizableString::get(name), MENU_FONT, 210);
    fitTitle(nameLabel);
  }
  nameLabel->setAlignment(engine::TextHAlignment::CENTER);
  nameLabel->setVisible(false);
  nameLabel->setColor(onGround(color));
  // The title begins hidden and 2000 units above nameY; the button below likewise begins 2000
  // units under bottomY.
  nameLabel->setPosition(nameX, nameY + 2000);

  const Parameters* parameters = Parameters::getInstance();
  if (!current) {
    engine::Sprite* button = engine::Sprite::createWithSpriteFrameName("buttonSet-gr.png");
    if (!button) button = engine::Sprite::create();
    if (engine::GLProgramState* state =
            engine::GLProgramState::getOrCreateWithGLProgramName(GRADIENT_PROGRAM)) {
      state->setUniformVec4("startColor", channels(startColor));
      state->setUniformVec4("endColor", channels(endColor));
      button->setGLProgramState(state);
    }
    button->setBlendFunc(engine::BlendFunc::ALPHA_NON_PREMULTIPLIED);
    button->setPosition(ctaX, bottomY - 2000);
    // The answer is kept in installed, so relabel picks the same word again without asking the
    // platform.
    installed = PlatformBridge::canOpenApp(Parameters::getSetLinkByName(name, true).c_str());
    buttonLabel = engine::Label::createWithTTF(LocalizableString::get(installed ? "OPEN" : "GET"),
                                               MENU_FONT, 75);
    buttonLabel->setAlignment(engine::TextHAlignment::CENTER);
    const engine::Size size = button->getContentSize();
    // The label is a child of the button, so this is in the button's own coordinates: a 200 by 100
    // button puts it at (100, 75).
    buttonLabel->setPosition(size.width * 0.5f, size.height * 0.75f);
    button->addChild(buttonLabel);
    callToAction = button;
  } else {
    // Screens at least twice as wide as high get half the font size: 1080 by 2160 gives 50, while
    // 1536 by 2048 gives 100.
    const float f = static_cast<float>(parameters->visibleHeight) /
                                static_cast<float>(parameters->visibleWidth) <=
                            0.5f
                        ? 0.5f
                        : 1.0f;
    engine::Label* invitation =
        engine::Label::createWithTTF(LocalizableString::get("TAPTOCLAY"), MENU_FONT, 100 * f);
    invitation->setAlignment(engine::TextHAlignment::CENTER);
    // Halfway between the bottom of the group and the bottom of the screen: −400 and −1536 give
    // −968.
    invitation->setPosition(ctaX, (groupBottomY + bottomY) * 0.5f);
    invitation->setOpacity(0);
    invitation->setColor(onGround(color));
    callToAction = invitation;
  }

  node = engine::Node::create();
  node->addChild(nameLabel, 0);
  // The higher z order draws the call to action over the title.
  node->addChild(callToAction, 15);
}

void MenuSet::relabel() {
  if (name.find(IMAGE_PREFIX) == std::string::npos) {  // a picture title has no text
    nameLabel->setString(LocalizableString::get(name));
    refont(nameLabel, nameLabel->getTTFConfig().fontSize);
    // The fit comes last because the width depends on both the new text and the font.
    fitTitle(nameLabel);
  }
  // buttonLabel is set only for a set that is not current; otherwise callToAction is itself the
  // invitation label, which the cast recovers.
  if (buttonLabel) {
    buttonLabel->setString(LocalizableString::get(installed ? "OPEN" : "GET"));
    refont(buttonLabel, buttonLabel->getTTFConfig().fontSize);
  } else if (auto* invitation = dynamic_cast<engine::Label*>(callToAction)) {
    invitation->setString(LocalizableString::get("TAPTOCLAY"));
    refont(invitation, invitation->getTTFConfig().fontSize);
  }
}
