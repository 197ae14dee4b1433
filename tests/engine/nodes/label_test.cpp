// Label layout and drawing without a GPU: line breaking, alignment, spacing, the content size
// as the text box, fonts changed at run time and a missing font.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/autorelease_pool.h"
#include "engine/core/ref_ptr.h"
#include "engine/nodes/font.h"
#include "engine/nodes/label.h"
#include "engine/nodes/label_layout.h"
#include "node_test_support.h"

namespace {

using engine::Font;
using engine::LabelLayoutOptions;
using engine::Size;
using engine::TextHAlignment;
using engine::TextVAlignment;
using namespace testing_support;

float advanceOf(Font& font, const std::string& text) {
  float w = 0;
  for (const Font::Placed& p : font.shape(text))
    w += p.advance;
  return w;
}

class LabelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SKIP_WITHOUT_FONT(kLatinFont);
    font = Font::load(kLatinFont, 32);
    ASSERT_NE(font, nullptr);
  }
  void TearDown() override {
    // No director runs here, so drain its pool by hand: labels made by a test die with it.
    font.reset();
    engine::AutoreleasePool::getInstance().clear();
    Font::purgeCache();
  }
  engine::RefPtr<Font> font;
};

struct BreakCase {
  const char* name;
  std::string text;
  // The wrapping width, as the advance of this text (plus a hair); "" = no width.
  std::string widthOf;
  std::vector<std::string> lines;
};

TEST_F(LabelTest, BreaksLinesAtNewlinesSpacesAndOverlongWords) {
  const std::vector<BreakCase> cases = {
      {"one line", "Hello", "", {"Hello"}},
      {"newline", "ab\ncd", "", {"ab", "cd"}},
      {"empty paragraph", "a\n\nb", "", {"a", "", "b"}},
      {"trailing newline", "a\n", "", {"a", ""}},
      {"wrap at spaces", "one two three", "one two", {"one two", "three"}},
      {"spaces dropped at the break", "one   two", "one", {"one", "two"}},
      {"overlong word is cut", "abcdefghij", "abcd", {"abcd", "efgh", "ij"}},
      {"Cyrillic words", "Привет мир всем", "Привет мир", {"Привет мир", "всем"}},
      {"wrap inside a paragraph only", "aa bb\ncc", "bb", {"aa", "bb", "cc"}},
  };
  for (const BreakCase& c : cases) {
    LabelLayoutOptions options;
    if (!c.widthOf.empty()) options.dimensions = Size(advanceOf(*font, c.widthOf) + 0.5f, 0);
    const engine::LabelLayout layout = engine::layoutLabelText(*font, c.text, options);
    EXPECT_EQ(layout.lines, c.lines) << c.name;
  }
}

// Chinese and Japanese without spaces break between characters; a Korean word breaks only when
// it is wider than the line (label_breaking_test.cpp has the rules language by language).
TEST_F(LabelTest, CjkBreaksBetweenCharactersAndAnOverlongKoreanWordIsCut) {
  SKIP_WITHOUT_FONT(kCjkFont);
  engine::RefPtr<Font> cjk(Font::load(kCjkFont, 32));
  ASSERT_NE(cjk, nullptr);
  struct Case {
    std::string text, widthOf;
    std::vector<std::string> lines;
  };
  for (const Case& c : std::vector<Case>{
           {"日本語のテキスト", "日本語", {"日本語", "のテキ", "スト"}},
           {"汉语汉语", "汉语", {"汉语", "汉语"}},
           {"한국어입니다", "한국어", {"한국어", "입니다"}},
       }) {
    LabelLayoutOptions options;
    options.dimensions = Size(advanceOf(*cjk, c.widthOf) + 0.5f, 0);
    EXPECT_EQ(engine::layoutLabelText(*cjk, c.text, options).lines, c.lines) << c.text;
  }
  // Every character has a real glyph in this font (none is an empty box of width 0).
  const auto layout = engine::layoutLabelText(*cjk, "汉语日本語한국어", {});
  EXPECT_EQ(layout.quads.size(), 8u);
}

TEST_F(LabelTest, TheBoxFitsTheTextWithoutDimensions) {
  const auto one = engine::layoutLabelText(*font, "Hello", {});
  EXPECT_FLOAT_EQ(one.size.width, advanceOf(*font, "Hello"));
  EXPECT_FLOAT_EQ(one.size.height, font->getAscender() - font->getDescender());
  const auto two = engine::layoutLabelText(*font, "Hello\nHi", {});
  EXPECT_FLOAT_EQ(two.size.width, one.size.width);  // the widest line
  EXPECT_FLOAT_EQ(two.size.height, one.size.height + font->getLineHeight());
  EXPECT_EQ(engine::layoutLabelText(*font, "", {}).size, Size());
}

// The ink is where the glyphs' bitmaps are: inside the box, right of the pen by the side
// bearing, line by line from the top; a line without glyphs has none.
TEST_F(LabelTest, TheInkOfTheTextAndOfEachLine) {
  const auto layout = engine::layoutLabelText(*font, "Hello\n\nHi", {});
  ASSERT_EQ(layout.lineInks.size(), 3u);
  const engine::Rect& hello = layout.lineInks[0];
  const engine::Rect& hi = layout.lineInks[2];
  EXPECT_GT(hello.size.width, hi.size.width);
  EXPECT_GT(hello.getMinY(), hi.getMaxY());
  EXPECT_EQ(layout.lineInks[1].size, Size());
  EXPECT_GE(layout.ink.getMinX(), 0);
  EXPECT_GT(layout.ink.getMinX(), 0) << "\"H\" has a side bearing";
  EXPECT_LE(layout.ink.getMaxX(), layout.size.width);
  EXPECT_GE(layout.ink.getMinY(), 0);
  EXPECT_LE(layout.ink.getMaxY(), layout.size.height);
  EXPECT_FLOAT_EQ(layout.ink.getMaxY(), hello.getMaxY());
  EXPECT_FLOAT_EQ(layout.ink.getMinY(), hi.getMinY());
  EXPECT_EQ(engine::layoutLabelText(*font, " ", {}).lineInks[0].size, Size());
}

TEST_F(LabelTest, LineSpacingMovesLinesApart) {
  for (float spacing : {0.0f, 12.0f, -10.0f}) {
    LabelLayoutOptions options;
    options.lineSpacing = spacing;
    const auto layout = engine::layoutLabelText(*font, "a\nb\nc", options);
    ASSERT_EQ(layout.baselines.size(), 3u);
    const float pitch = font->getLineHeight() + spacing;
    EXPECT_NEAR(layout.baselines[0] - layout.baselines[1], pitch, 1.0f) << spacing;
    EXPECT_NEAR(layout.baselines[1] - layout.baselines[2], pitch, 1.0f) << spacing;
    EXPECT_FLOAT_EQ(layout.size.height, font->getAscender() - font->getDescender() + 2 * pitch)
        << spacing;
  }
}

TEST_F(LabelTest, AlignsLinesInsideTheBox) {
  const float w = 300, h = 200;
  const float lw = advanceOf(*font, "Hi");
  const float textHeight = font->getAscender() - font->getDescender();
  struct Case {
    TextHAlignment h;
    TextVAlignment v;
    float start;
    float baseline;  // before rounding to whole pixels
  };
  for (const Case& c : std::vector<Case>{
           {TextHAlignment::LEFT, TextVAlignment::TOP, 0, h - font->getAscender()},
           {TextHAlignment::CENTER, TextVAlignment::CENTER, (w - lw) / 2,
            (h + textHeight) / 2 - font->getAscender()},
           {TextHAlignment::RIGHT, TextVAlignment::BOTTOM, w - lw, -font->getDescender()},
       }) {
    LabelLayoutOptions options{c.h, c.v, Size(w, h), 0};
    const auto layout = engine::layoutLabelText(*font, "Hi", options);
    EXPECT_EQ(layout.size, Size(w, h));
    EXPECT_FLOAT_EQ(layout.lineStarts[0], c.start);
    EXPECT_NEAR(layout.baselines[0], c.baseline, 0.5f);
  }
  // Without dimensions, shorter lines centre on the widest one.
  LabelLayoutOptions centred;
  centred.hAlignment = TextHAlignment::CENTER;
  const auto layout = engine::layoutLabelText(*font, "Hello world\nHi", centred);
  EXPECT_FLOAT_EQ(layout.lineStarts[1], (layout.lineWidths[0] - layout.lineWidths[1]) / 2);
}

TEST_F(LabelTest, ContentSizeIsTheTextBoxAndScalesIntoTheBoundingBox) {
  engine::RefPtr<engine::Label> label(engine::Label::createWithTTF("Title", kLatinFont, 32));
  ASSERT_TRUE(label->isFontLoaded());
  const Size size = label->getContentSize();
  EXPECT_FLOAT_EQ(size.width, advanceOf(*font, "Title"));
  label->setString("A much longer title");
  EXPECT_GT(label->getContentSize().width, size.width);
  // Shrinking a title to fit, the way the game does it.
  label->setScale(1.0f);
  while (label->getBoundingBox().size.width > 200)
    label->setScale(label->getScale() - 0.1f);
  EXPECT_LE(label->getBoundingBox().size.width, 200);
  EXPECT_GT(label->getBoundingBox().size.width, 200 * 0.5f);
}

TEST_F(LabelTest, FontCanBeChangedAtRunTime) {
  engine::RefPtr<engine::Label> label(engine::Label::createWithTTF("Текст", kLatinFont, 20));
  const float small = label->getContentSize().height;
  EXPECT_TRUE(label->setTTFConfig({kLatinFont, 40}));
  EXPECT_NEAR(label->getContentSize().height, 2 * small, 2.0f);
  EXPECT_EQ(label->getTTFConfig().fontSize, 40);
  if (std::filesystem::exists(kCjkFont)) {
    label->setString("日本語");
    EXPECT_TRUE(label->setTTFConfig({kCjkFont, 40}));
    EXPECT_EQ(label->getFont()->getFile(), kCjkFont);
    EXPECT_EQ(label->getLayout().quads.size(), 3u);
  }
}

TEST_F(LabelTest, MissingFontGivesOneLineAndDrawsNothing) {
  ::testing::internal::CaptureStderr();
  engine::RefPtr<engine::Label> label(
      engine::Label::createWithTTF("Hello", "/no/such/font.ttf", 30, Size(100, 40)));
  const std::string out = ::testing::internal::GetCapturedStderr();
  ASSERT_NE(label, nullptr);
  EXPECT_FALSE(label->isFontLoaded());
  EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
  EXPECT_NE(out.find("/no/such/font.ttf"), std::string::npos) << out;
  EXPECT_EQ(label->getContentSize(), Size(100, 40));
  RecordingRenderer renderer;
  label->visit(renderer, engine::Mat4(1.0f), false);
  EXPECT_EQ(renderer.quadCount(), 0u);
  // Switching to a real font afterwards brings the text back.
  EXPECT_TRUE(label->setTTFConfig({kLatinFont, 30}));
  label->visit(renderer, engine::Mat4(1.0f), false);
  EXPECT_EQ(renderer.quadCount(), 5u);
}

TEST_F(LabelTest, NotAFontFileIsRefused) {
  const std::string path = ::testing::TempDir() + "not_a_font.ttf";
  FILE* f = std::fopen(path.c_str(), "wb");
  std::fputs("this is text, not a font", f);
  std::fclose(f);
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(Font::load(path, 20), nullptr);
  EXPECT_NE(::testing::internal::GetCapturedStderr().find("not a font"), std::string::npos);
  // Every label of a damaged menu font asks for it: the reason is said once, whatever the size.
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(Font::load(path, 20), nullptr);
  engine::RefPtr<engine::Label> label(engine::Label::createWithTTF("Hello", path, 48));
  EXPECT_FALSE(label->isFontLoaded());
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  // A purge forgets the failure: the file is read (and refused) again.
  Font::purgeCache();
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(Font::load(path, 20), nullptr);
  EXPECT_NE(::testing::internal::GetCapturedStderr().find("not a font"), std::string::npos);
}

TEST_F(LabelTest, DrawSubmitsOneTintedQuadPerVisibleGlyph) {
  engine::RefPtr<engine::Label> label(engine::Label::createWithTTF("Hi there", kLatinFont, 32));
  label->setTextColor({200, 100, 50, 255});
  label->setColor({255, 255, 255});
  label->setOpacity(128);
  RecordingRenderer renderer;
  label->visit(renderer, engine::Mat4(1.0f), false);
  ASSERT_EQ(renderer.quadCount(), 7u);  // the space has no bitmap
  const engine::Color4B c = renderer.quads[0].quads[0].bl.color;
  // Straight alpha: the opacity goes to alpha only (the glyph program multiplies in coverage).
  EXPECT_NEAR(c.a, 128, 1);
  EXPECT_EQ(c.r, 200);
  EXPECT_EQ(c.g, 100);
  EXPECT_EQ(renderer.quads[0].command.blend, engine::BlendFunc::ALPHA_NON_PREMULTIPLIED);
  // Glyph quads lie inside the label's box.
  const Size box = label->getContentSize();
  for (const auto& q : renderer.quads[0].quads) {
    EXPECT_GE(q.bl.position.x, -2);
    EXPECT_LE(q.tr.position.x, box.width + 2);
    EXPECT_GE(q.bl.position.y, -1);
    EXPECT_LE(q.tr.position.y, box.height + 1);
  }
}

}  // namespace
