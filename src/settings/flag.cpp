/*
 * Turns one row of a fixed language table into a picture, a name and a hidden progress bar, then
 * drives the bar from two download events. AppSettings places and recolours the nodes and sets
 * waitingForDownload when a flag that needs a download is touched; until then both event handlers
 * return at once. Progress reports show and fill the bar, and a status ends the wait and settles
 * it. The listeners capture this object, so the destructor has to take them off.
 */
#include "settings/flag.h"

#include <array>

#include "engine/actions/delay_time.h"
#include "engine/actions/instant_actions.h"
#include "engine/actions/sequence.h"
#include "engine/core/director.h"
#include "engine/input/event_custom.h"
#include "engine/input/event_dispatcher.h"
#include "engine/input/event_listener_custom.h"
#include "modelling/status_bar.h"

namespace {

constexpr const char* kLatin = "Shared/Fonts/LondrinaSolidC-Regular.ttf";
constexpr float kLabelSize = 41;

// The first row doubles as the constructor's fallback, so its place matters.
const std::array<Flag::Language, 13> kLanguages{{
    {"EN", "Flag_US.png", "ENGLISH", kLatin, {230, 38, 58}},
    {"FR", "Flag_FR.png", "Français", kLatin, {0, 96, 188}},
    {"DE", "Flag_DE.png", "DEUTSCH", kLatin, {255, 71, 0}},
    {"RU", "Flag_RU.png", "РУССКИЙ", kLatin, {0, 139, 225}},
    {"CH", "Flag_CH.png", "汉语", "AsiatFonts/CH.ttf", {255, 0, 0}},
    {"SP", "Flag_SP.png", "Español", kLatin, {255, 215, 0}},
    {"IT", "Flag_IT.png", "ITALIANO", kLatin, {0, 181, 91}},
    {"PT", "Flag_PT.png", "Português", kLatin, {66, 164, 0}},
    {"UA", "Flag_UA.png", "УКРАЇНСЬКА", kLatin, {0, 184, 235}},
    {"JP", "Flag_JP.png", "日本語", "AsiatFonts/JP.ttf", {255, 0, 0}},
    {"KR", "Flag_KR.png", "한국어", "AsiatFonts/KR.ttf", {255, 0, 0}},
    {"SE", "Flag_SE.png", "Svenska", kLatin, {0, 184, 235}},
    {"BR", "Flag_BR.png", "Brasil", kLatin, {0, 184, 235}},
}};

}  // namespace

// Matches exactly, case included: "BR" is found, "br" gives null. The pointer is into static
// storage and stays valid for the whole run.
const Flag::Language* Flag::findLanguage(const std::string& code) {
  for (const Language& language : kLanguages)
    if (code == language.code) return &language;
  return nullptr;
}

Flag::Flag(const std::string& languageCode) : code(languageCode) {
  const Language* language = findLanguage(languageCode);
  // The fallback borrows only the first row's looks; code keeps the string that was passed in.
  if (!language) language = &kLanguages[0];
  color = language->color;
  engine::Sprite* picture = engine::Sprite::createWithSpriteFrameName(language->spriteFrame);
  if (!picture) picture = engine::Sprite::create();
  sprite = engine::RefPtr<engine::Sprite>(picture);
  label = engine::RefPtr<engine::Label>(
      engine::Label::createWithTTF(language->label, language->font, kLabelSize));
  label->setAnchorPoint({0.5f, 1});
  sprite->setGlobalZOrder(6);
  label->setGlobalZOrder(6);

  statusBar = StatusBar::createWithColor(color);
  if (statusBar) {
    statusBar->setVisible(false);
    // Measured in the bar's own heights: its bottom lies 4.5 and its top 3.5 heights below the
    // picture's lower edge.
    statusBar->setAnchorPoint({0, 4.5f});
    statusBar->setPosition(0, 0);
    sprite->addChild(statusBar);
  }

  engine::EventDispatcher& dispatcher = engine::Director::getInstance()->getEventDispatcher();
  statusListener = engine::RefPtr<engine::EventListenerCustom>(
      engine::EventListenerCustom::create("ANDROID_ODR_STATUS", [this](engine::EventCustom* e) {
        if (!waitingForDownload) return;
        const int* status = e->getInt();
        if (!status) status = static_cast<const int*>(e->getUserData());
        if (status) odrLoadingCompleted(*status);
      }));
  progressListener = engine::RefPtr<engine::EventListenerCustom>(
      engine::EventListenerCustom::create("ANDROID_ODR_PROGRESS", [this](engine::EventCustom* e) {
        if (!waitingForDownload) return;
        const float* value = e->getFloat();
        if (!value) value = static_cast<const float*>(e->getUserData());
        if (value) odrLoadingProgress(*value);
      }));
  // Fixed priority: a download keeps reporting while the panel is off the screen.
  dispatcher.addEventListenerWithFixedPriority(statusListener.get(), 1);
  dispatcher.addEventListenerWithFixedPriority(progressListener.get(), 1);
}

Flag::~Flag() {
  engine::EventDispatcher& dispatcher = engine::Director::getInstance()->getEventDispatcher();
  // Fixed-priority listeners belong to no node, so nothing else would remove them, and a later
  // event would call into a destroyed Flag.
  dispatcher.removeEventListener(statusListener.get());
  dispatcher.removeEventListener(progressListener.get());
}

void Flag::odrLoadingProgress(float value) {
  if (!statusBar) return;
  statusBar->setVisible(true);
  if (value != statusBar->getProgress()) statusBar->setProgressWithOutHide(value);
}

void Flag::odrLoadingCompleted(int status) {
  // Cleared ahead of the bar check, so the wait ends even without a bar; later progress is ignored
  // until the flag is chosen again.
  waitingForDownload = false;
  if (!statusBar) return;
  if (status == 2) {
    // Filled first, since the last progress report may have been under 1; the full bar then stays
    // for half a second.
    statusBar->setProgressWithOutHide(1);
    statusBar->runAction(
        engine::Sequence::create(engine::DelayTime::create(0.5f), engine::Hide::create()));
  } else if (status == 0) {
    statusBar->setVisible(false);
  } else if (status == 1) {
    statusBar->setVisible(false);
    statusBar->setProgressWithOutHide(0);
  }
}
