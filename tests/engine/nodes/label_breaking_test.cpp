// Where wrapped labels break, language by language, with the fonts the game ships (the baked
// asset tree): the Unicode rules (no closing punctuation, "!" or "?" or small kana at a line's
// start, no opening bracket at its end), Korean whole words, the spaces of a Chinese or
// Japanese text first, and a word wider than the line cut rather than overflowing.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/autorelease_pool.h"
#include "engine/core/ref_ptr.h"
#include "engine/nodes/font.h"
#include "engine/nodes/label_layout.h"

namespace {

using engine::Font;
using engine::LabelLayoutOptions;
using engine::Size;

const std::string kAssets = GLEBNIK_BAKED_ASSETS;
const std::string kLatinMenu = kAssets + "/Shared/Fonts/LondrinaSolidC-Regular.ttf";
const std::string kLatinApp = kAssets + "/Shared/Fonts/PFDinTextCompPro-Medium.ttf";
std::string asianFont(const std::string& code) {
  return kAssets + "/AsiatFonts/" + code + ".ttf";
}

float advanceOf(Font& font, const std::string& text) {
  float w = 0;
  for (const Font::Placed& p : font.shape(text))
    w += p.advance;
  return w;
}

struct BreakCase {
  const char* language;
  std::string font;
  std::string text;
  // The wrapping width: the advance of this text, plus a hair.
  std::string widthOf;
  std::vector<std::string> lines;
};

class LabelBreakingTest : public ::testing::Test {
 protected:
  void TearDown() override {
    engine::AutoreleasePool::getInstance().clear();
    Font::purgeCache();
  }
  engine::RefPtr<Font> load(const std::string& file) {
    if (!std::filesystem::exists(file)) return nullptr;
    return engine::RefPtr<Font>(Font::load(file, 48));
  }
  // The case's text laid out at its wrapping width, with that width in `options`.
  static engine::LabelLayout layOut(Font& font, const BreakCase& c, LabelLayoutOptions& options) {
    options.dimensions = Size(advanceOf(font, c.widthOf) + 0.5f, 0);
    return engine::layoutLabelText(font, c.text, options);
  }
};

TEST_F(LabelBreakingTest, BreaksWhereEachLanguageAllows) {
  const std::vector<BreakCase> cases = {
      {"EN", kLatinMenu, "Ask a grown-up to help", "Ask a grown-", {"Ask a grown-", "up to help"}},
      {"EN", kLatinMenu, "Hello, world!", "Hello, world", {"Hello,", "world!"}},
      {"EN", kLatinApp, "Prepare (3) now", "Prepare (3", {"Prepare", "(3) now"}},
      {"DE",
       kLatinMenu,
       "Frag deine Eltern: drei plus vier?",
       "Frag deine Eltern: drei plus vier",
       {"Frag deine Eltern: drei plus", "vier?"}},
      {"DE", kLatinApp, "Knete in Rot-Gelb", "Knete in Rot-G", {"Knete in Rot-", "Gelb"}},
      // A plain blank before "!" or "?" does not let them start a line.
      {"FR",
       kLatinMenu,
       "Demande à un adulte !",
       "Demande à un adulte",
       {"Demande à un", "adulte !"}},
      {"FR", kLatinMenu, "Tu es prêt ?", "Tu es prêt", {"Tu es", "prêt ?"}},
      {"RU",
       kLatinMenu,
       "Попроси взрослого помочь тебе",
       "Попроси взрослого пом",
       {"Попроси взрослого", "помочь тебе"}},
      {"RU", kLatinApp, "какой-нибудь", "какой-ниб", {"какой-", "нибудь"}},
      // The text's own space first; then no "。" and no small kana at a line's start, and no
      // opening bracket at a line's end.
      {"JP", asianFont("JP"), "ほかの アプリ", "ほかのア", {"ほかの", "アプリ"}},
      {"JP", asianFont("JP"), "これはねこです。", "これはねこです", {"これはねこで", "す。"}},
      {"JP", asianFont("JP"), "ぼくはキャット", "ぼくはキ", {"ぼくは", "キャット"}},
      {"JP", asianFont("JP"), "ねこの「タマ」", "ねこの「", {"ねこの", "「タマ」"}},
      // Korean words stay whole: breaks at spaces only, and "?" stays with its word.
      {"KR", asianFont("KR"), "부모님께 물어보세요", "부모님께 물", {"부모님께", "물어보세요"}},
      {"KR", asianFont("KR"), "정답은 무엇일까요?", "정답은 무엇일까요", {"정답은", "무엇일까요?"}},
      {"CH",
       asianFont("CH"),
       "请问家长：三加四等于几？",
       "请问家长：三加四等于几",
       {"请问家长：三加四等于", "几？"}},
      {"CH", asianFont("CH"), "三加四（七）", "三加四（", {"三加四", "（七）"}},
      {"CH", asianFont("CH"), "更多 应用", "更多应", {"更多", "应用"}},
  };
  for (const BreakCase& c : cases) {
    SCOPED_TRACE(std::string(c.language) + " \"" + c.text + "\"");
    engine::RefPtr<Font> font = load(c.font);
    ASSERT_NE(font, nullptr) << c.font << " is not baked (build the assets target)";
    LabelLayoutOptions options;
    EXPECT_EQ(layOut(*font, c, options).lines, c.lines);
  }
}

// A word wider than the line is cut at the last glyph that fits: no line overflows the box
// and nothing is lost.
TEST_F(LabelBreakingTest, AWordWiderThanTheLineIsCut) {
  const std::vector<BreakCase> cases = {
      {"DE", kLatinMenu, "Knetmassenfarbenmischung", "Knetmas", {}},
      {"RU", kLatinApp, "Пластилиновый", "Плас", {}},
      {"JP", asianFont("JP"), "ちょっと まって", "ち", {}},
      {"KR", asianFont("KR"), "대한민국의어린이", "대한민", {}},
      {"CH", asianFont("CH"), "小朋友", "小", {}},
  };
  for (const BreakCase& c : cases) {
    SCOPED_TRACE(std::string(c.language) + " \"" + c.text + "\"");
    engine::RefPtr<Font> font = load(c.font);
    ASSERT_NE(font, nullptr) << c.font << " is not baked (build the assets target)";
    LabelLayoutOptions options;
    const engine::LabelLayout layout = layOut(*font, c, options);
    EXPECT_GE(layout.lines.size(), 2u);
    std::string joined;
    for (size_t i = 0; i < layout.lines.size(); ++i) {
      EXPECT_FALSE(layout.lines[i].empty()) << "line " << i;
      EXPECT_LE(layout.lineWidths[i], options.dimensions.width) << layout.lines[i];
      joined += layout.lines[i];
    }
    std::string text = c.text;
    std::erase(text, ' ');
    EXPECT_EQ(joined, text);
  }
}

}  // namespace
