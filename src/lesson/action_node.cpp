/*
 * Turns one shaping step into a PNode: the hands, the new sprites and a single action that plays
 * everything together. getPNode starts each component from the image the previous state left, lets
 * intervalsFor time its cross-fades, and hangs component 0 inside the hands while the others
 * become free sprites. The state after the step is fixed in the constructor, so it can be asked
 * for without playing the step.
 */
#include "lesson/action_node.h"

#include <cctype>
#include <cstdio>
#include <set>

#include "app/parameters.h"
#include "audio/audio_constructor.h"
#include "engine/actions/actions.h"

using engine::FiniteTimeAction;

namespace {

// Hands without a "Part" node cannot carry the piece, so it stays hidden while they play: said
// once a model, not at every step that uses it.
void sayNoPartNodeOnce(const std::string& model) {
  // Lives as long as the program, so the message is not repeated when a lesson is played again.
  static std::set<std::string> said;
  if (!said.insert(model).second) return;
  std::printf(
      "Lesson: the hands model \"%s\" has no \"Part\" node; the piece it should hold "
      "is not shown\n",
      model.c_str());
}

// The first layer of a component that has no earlier image to fade from.
const char* const kWhite = "white.png";

std::string upperCase(std::string text) {
  // The cast to unsigned char matters: toupper is undefined for negative values, which a plain
  // char can hold.
  for (char& c : text)
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

}  // namespace

// The parameter named conversions has been moved from by the time the body runs, so the body must
// read the member through this->. The final images are those of the last conversion.
ActionNode::ActionNode(const std::string& partType, const std::string& actionType, float time,
                       float alphaTimeForCopy, float handRotate, float offsetX, float offsetY,
                       bool autoNext, bool handMirroring, bool needRepeatAudio,
                       std::vector<std::unique_ptr<Conversion>> conversions,
                       const std::string& lastImage, const std::string& audioText,
                       const std::string& tag)
    : partType(partType),
      actionType(upperCase(actionType)),
      time(time),
      alphaTimeForCopy(alphaTimeForCopy),
      handRotate(handRotate),
      offsetX(offsetX),
      offsetY(offsetY),
      autoNext(autoNext),
      handMirroring(handMirroring),
      needRepeatAudio(needRepeatAudio),
      audioText(audioText),
      conversions(std::move(conversions)),
      tag(tag) {
  // An Action changes only the components, never the figure image.
  if (!this->conversions.empty()) finalState.images = this->conversions.back()->images;
  finalState.lastFigure = lastImage;
  finalState.tag = tag;
}

int ActionNode::componentCount() const {
  return conversions.empty() ? 0 : static_cast<int>(conversions.front()->images.size());
}

// Component 0 follows the conversion's own times; the copies use the copy times. With
// startAlphaTimeForCopy 1 and alphaTimeForCopy 0.5, copy 1 first fades at 1.2 and copy 2 at 1.4.
// From the second conversion on, all copies fade together.
std::vector<Intervals> ActionNode::intervalsFor(int i) const {
  std::vector<Intervals> intervals;
  for (size_t k = 0; k < conversions.size(); ++k) {
    const Conversion& c = *conversions[k];
    if (i == 0)
      intervals.push_back({c.startAlphaTime, c.alphaTime});
    else if (k == 0)  // the copies' first cross-fades are staggered, 0.4 × alphaTimeForCopy apart
      intervals.push_back(
          {c.startAlphaTimeForCopy + i * alphaTimeForCopy * 0.4f, alphaTimeForCopy});
    else
      intervals.push_back({c.startAlphaTimeForCopy, alphaTimeForCopy});
  }
  return intervals;
}

// The factor turns degrees into radians, so a handRotate of 90 is passed as about 1.5708.
engine::Vec2 ActionNode::heldPiecePosition() const {
  return Hands::heldPiecePosition(handRotate * 0.017453292f, offsetX, offsetY, handMirroring);
}

PNode ActionNode::getPNode(const GPNode& g) {
  const Parameters* parameters = Parameters::getInstance();
  const float S = parameters->layoutScale;
  const float T = parameters->textureScale;
  const int n = componentCount();

  PNode record;
  record.isDisappearance = false;
  record.partType = partType;
  record.tag = tag;
  record.finalState = finalState;
  record.figure = g.figure;

  Hands* hands = actionType.empty() ? Hands::create() : Hands::createAndRun(actionType);
  // A model that will not load still leaves plain hands to carry the piece.
  if (!hands) hands = Hands::create();
  hands->setPosition(Parameters::getPositionForFigureComponent(0, n, tag) +
                     engine::Vec2(offsetX * S, offsetY * S));
  hands->setRotation(handRotate);
  hands->mirror = handMirroring;
  hands->offsetX = offsetX;
  hands->offsetY = offsetY;
  // Mirroring flips the sign of the x scale and keeps its size, so whatever scale the hands came
  // with survives.
  if (handMirroring) hands->setScaleX(-hands->getScaleX());
  record.hands = hands;

  // The hands are shown by the same action that moves them, so they appear when the step is
  // played, not when it is built.
  std::vector<FiniteTimeAction*> together = {engine::TargetedAction::create(
      hands, engine::Spawn::create(hands->action.get(), engine::Show::create()))};

  for (int i = 0; i < n; ++i) {
    std::vector<std::string> names;
    // The earlier state may have fewer components than this step, and after a disappearance its
    // images no longer count. In both cases the component fades in from white.
    const bool known = !g.afterDisappearance && i < static_cast<int>(g.state.images.size());
    names.push_back(known ? g.state.images[i] : kWhite);
    // Gives one layer more than there are conversions, matching the one interval per conversion:
    // two conversions make three layers and two cross-fades. The index is not checked here, which
    // is why every conversion needs as many images as the first.
    for (const auto& conversion : conversions)
      names.push_back(conversion->images[i]);

    AlphaSprite* sprite = AlphaSprite::createWithSpriteFrameNames(names);
    if (!sprite) {
      std::printf("Lesson: a layer of component %d of \"%s\" is not loaded; it is left empty\n", i,
                  partType.c_str());
      // An empty sprite keeps the component's place, so the rest of the step is built as usual.
      sprite = AlphaSprite::create();
    }
    // Component 0 stays silent; only the copies may sound, and not in an "EMPTY" step.
    const bool withSound = i != 0 && actionType != "EMPTY" && needRepeatAudio;
    together.push_back(
        engine::TargetedAction::create(sprite, sprite->getAnimation(intervalsFor(i), withSound)));

    if (i == 0) {
      // In the hands' coordinates, whose scale is layoutScale / 1.5.
      const float scale = static_cast<float>(double{T} / (double{S} / 1.5));
      // Cancels the hands' own scale so the held piece is as large as the copies. With layoutScale
      // 0.75 and textureScale 1 the hands' scale is 0.5, the piece gets 2, and the product is 1
      // again.
      sprite->setScale(scale);
      sprite->setRotation(Hands::heldPieceRotation(handRotate, handMirroring));
      sprite->setPosition(heldPiecePosition());
      // A second flip undoes the one inherited from the mirrored hands, so the picture itself is
      // not reversed.
      if (handMirroring) sprite->setScaleX(-scale);
      if (engine::Node* part = hands->getPartNode())
        part->addChild(sprite);
      else
        sayNoPartNodeOnce(hands->modelPath);
    } else {
      sprite->setScale(T);
      sprite->setPosition(Parameters::getPositionForFigureComponent(i, n, tag));
      sprite->setGlobalZOrder(-1);
      // Only the copies are listed here; component 0 belongs to the hands and goes where they go.
      record.newSprites.emplace_back(sprite);
    }
  }

  // The narration is left out whenever boost is not exactly 1.
  if (!audioText.empty() && parameters->boost == 1.0f)
    together.push_back(AudioConstructor::narration(audioText, "CLAY_AUDIO"));

  // The components, hands and narration start together, and the step lasts as long as the longest
  // of them.
  record.action = engine::Sequence::create(engine::Spawn::create(together));
  return record;
}
