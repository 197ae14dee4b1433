// ShareScene: the photo card. The camera's picture in the card frame with the child's name and
// age under it, in one of eight colours; saved to the gallery, or shared behind the parental
// gate. The name, age and colour are kept in the settings store ("PHOTOSHARE_NAME",
// "PHOTOSHARE_AGE", "PHOTOSHARE_COLOR_START") and start the next card.
//
// Everything is laid out in a 2048 x 1536 container at the screen centre scaled by photoScale,
// in design units from the screen centre; the back arrow stands on the scene layer itself.
// Beside the on-screen card the scene keeps the export layer: the same card at the photo's own
// resolution (white, the photo, the label and the logo), which is rendered to "tobrik.png"
// (RGBA) in the writable folder for saving and sharing. That file stays until the next export
// replaces it, so it outlives a share that waits behind the gate.
//
// A photo that cannot be decoded (see photo_decoder.h for the limits) gives no scene:
// createScene returns null and the final scene stays. Builds on Parameters, the string table,
// the audio sequencer, the platform bridge and the current character configuration.
#pragma once

#include <functional>
#include <string>

#include "engine/core/layer.h"
#include "engine/core/layer_color.h"
#include "engine/core/ref_ptr.h"
#include "engine/nodes/label.h"
#include "engine/nodes/sprite.h"
#include "engine/nodes/text_field.h"

namespace engine {
class Scene;
class Touch;
}  // namespace engine
struct PhotoData;

class ShareScene : public engine::LayerColor, public engine::TextFieldDelegate {
 public:
  static constexpr int kMaxAge = 130;
  static constexpr size_t kMaxNameLength = 30;
  static constexpr float kNameWidth = 438;
  static constexpr float kCardLabelWidth = 815;
  // Room, in design units, between the underline and the age below it (the Chinese, Japanese
  // and Korean fonts fill their line to the top) and between the age and its minus and plus.
  static constexpr float kAgeGap = 10;
  static constexpr float kRepeatDelay = 0.8f;
  static constexpr float kRepeatInterval = 0.1f;
  // The card's scale in the layout, and its least distance from the screen edges (a share of
  // the screen height) when it has to be shrunk to stand whole.
  static constexpr float kCardScale = 0.75f;
  static constexpr float kCardMargin = 0.02f;
  static constexpr const char* kExportFile = "tobrik.png";
  // Removes what an export killed half-way left beside the card (its temporary file).
  static void removeStaleExports();
  static constexpr const char* kTileFrames[8] = {
      "8ColoRing_01.png", "8ColoRing_02.png", "8ColoRing_03.png", "8ColoRing_04.png",
      "8ColoRing_06.png", "8ColoRing_07.png", "8ColoRing_08.png", "8ColoRing_09.png"};

  // Takes the photo and frees it. Null (after one diagnostic line) when it cannot be decoded.
  static engine::Scene* createScene(PhotoData* photo);
  static ShareScene* create();

  bool init() override;

  // The card (frame with the photo behind it and the label "text") and the export layer
  // (retained by the scene) made from encoded bytes; false when they cannot be decoded.
  bool getPhotoFromByteArray(const unsigned char* bytes, size_t count);

  void setColorText(const engine::Color3B& color);
  void updateLabelOnPhoto();
  void agePlus(float elapsed);
  void ageMinus(float elapsed);
  // Renders node into "tobrik.png" in the writable folder and calls done with its full path;
  // on failure, one diagnostic line, the earlier file is kept and done is not called.
  bool exportPhoto(engine::Node* node, const std::function<void(const std::string&)>& done);
  void closeScene();

  // ---- input (share_scene_input.cpp) ----
  bool onTouchBegan(engine::Touch* touch);
  void onTouchMoved(engine::Touch* touch);
  void onTouchEnded(engine::Touch* touch);
  void share();
  void save();

  // TextFieldDelegate
  bool onTextFieldAttachWithIME(engine::TextField* sender) override;
  bool onTextFieldDetachWithIME(engine::TextField* sender) override;
  bool onTextFieldInsertText(engine::TextField* sender, const std::string& text) override;
  bool onTextFieldDeleteBackward(engine::TextField* sender, const std::string& removed) override;

  // The name field's place and size, for hit tests (the field itself is as wide as its text).
  engine::Rect nameFieldBox() const;

  engine::Node* getContainer() const { return container; }
  engine::Sprite* getCard() const { return card.get(); }
  engine::Label* getCardLabel() const { return cardLabel; }
  engine::LayerColor* getExportLayer() const { return exportLayer.get(); }
  engine::Label* getExportLabel() const { return exportLabel; }
  engine::Sprite* getTile(int index) const { return tiles[index]; }
  engine::LayerColor* getUnderline() const { return underline; }
  engine::TextField* getNameField() const { return nameField; }
  engine::Label* getAgeLabel() const { return ageLabel; }
  engine::Sprite* getPlusButton() const { return plusButton; }
  engine::Sprite* getMinusButton() const { return minusButton; }
  engine::Sprite* getShareButton() const { return shareButton; }
  engine::Sprite* getSaveButton() const { return saveButton; }
  engine::Sprite* getBackArrow() const { return backArrow; }
  int getAge() const { return age; }
  float getPhotoFactor() const { return photoFactor; }
  bool isPlusHeld() const { return plusHeld; }
  bool isMinusHeld() const { return minusHeld; }
  bool isColorDrag() const { return colorDrag; }

 protected:
  ShareScene() = default;

 private:
  void setupGUI();
  void addListeners();
  void placeCard();
  void fitCardOnScreen();
  void placeAgeButtons();
  void fitNameField();
  // Picks the font that can show the label's text and sets it.
  static void showText(engine::Label* label, const std::string& text, float size);
  void ageChanged();
  void click() const;
  // The container point of a touch.
  engine::Vec2 pointOf(engine::Touch* touch) const;
  int tileAt(const engine::Vec2& point) const;

  engine::Node* container = nullptr;  // children of the scene from here on
  engine::RefPtr<engine::Sprite> card;
  engine::Label* cardLabel = nullptr;
  engine::RefPtr<engine::LayerColor> exportLayer;
  engine::Label* exportLabel = nullptr;
  float photoFactor = 1;  // the photo's width / 960
  engine::Sprite* tiles[8] = {};
  engine::LayerColor* underline = nullptr;
  engine::TextField* nameField = nullptr;
  engine::Label* ageLabel = nullptr;
  engine::Sprite* plusButton = nullptr;
  engine::Sprite* minusButton = nullptr;
  engine::Sprite* shareButton = nullptr;
  engine::Sprite* saveButton = nullptr;
  engine::Sprite* backArrow = nullptr;
  int age = 0;
  bool colorDrag = false;
  bool plusHeld = false;
  bool minusHeld = false;
  bool sharePressed = false;
  bool savePressed = false;
  bool backPressed = false;
  bool closed = false;
};
