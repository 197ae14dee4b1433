// ParalaxSprite: one card of the set carousel — a decoration of a set, or a character the child
// can choose. In the set view it is a flat picture (with a blurred quarter-size copy for when its
// set is far from the centre) that shifts by its parallax factor as the set moves. A character
// card also holds the character view: the turning figure ("F360"), the idle animation
// ("Animation"), the localised name and the download progress bar; two actions turn the card
// into that view and back.
//
// Children: picture (z 0), blurred (z 1), holder (z 2). The card is drawn at carouselScale, so
// positions inside the holder and the scales of its name and bar are divided by it.
// The card listens to "ANDROID_ODR_STATUS" and "ANDROID_ODR_PROGRESS" only while it waits for
// its resources (startLoadODR), and posts "OPEN_CHAR" with its name ("Bunny") when they are
// there. Builds on the engine's sprites, labels, actions and events, the string table, the fonts,
// Parameters and StatusBar. Engine thread only.
#pragma once

#include <string>
#include <vector>

#include "engine/core/ref_ptr.h"
#include "engine/nodes/label.h"
#include "engine/nodes/sprite.h"
#include "engine/nodes/sprite_frame.h"

namespace engine {
class EventListenerCustom;
class FiniteTimeAction;
}  // namespace engine
class StatusBar;

class ParalaxSprite : public engine::Sprite {
 public:
  // A frame that is not in the sprite-frame cache leaves an empty picture and writes one line
  // naming it. Null when the engine's sprite initialisation fails.
  static ParalaxSprite* create(const std::string& img, const std::string& blurImg, float paralax,
                               int layer, const engine::Vec2& pos, const std::string& name,
                               float imgScale);
  ~ParalaxSprite() override;

  // Turns the card into a character card; call after filling turnFrames, idleFrames,
  // animOffsetX/Y and offsetX/Y.
  void initCurrent(const std::string& color, const std::string& startColor,
                   const std::string& endColor, float carouselShiftX, float carouselShiftY,
                   float interval, const std::string& odr, const std::string& audio);

  // The change into the character view at that card scale, showing turning frame `frameIndex`
  // (at once, when the action is built).
  engine::FiniteTimeAction* getAlphaAimationTo(float scale, int frameIndex);
  // The change back into the set view; the name is hidden at once, when the action is built.
  engine::FiniteTimeAction* getAlphaAimationBack();

  void startLoadODR();
  void odrLoadingStatus(float progress);
  // 0 = resources already present, 1 = loading failed, 2 = loading finished.
  void odrLoadingCompleted(int status);

  // Shows the blurred copy instead of the picture, or the other way round.
  void showBlurred(bool blurredShown);
  // The F360 and Animation children of the holder; null on a decoration.
  engine::Sprite* getTurnSprite() const;
  engine::Sprite* getIdleSprite() const;
  bool isCharacter() const { return nameLabel != nullptr; }

  bool loading = false;
  StatusBar* progressBar = nullptr;
  engine::Sprite* picture = nullptr;
  engine::Sprite* blurred = nullptr;
  engine::Sprite* holder = nullptr;
  std::string audio;
  float interval = 0;
  float animOffsetX = 0;
  float animOffsetY = 0;
  float offsetX = 0;
  float offsetY = 0;
  float paralax = 0;
  int layer = 0;
  float openScale = 1;
  float restX = 0;
  float restY = 0;
  float x360 = 0;
  float y360 = 0;
  std::string name;
  std::string odr;
  std::vector<engine::RefPtr<engine::SpriteFrame>> turnFrames;
  std::vector<engine::RefPtr<engine::SpriteFrame>> idleFrames;
  float shiftX = 0;
  float shiftY = 0;
  engine::Color3B nameColor;
  engine::Vec4 startColor{0, 0, 0, 1};
  engine::Vec4 endColor{0, 0, 0, 1};
  engine::Label* nameLabel = nullptr;

 protected:
  ParalaxSprite() = default;

 private:
  bool initCard(const std::string& img, const std::string& blurImg, float paralaxFactor,
                int drawingOrder, const engine::Vec2& pos, const std::string& cardName,
                float imgScale);

  engine::EventListenerCustom* statusListener = nullptr;
  engine::EventListenerCustom* progressListener = nullptr;
};

// "BUNNY" → "Bunny": the form of a name used for folders, groups, events and analytics.
std::string capitalizedName(const std::string& name);
