// SubscribeScene: the newsletter sign-up, pushed from the info scene. An invitation, an e-mail
// field on the system keyboard and a SUBSCRIBE button. The address is checked on the device
// (NewsletterRequest), then sent with one GET through the engine's HTTP client; the answer
// says thank you, says the address is already signed up, or reports a failure. After the thank
// you the same button, labelled OK, closes the scene. An answer arriving after the scene has
// closed is dropped by the client (the requests are tied to the scene's life). Engine thread.
#pragma once

#include <memory>
#include <string>

#include "engine/core/layer_color.h"
#include "engine/input/event_keyboard.h"
#include "engine/nodes/label.h"
#include "engine/nodes/sprite.h"
#include "engine/nodes/text_field.h"

namespace engine {
class HttpClient;
class HttpResponse;
class Scene;
class Touch;
class Event;
}  // namespace engine

class SubscribeScene : public engine::LayerColor, public engine::TextFieldDelegate {
 public:
  static const engine::Color3B NORMAL_COLOR;
  static const engine::Color3B ERROR_COLOR;

  static engine::Scene* createScene();
  static SubscribeScene* create();
  ~SubscribeScene() override;

  void subscribeButtonPressed();
  void closeScene();
  void onResponse(engine::HttpClient* client, engine::HttpResponse* response);

  bool onTextFieldAttachWithIME(engine::TextField* sender) override;
  bool onTextFieldDetachWithIME(engine::TextField* sender) override;
  bool onTextFieldInsertText(engine::TextField* sender, const std::string& text) override;
  bool onTextFieldDeleteBackward(engine::TextField* sender, const std::string& removed) override;
  bool onDraw(engine::TextField* sender) override;

  bool onTouchBegan(engine::Touch* touch, engine::Event* event);
  void onTouchEnded(engine::Touch* touch, engine::Event* event);
  void onKeyReleased(engine::EventKeyboard::KeyCode key);
  void onExit() override;

  engine::Sprite* getCloseButton() const { return closeButton; }
  engine::Node* getContainer() const { return container; }
  engine::Label* getTitle() const { return title; }
  engine::Label* getMessage() const { return message; }
  engine::Label* getWelcome() const { return welcome; }
  engine::Sprite* getForm() const { return form; }
  engine::TextField* getField() const { return field; }
  engine::Sprite* getButton() const { return button; }
  engine::Label* getButtonLabel() const { return buttonLabel; }
  int getRequestsSent() const { return requestsSent; }

 protected:
  SubscribeScene() = default;

 private:
  bool initScene();
  void setupGUI();
  void addListeners();
  void showMessage(const std::string& key, const engine::Color3B& color);
  bool inContainer(const engine::Node* node, const engine::Vec2& point) const;

  engine::Sprite* closeButton = nullptr;
  engine::Node* container = nullptr;
  engine::Label* title = nullptr;
  engine::Label* message = nullptr;
  engine::Label* welcome = nullptr;
  engine::Sprite* form = nullptr;
  engine::TextField* field = nullptr;
  engine::Sprite* button = nullptr;
  engine::Label* buttonLabel = nullptr;
  bool closePressed = false;
  bool formPressed = false;
  bool buttonPressed = false;
  bool leaving = false;
  int requestsSent = 0;
  // Every request is tied to this: once it is gone, answers are dropped unseen.
  std::shared_ptr<int> alive = std::make_shared<int>(0);
};
