// The photo card: the stored name, age and colour start the card; the colour tiles and the
// drag across them; age bounds and hold-to-repeat; the label fitted to the card; the font for
// every script; the export's pixels; save and share.
#include <algorithm>
#include <filesystem>
#include <fstream>

#include "app/languages.h"
#include "app/localizable_string.h"
#include "app/parameters.h"
#include "engine/core/director.h"
#include "engine/core/scene.h"
#include "engine/input/touch_input.h"
#include "engine/io/file_utils.h"
#include "engine/io/settings_store.h"
#include "engine/nodes/font.h"
#include "engine/nodes/text_field_input.h"
#include "game/photo/photo_fixture.h"
#include "modelling/text_contrast.h"
#include "modelling/touch_target.h"
#include "photo/photo_font.h"
#include "photo/share_scene.h"
#include "platform/photo_data.h"
#include "platform/platform_bridge.h"
#include "support/screen_labels.h"

namespace photo_test {
namespace {

// Far from the white of the card, so the export test can tell photo pixels from frame pixels.
constexpr engine::Color4B kPhotoColor{200, 40, 60, 255};

// Helpers to open a card and to turn its nodes into screen points for touches. A test first writes
// the stored name, age or colour, then opens the card, because the card takes them up when it is
// made.
class ShareSceneTest : public PhotoTest {
 protected:
  // The card over a base scene, made from a 480 x 480 photo of one colour (f = 0.5).
  ShareScene* openCard() {
    director->runWithScene(engine::Scene::create());
    frames(1);
    return pushCard();
  }
  // The same card pushed over the scenes that run.
  ShareScene* pushCard() {
    const std::vector<uint8_t> png = solidPng(480, 480, kPhotoColor);
    engine::Scene* scene = ShareScene::createScene(new PhotoData(png.data(), uint32_t(png.size())));
    // ASSERT_NE cannot be used in a function that returns a value, so the failure is recorded here
    // and null is returned; callers assert on the result before using it.
    EXPECT_NE(scene, nullptr);
    if (!scene) return nullptr;
    director->pushScene(scene);
    // One frame lets the pushed scene become the running one before the test touches it.
    frames(1);
    // The cast relies on createScene adding the ShareScene layer as the scene's first child.
    return static_cast<ShareScene*>(scene->getChildren().front());
  }
  // A point of the container on the screen.
  engine::Vec2 onScreen(ShareScene* card, const engine::Vec2& point) {
    return card->getContainer()->convertToWorldSpace(point);
  }
  // getBoundingBox is in the parent's coordinates, so this is right only for direct children of
  // the container. Nodes outside it, such as the back arrow, are located by the tests themselves.
  engine::Vec2 centreOf(ShareScene* card, engine::Node* node) {
    const engine::Rect box = node->getBoundingBox();
    return onScreen(card, {box.getMidX(), box.getMidY()});
  }
  engine::SettingsStore& store() { return engine::SettingsStore::getInstance(); }
  engine::TouchInput touches;
};

TEST_F(ShareSceneTest, ADefaultCardIsKeyEightsColourAtAgeZeroShowingTheNameAlone) {
  ShareScene* card = openCard();
  ASSERT_NE(card, nullptr);
  EXPECT_EQ(card->getAge(), 0);
  EXPECT_EQ(card->getAgeLabel()->getString(), "0 years");
  EXPECT_EQ(Parameters::getInstance()->photoTextColor, (engine::Color3B{0, 203, 209}));
  EXPECT_EQ(card->getNameField()->getString(), "");
  EXPECT_EQ(card->getCardLabel()->getString(), "");
  // The saved image carries the age text even when the card leaves it off.
  EXPECT_EQ(card->getExportLabel()->getString(), " 0 years");
}

TEST_F(ShareSceneTest, TheStoredNameAgeAndColourStartTheNextCard) {
  store().setStringForKey("PHOTOSHARE_NAME", "Mia");
  store().setIntegerForKey("PHOTOSHARE_AGE", 7);
  store().setIntegerForKey("PHOTOSHARE_COLOR_START", 1);
  ShareScene* card = openCard();
  ASSERT_NE(card, nullptr);
  // This purple has enough contrast on white to be drawn exactly as picked, so one value serves
  // for the stored and the drawn colour. Paler picks are drawn in a darker shade, as the test of
  // every card colour checks.
  const engine::Color3B purple{123, 90, 217};
  EXPECT_EQ(card->getNameField()->getString(), "Mia");
  EXPECT_EQ(card->getAge(), 7);
  EXPECT_EQ(card->getCardLabel()->getString(), "Mia 7 years");
  EXPECT_EQ(card->getExportLabel()->getString(), "Mia 7 years");
  EXPECT_EQ(card->getUnderline()->getColor(), purple);
  EXPECT_EQ(card->getPlusButton()->getColor(), purple);
  EXPECT_EQ(card->getCardLabel()->getTextColor(), (engine::Color4B{123, 90, 217, 255}));
  EXPECT_EQ(card->getNameField()->getTextColor(), (engine::Color4B{123, 90, 217, 255}));
}

TEST_F(ShareSceneTest, StoredColourKeysOutsideTheTableStartInKeyEightsColour) {
  // 5 is the gap inside the range of keys, 0 and -3 lie below it.
  for (int key : {5, 0, -3}) {
    store().setIntegerForKey("PHOTOSHARE_COLOR_START", key);
    ShareScene* card = openCard();
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(Parameters::getInstance()->photoTextColor, (engine::Color3B{0, 203, 209})) << key;
  }
}

TEST_F(ShareSceneTest, TappingATileRecoloursTheCardAndDraggingAcrossTilesEndsOnTheLast) {
  ShareScene* card = openCard();
  ASSERT_NE(card, nullptr);
  // Tiles count from 0 and keys from 1, so tile 0 stores key 1, tile 1 key 2 and tile 2 key 3.
  touches.began(0, centreOf(card, card->getTile(0)));
  touches.ended(0, centreOf(card, card->getTile(0)));
  EXPECT_EQ(store().getIntegerForKey("PHOTOSHARE_COLOR_START"), 1);
  // Pink, then on across red: everything turns red while the finger is still down.
  touches.began(0, centreOf(card, card->getTile(1)));
  // The colour is stored on touch down already, before the finger lifts.
  EXPECT_EQ(store().getIntegerForKey("PHOTOSHARE_COLOR_START"), 2);
  touches.moved(0, centreOf(card, card->getTile(2)));
  const engine::Color3B red{255, 0, 44};
  EXPECT_EQ(card->getUnderline()->getColor(), red);
  EXPECT_EQ(card->getMinusButton()->getColor(), red);
  EXPECT_EQ(card->getExportLabel()->getTextColor(), (engine::Color4B{255, 0, 44, 255}));
  EXPECT_EQ(card->getNameField()->getPlaceholderColor(), (engine::Color4B{255, 0, 44, 255}));
  touches.ended(0, centreOf(card, card->getTile(2)));
  EXPECT_EQ(store().getIntegerForKey("PHOTOSHARE_COLOR_START"), 3);
  // Lifting the finger must end the drag state; otherwise later moves would go on recolouring the
  // card.
  EXPECT_FALSE(card->isColorDrag());
}

// The child's pick is kept as it is; what is written and drawn in it reads on the white card and
// page, in a shade of the same colour (pink, orange, teal and lime are too pale as they are).
TEST_F(ShareSceneTest, EveryCardColourIsStoredAsPickedAndWritesReadably) {
  ShareScene* card = openCard();
  ASSERT_NE(card, nullptr);
  const engine::Color3B white{255, 255, 255};
  for (int tile = 0; tile < 8; ++tile) {
    // Skips the unused key 5: tile 3 gives key 4, tile 4 gives key 6 and tile 7 gives key 9.
    const int key = tile < 4 ? tile + 1 : tile + 2;
    const engine::Color3B picked = Parameters::getColorForKey(key);
    touches.began(0, centreOf(card, card->getTile(tile)));
    touches.ended(0, centreOf(card, card->getTile(tile)));
    EXPECT_EQ(store().getIntegerForKey("PHOTOSHARE_COLOR_START"), key);
    EXPECT_EQ(Parameters::getInstance()->photoTextColor, picked) << key;
    // Labels hold colours with alpha and sprites without. Dropping the alpha lets both go into one
    // list.
    const auto rgb = [](const engine::Color4B& c) { return engine::Color3B{c.r, c.g, c.b}; };
    const std::vector<std::pair<const char*, engine::Color3B>> drawn = {
        {"card label", rgb(card->getCardLabel()->getTextColor())},
        {"saved label", rgb(card->getExportLabel()->getTextColor())},
        {"age", rgb(card->getAgeLabel()->getTextColor())},
        {"name", rgb(card->getNameField()->getTextColor())},
        {"placeholder", rgb(card->getNameField()->getPlaceholderColor())},
        {"underline", card->getUnderline()->getColor()},
        {"plus", card->getPlusButton()->getColor()},
        {"minus", card->getMinusButton()->getColor()}};
    for (const auto& [what, colour] : drawn) {
      // The contrast check alone would accept any dark colour, even black; the comparison after it
      // ties the shade to the colour that was picked.
      EXPECT_GE(text_contrast::ratio(colour, white), text_contrast::LARGE_TEXT)
          << what << " in colour " << key;
      EXPECT_EQ(colour, text_contrast::readableOnWhite(picked)) << what << " in colour " << key;
    }
  }
}

TEST_F(ShareSceneTest, HoldingPlusRepeatsAfterPointEightSecondsThenEveryTenthAndStopsAtTheBounds) {
  // Starting at 125 leaves five steps to the upper bound of 130: one at the press and four
  // repeats.
  store().setIntegerForKey("PHOTOSHARE_AGE", 125);
  ShareScene* card = openCard();
  ASSERT_NE(card, nullptr);
  const engine::Vec2 plus = centreOf(card, card->getPlusButton());
  touches.began(0, plus);
  EXPECT_EQ(card->getAge(), 126);  // at once
  // Frames are a sixtieth of a second: 47 / 60 = 0.78 s is just short of the 0.8 s delay, and two
  // more frames reach 49 / 60 = 0.82 s, just past it.
  frames(47);                      // 0.78 s
  EXPECT_EQ(card->getAge(), 126);
  frames(2);  // 0.82 s
  EXPECT_EQ(card->getAge(), 127);
  // 55 frames make 0.92 s, past the second repeat at 0.9 s but not the third at 1.0 s.
  frames(6);  // 0.92 s
  EXPECT_EQ(card->getAge(), 128);
  // The button is still held, now for 115 frames or 1.92 s. The repeats at 1.0 s and 1.1 s reach
  // 130, and the later ones must change nothing.
  frames(60);  // far past 130
  EXPECT_EQ(card->getAge(), 130);
  EXPECT_EQ(card->getAgeLabel()->getString(), "130 years");
  EXPECT_EQ(store().getIntegerForKey("PHOTOSHARE_AGE"), 130);
  touches.ended(0, plus);
  // Half a second without a touch shows that the repeat ended with the release.
  frames(30);
  EXPECT_EQ(card->getAge(), 130);

  // A tap on minus changes it once; lifted before 0.8 s nothing more happens.
  const engine::Vec2 minus = centreOf(card, card->getMinusButton());
  touches.began(0, minus);
  // Ten frames are 0.17 s, well under the delay. The 120 frames after the release would show a
  // repeat that was started but not cancelled.
  frames(10);
  touches.ended(0, minus);
  frames(120);
  EXPECT_EQ(card->getAge(), 129);
}

TEST_F(ShareSceneTest, HoldingMinusAtOneGoesToZeroAndStays) {
  store().setIntegerForKey("PHOTOSHARE_AGE", 1);
  store().setStringForKey("PHOTOSHARE_NAME", "Ana");
  ShareScene* card = openCard();
  ASSERT_NE(card, nullptr);
  const engine::Vec2 minus = centreOf(card, card->getMinusButton());
  touches.began(0, minus);
  // The press takes the age from 1 to 0 at once, and 1.5 s of holding then brings several repeats,
  // none of which may go below zero.
  frames(90);
  touches.ended(0, minus);
  EXPECT_EQ(card->getAge(), 0);
  // At age zero the card shows the name alone, while the saved image still carries the age.
  EXPECT_EQ(card->getCardLabel()->getString(), "Ana");
  EXPECT_EQ(card->getExportLabel()->getString(), "Ana 0 years");
}

TEST_F(ShareSceneTest, TheNameTakesThirtyCharactersAndTheLabelsAreFitted) {
  ShareScene* card = openCard();
  ASSERT_NE(card, nullptr);
  // A tap in the middle of the name box attaches the keyboard to the field. The insertText and
  // deleteBackward calls below go to whichever field is attached, so this has to come first.
  touches.began(0,
                onScreen(card, {card->nameFieldBox().getMidX(), card->nameFieldBox().getMidY()}));
  touches.ended(0,
                onScreen(card, {card->nameFieldBox().getMidX(), card->nameFieldBox().getMidY()}));
  ASSERT_EQ(engine::TextInput::attachedField(), card->getNameField());
  // One character more than the limit: the 31st must be dropped from the field and from the stored
  // name alike.
  for (int i = 0; i < 31; ++i)
    engine::TextInput::insertText("W");
  EXPECT_EQ(card->getNameField()->getCharCount(), 30u);
  EXPECT_EQ(store().getStringForKey("PHOTOSHARE_NAME"), std::string(30, 'W'));
  engine::TextField* field = card->getNameField();
  EXPECT_LT(field->getScale(), 1.0f);
  EXPECT_LE(field->getContentSize().width * field->getScale(), ShareScene::kNameWidth);
  // Together with the line before, this bounds the fit from both sides: the text fits at its
  // scale, but at a scale 0.1 larger it would be too wide. A field shrunk too far fails here.
  EXPECT_GT(field->getContentSize().width * (field->getScale() + 0.1f), ShareScene::kNameWidth);
  engine::Label* label = card->getCardLabel();
  EXPECT_LT(label->getScale(), 1.0f);
  EXPECT_LE(label->getContentSize().width * label->getScale(), ShareScene::kCardLabelWidth);
  // The saved card's label stays f times the card's (f = 480 / 960).
  EXPECT_NEAR(card->getExportLabel()->getScale(), 0.5f * label->getScale(), 1e-4f);
  // Deleting starts the fitting again from full size.
  for (int i = 0; i < 27; ++i)
    engine::TextInput::deleteBackward();
  // 30 characters less 27 leave three, short enough for full size. Scales that could only shrink
  // would fail the next two checks.
  EXPECT_EQ(field->getString(), "WWW");
  EXPECT_FLOAT_EQ(field->getScale(), 1.0f);
  EXPECT_FLOAT_EQ(label->getScale(), 1.0f);
}

// The age hangs under the name's line with room to spare and keeps clear of its minus and plus,
// in every language (the Chinese, Japanese and Korean fonts fill their line to the top) and at
// the three screen sizes we lay out for.
TEST_F(ShareSceneTest, TheAgeKeepsClearOfItsLineAndItsButtons) {
  for (const engine::Size screen :
       {engine::Size(1480, 720), engine::Size(2048, 1536), engine::Size(2340, 1080)}) {
    for (const std::string& code : gameLanguages()) {
      for (const int age : {0, 7, 130}) {
        SCOPED_TRACE(std::to_string(int(screen.width)) + "x" + std::to_string(int(screen.height)) +
                     " " + code + " age " + std::to_string(age));
        // Screen, language and age are all set before the card is made, so each round lays out a
        // new card for its own combination.
        useScreen(int(screen.width), int(screen.height));
        Parameters::getInstance()->setLanguage(code, false);
        store().setIntegerForKey("PHOTOSHARE_AGE", age);
        ShareScene* card = openCard();
        ASSERT_NE(card, nullptr);
        // Works with the ink, the area the glyphs really cover, because a label's box can be
        // larger than its text. Exactly one label is expected, so shown[0] is the age.
        const std::vector<testing_support::ShownLabel> shown =
            testing_support::shownLabels(card->getAgeLabel());
        ASSERT_EQ(shown.size(), 1u);
        const engine::Rect ink = shown[0].ink;
        // A bounding box is in the parent's space, so the parent's transform takes it to the world
        // space in which the ink is compared.
        auto world = [](engine::Node* node) {
          return engine::transformRect(node->getParent()->getNodeToWorldTransform(),
                                       node->getBoundingBox());
        };
        // Four design units on this screen.
        const float room = 4 * card->getContainer()->getScale();
        // y grows upwards: the top of the age must stay at least the margin below the lower edge
        // of the line.
        EXPECT_LE(ink.getMaxY(), world(card->getUnderline()).getMinY() - room) << shown[0].text;
        EXPECT_GE(ink.getMinX(), world(card->getMinusButton()).getMaxX() + room) << shown[0].text;
        EXPECT_LE(ink.getMaxX(), world(card->getPlusButton()).getMinX() - room) << shown[0].text;
        EXPECT_EQ(shown[0].label->getFont()->countMissing(shown[0].text), 0u);
        // Takes this round's card off again, and the frame lets that happen before the next round
        // opens its own.
        director->popScene();
        frames(1);
      }
    }
  }
}

TEST_F(ShareSceneTest, EveryScriptOfTheGamesLanguagesGetsAFontThatShowsIt) {
  const struct {
    const char* script;
    const char* name;
  } names[] = {{"Latin with accents", "Zoë Škoda Ñúñez Åsa"},
               {"Cyrillic", "Ёжик Олеся Їжачок"},
               {"Chinese", "王小明"},
               {"Japanese", "さくら ゆうき"},
               {"Hangul", "김민준"}};
  ShareScene* card = openCard();
  ASSERT_NE(card, nullptr);
  for (const auto& n : names) {
    // Font choice and font loading use the same size, 80.5, so the glyphs are looked up in the
    // font as chosen.
    const std::string file = PhotoFont::forText(n.name, 80.5f);
    engine::Font* font = engine::Font::load(file, 80.5f);
    ASSERT_NE(font, nullptr) << n.script;
    EXPECT_EQ(font->countMissing(n.name), 0u) << n.script << " in " << file;
    store().setStringForKey("PHOTOSHARE_NAME", n.name);
    // The text is set directly instead of being typed, so the label on the card is brought up to
    // date by hand.
    card->getNameField()->setString(n.name);
    card->updateLabelOnPhoto();
    // The label must use the very file that forText picked for this name, not just some font that
    // happens to have the glyphs.
    EXPECT_EQ(card->getCardLabel()->getTTFConfig().fontFilePath, file) << n.script;
    EXPECT_EQ(card->getCardLabel()->getFont()->countMissing(card->getCardLabel()->getString()), 0u)
        << n.script;
  }
  // The card's own font serves Latin and Cyrillic.
  EXPECT_EQ(PhotoFont::forText("Ёжик Zoë", 80.5f), PhotoFont::candidates().front());
}

TEST_F(ShareSceneTest, SavingExportsAnRgbaCardWithThePhotoInItsFrameAndClosesTheLesson) {
  store().setStringForKey("PHOTOSHARE_NAME", "Mia");
  engine::Scene* base = engine::Scene::create();
  director->runWithScene(base);
  // Saving has to leave several scenes at once. With base, two empty scenes and the card, the
  // stack is four deep, and after saving only the base may remain.
  director->pushScene(engine::Scene::create());  // the modelling scene's place
  director->pushScene(engine::Scene::create());  // the final scene's
  frames(1);
  ShareScene* card = pushCard();
  ASSERT_NE(card, nullptr);
  const engine::Vec2 save = centreOf(card, card->getSaveButton());
  touches.began(0, save);
  touches.ended(0, save);
  // Gives the director time to unwind the stack before it is looked at.
  frames(2);
  EXPECT_EQ(director->getRunningScene(), base);
  EXPECT_EQ(director->getSceneStackSize(), 1u);

  const std::string path = engine::FileUtils::getInstance().getWritablePath() + "tobrik.png";
  const std::vector<uint8_t> bytes = engine::FileUtils::getInstance().getDataFromFile(path);
  engine::RefPtr<engine::Image> exported(engine::Image::create());
  ASSERT_TRUE(exported->initWithImageData(bytes));
  EXPECT_TRUE(exported->hasAlpha());
  // f = 0.5: the card is 520 x 600, the photo 480 x 480 at (20, 100).
  ASSERT_EQ(exported->getWidth(), 520);
  ASSERT_EQ(exported->getHeight(), 600);
  const render_testing::Pixels pixels = render_testing::pixelsOf(exported.get());
  // The photo covers x from 20 to 500 and y from 100 to 580. The samples are its centre (20 + 240,
  // 100 + 240) and two points ten pixels in from opposite corners, so a shifted or wrongly scaled
  // photo is noticed.
  for (auto [x, y] : {std::pair{260, 340}, {30, 110}, {490, 570}})
    EXPECT_TRUE(render_testing::near(pixels.at(x, y), kPhotoColor))
        << x << "," << y << ": " << render_testing::describe(pixels.at(x, y));
  // These points lie in the left, right and lower parts of the frame, which must be opaque white.
  for (auto [x, y] : {std::pair{5, 300}, {515, 300}, {260, 595}})
    EXPECT_TRUE(render_testing::near(pixels.at(x, y), {255, 255, 255, 255}))
        << x << "," << y << ": " << render_testing::describe(pixels.at(x, y));

  bool gallery = false, closed = false;
  // The byte count in the record is compared with the file on disk, which ties the gallery save to
  // this export.
  for (const nlohmann::json& r : records("bridge"))
    if (r.value("op", "") == "saveToGallery" && r.value("bytes", 0u) == bytes.size())
      gallery = true;
  for (const nlohmann::json& r : records("event"))
    if (r.value("name", "") == "animalWillClose") closed = true;
  EXPECT_TRUE(gallery);
  EXPECT_TRUE(closed);
}

TEST_F(ShareSceneTest, SharingWaitsForTheGateAndAFailedGateSharesNothing) {
  ShareScene* card = openCard();
  ASSERT_NE(card, nullptr);
  // The card is exported before the gate is answered: the callback is waiting and the file already
  // exists, though nothing has been shared yet.
  card->share();
  ASSERT_TRUE(static_cast<bool>(PlatformBridge::parentControlCallback));
  const std::string path = engine::FileUtils::getInstance().getWritablePath() + "tobrik.png";
  EXPECT_TRUE(engine::FileUtils::getInstance().isFileExist(path));
  // Reads the trace anew on each call, so the count covers everything shared since the test began.
  // Only records with a path count.
  auto shares = [&] {
    int n = 0;
    for (const nlohmann::json& r : records("bridge"))
      if (r.value("op", "") == "sharePhoto" && r.contains("path")) ++n;
    return n;
  };
  PlatformBridge::onParentControlResult(false);
  frames(2);
  EXPECT_EQ(shares(), 0);
  // The gate is asked again for the second try. The total is 1 at the end, so the refused share
  // was not kept back and sent along with this one.
  card->share();
  PlatformBridge::onParentControlResult(true);
  frames(2);
  EXPECT_EQ(shares(), 1);
  // The card stays open after a share, and its file outlives it.
  EXPECT_EQ(director->getRunningScene(), card->getParent());
  EXPECT_TRUE(engine::FileUtils::getInstance().isFileExist(path));
}

TEST_F(ShareSceneTest, AFailedExportKeepsTheEarlierCardAndTheScene) {
  ShareScene* card = openCard();
  ASSERT_NE(card, nullptr);
  const std::string path = engine::FileUtils::getInstance().getWritablePath() + "tobrik.png";
  // A good export first, so there is an earlier file whose bytes can be compared after the failed
  // one.
  ASSERT_TRUE(card->exportPhoto(card->getExportLayer(), [](const std::string&) {}));
  const std::vector<uint8_t> before = engine::FileUtils::getInstance().getDataFromFile(path);
  // A layer of 0 x 0 has no pixels to export, which makes exportPhoto fail without touching the
  // file system.
  engine::RefPtr<engine::LayerColor> nothing(engine::LayerColor::create({0, 0, 0, 0}, 0, 0));
  bool called = false;
  testing::internal::CaptureStderr();
  // On failure the callback must not run, one line goes to stderr, and the earlier file stays byte
  // for byte the same.
  EXPECT_FALSE(card->exportPhoto(nothing.get(), [&](const std::string&) { called = true; }));
  const std::string line = testing::internal::GetCapturedStderr();
  EXPECT_FALSE(called);
  EXPECT_EQ(std::count(line.begin(), line.end(), '\n'), 1) << line;
  EXPECT_EQ(engine::FileUtils::getInstance().getDataFromFile(path), before);
}

// The tilted card stands whole on every screen: where the layout's scale fits it keeps that
// scale, and where it does not (wider than 4:3) it is shrunk only as far as needed, about the
// place the layout gives it.
struct CardScreen {
  // One screen in pixels, and whether the card keeps kCardScale there. The 4:3 screens do (2048 /
  // 1536 = 1.33); wider ones, from 1280 / 800 = 1.6 on, need a smaller card.
  int width, height;
  bool keepsItsScale;
};

TEST_F(ShareSceneTest, TheCardStandsWholeOnEveryScreen) {
  const CardScreen screens[] = {
      {2048, 1536, true},  {1024, 768, true},   {2732, 2048, true},  {1280, 800, false},
      {1920, 1080, false}, {2160, 1080, false}, {1480, 720, false},  {2340, 1080, false},
      {2400, 1080, false}, {2960, 1440, false}, {3200, 1440, false}, {800, 480, false},
  };
  for (const CardScreen& screen : screens) {
    SCOPED_TRACE(std::to_string(screen.width) + "x" + std::to_string(screen.height));
    useScreen(screen.width, screen.height);
    const std::vector<uint8_t> png = solidPng(480, 480, kPhotoColor);
    // The scene is not run by the director: the layout is complete once createScene returns, and
    // positions and transforms can be read from it directly.
    engine::Scene* scene = ShareScene::createScene(new PhotoData(png.data(), uint32_t(png.size())));
    ASSERT_NE(scene, nullptr);
    auto* layer = static_cast<ShareScene*>(scene->getChildren().front());
    engine::Sprite* card = layer->getCard();
    // Place and tilt are the same on all screens; only the scale may give way.
    EXPECT_EQ(card->getPosition(), engine::Vec2(-369, 34));
    EXPECT_FLOAT_EQ(card->getRotation(), -5);

    const engine::Size size = card->getContentSize();
    // The limits start inside out, so the first corner replaces all four of them.
    float left = 1e9f, right = -1e9f, bottom = 1e9f, top = -1e9f;
    for (const engine::Vec2& corner :
         {engine::Vec2(0, 0), engine::Vec2(size.width, 0), engine::Vec2(0, size.height),
          engine::Vec2(size.width, size.height)}) {
      // The card is tilted by five degrees, so each corner can be the outermost on some side; all
      // four are taken to the screen and the extremes kept.
      const engine::Vec2 p = card->convertToWorldSpace(corner);
      left = std::min(left, p.x);
      right = std::max(right, p.x);
      bottom = std::min(bottom, p.y);
      top = std::max(top, p.y);
    }
    const float W = float(screen.width), H = float(screen.height);
    EXPECT_GE(left, 0);
    EXPECT_LE(right, W);
    EXPECT_GE(bottom, 0);
    EXPECT_LE(top, H);
    if (screen.keepsItsScale) {
      EXPECT_FLOAT_EQ(card->getScale(), ShareScene::kCardScale);
    } else {
      EXPECT_LT(card->getScale(), ShareScene::kCardScale);
      // Shrunk no further than needed: one side is at the margin.
      const float nearest = std::min({left, W - right, bottom, H - top});
      EXPECT_NEAR(nearest, H * ShareScene::kCardMargin, 1.0f);
    }
  }
}

// The age's plus and minus and the back arrow are smaller than a fingertip on a phone: a press
// just beside one, inside the game's fingertip square about its middle, still takes it; a press
// past that square does not.
TEST_F(ShareSceneTest, APressBesideTheAgeButtonsOrTheBackArrowStillTakesIt) {
  for (const engine::Size screen : {engine::Size(1480, 720), engine::Size(2340, 1080)}) {
    SCOPED_TRACE(std::to_string(int(screen.width)) + "x" + std::to_string(int(screen.height)));
    useScreen(int(screen.width), int(screen.height));
    store().setIntegerForKey("PHOTOSHARE_AGE", 5);
    // Only the first round needs a base scene. The second finds it still running, because the
    // round before ended by leaving its card.
    if (!director->getRunningScene()) director->runWithScene(engine::Scene::create());
    ShareScene* card = pushCard();
    ASSERT_NE(card, nullptr);
    const size_t depth = director->getSceneStackSize();
    // Half the side of the fingertip square, which is a share of the screen's height. Presses are
    // made 2 pixels inside and 2 pixels outside this distance.
    const float reach = touch_target::MIN_SHARE_OF_HEIGHT * screen.height / 2;
    struct Case {
      const char* name;
      engine::Node* button;
      int change;
    };
    for (const Case& c :
         {Case{"plus", card->getPlusButton(), 1}, Case{"minus", card->getMinusButton(), -1}}) {
      SCOPED_TRACE(c.name);
      // The button's box is in design units, and photoScale turns its half height into screen
      // pixels. It must be smaller than the reach, or the press meant to land beside the picture
      // would land on it.
      const float halfPicture =
          c.button->getBoundingBox().size.height * Parameters::getInstance()->photoScale / 2;
      ASSERT_LT(halfPicture, reach) << "a picture smaller than a fingertip";
      for (const auto& [below, takes] : {std::pair{reach - 2, true}, std::pair{reach + 2, false}}) {
        const engine::Vec2 middle = centreOf(card, c.button);
        // The age is read before each press, as it carries over from one to the next: plus takes 5
        // to 6, the press outside leaves 6, and minus brings it back to 5.
        const int before = card->getAge();
        touches.began(0, {middle.x, middle.y - below});
        touches.ended(0, {middle.x, middle.y - below});
        EXPECT_EQ(card->getAge(), takes ? before + c.change : before) << below;
        frames(1);
      }
    }
    // The back arrow: beside its top edge it still leaves, past the fingertip's square it stays.
    const engine::Rect arrow = card->getBackArrow()->getBoundingBox();
    ASSERT_LT(arrow.size.height / 2, reach);
    // The press outside the square comes first: the one inside leaves the card, and the arrow goes
    // with it.
    const engine::Vec2 past(arrow.getMidX(), arrow.getMidY() + reach + 2);
    touches.began(0, past);
    touches.ended(0, past);
    frames(1);
    EXPECT_EQ(director->getSceneStackSize(), depth);
    const engine::Vec2 beside(arrow.getMidX(), arrow.getMidY() + reach - 2);
    touches.began(0, beside);
    touches.ended(0, beside);
    frames(1);
    // One scene fewer than with the card open, which leaves the base scene for the next round.
    EXPECT_EQ(director->getSceneStackSize(), depth - 1);
  }
}

TEST_F(ShareSceneTest, TheBackArrowLeavesTheCard) {
  ShareScene* card = openCard();
  ASSERT_NE(card, nullptr);
  const engine::Rect arrow = card->getBackArrow()->getBoundingBox();
  touches.began(0, {arrow.getMidX(), arrow.getMidY()});
  touches.ended(0, {arrow.getMidX(), arrow.getMidY()});
  frames(1);
  // openCard makes two scenes, the base and the card, so leaving the card leaves one.
  EXPECT_EQ(director->getSceneStackSize(), 1u);
}

// An export killed half-way leaves its temporary beside the card; the next launch clears it and
// keeps the card itself and other files alone.
TEST_F(ShareSceneTest, AnInterruptedExportsTemporaryIsRemovedAndTheCardKept) {
  const std::string writable = engine::FileUtils::getInstance().getWritablePath();
  // Nothing has been exported in this test, so the folder may not exist yet, and ofstream does not
  // create folders.
  std::filesystem::create_directories(writable);
  // The two temporaries differ in the length of their endings: a1B2c3 has six characters and is
  // removed, toolong has seven and stays.
  const std::vector<std::string> names = {"tobrik.png", ".tobrik.png.tmp-a1B2c3",
                                          ".tobrik.png.tmp-toolong", "notes.txt"};
  for (const std::string& name : names)
    std::ofstream(writable + name) << "x";
  ShareScene::removeStaleExports();
  EXPECT_TRUE(std::filesystem::exists(writable + "tobrik.png"));
  EXPECT_FALSE(std::filesystem::exists(writable + ".tobrik.png.tmp-a1B2c3"));
  EXPECT_TRUE(std::filesystem::exists(writable + ".tobrik.png.tmp-toolong"))
      << "only the atomic writer's own names go";
  EXPECT_TRUE(std::filesystem::exists(writable + "notes.txt"));
}

}  // namespace
}  // namespace photo_test
