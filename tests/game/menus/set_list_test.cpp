// The set list reader on its own: colours, numbers, the own-set flag, the frame lists, and text
// that is not XML.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "menus/set_list.h"

namespace {

// Reading stops at the first character that is not a hex digit, and the low 24 bits of the number
// are the colour. So "ff" is 0x0000ff, pure blue, and "12zz" leaves 0x12 in blue, while "#" stops
// it at once and "0x" after a single zero.
TEST(SetListTest, ColoursAreSixHexDigitsWithoutAPrefix) {
  struct Case {
    const char* text;
    int r, g, b;
  };
  const Case cases[] = {
      {"1e8d8f", 30, 141, 143},
      {"1E8D8F", 30, 141, 143},
      {"#1e8d8f", 0, 0, 0},
      {"", 0, 0, 0},
      {"ff", 0, 0, 255},
      {"12zz", 0, 0, 0x12},
      {"0x1e8d8f", 0, 0, 0},
      {"ffffff", 255, 255, 255},
      // Digits beyond six only shift the number on; nothing overflows.
      {"ffffffffffffffffffff01", 255, 255, 1},
  };
  for (const Case& c : cases) {
    const SetList::Rgb rgb = SetList::readColor(c.text);
    EXPECT_EQ(rgb.r, c.r) << c.text;
    EXPECT_EQ(rgb.g, c.g) << c.text;
    EXPECT_EQ(rgb.b, c.b) << c.text;
  }
}

TEST(SetListTest, NumbersAreDecimalAndOutOfRangeOnesReadAsZeroOrTheLimit) {
  struct Case {
    const char* text;
    float number;
    int integer;
  };
  // The two readers part ways on large values: 1e39 is beyond a float and reads as 0, whereas the
  // integer stops at its limit. Fractions are cut towards zero, so -3.9 gives -3, and text after
  // the number is dropped, as in "7px". The lowest int is written as a subtraction because
  // 2147483648 itself does not fit an int.
  const Case cases[] = {
      {"", 0, 0},
      {"12.75", 12.75f, 12},
      {"-3.9", -3.9f, -3},
      {"abc", 0, 0},
      {"1e400", 0, 2147483647},
      {"-1e400", 0, -2147483647 - 1},
      {"nan", 0, 0},
      {"inf", 0, 2147483647},
      {"7px", 7, 7},
      {"1e39", 0, 2147483647},
  };
  for (const Case& c : cases) {
    EXPECT_FLOAT_EQ(SetList::readNumber(c.text), c.number) << c.text;
    EXPECT_EQ(SetList::readInteger(c.text), c.integer) << c.text;
  }
}

TEST(SetListTest, ReadsSetsItemsAndFrameListsInDocumentOrder) {
  // The item, its F360 and its Animation carry different offsets (4, 10 and 1 for x), so a value
  // read from the wrong element would show up in the checks.
  const char* text = R"(<Sets>
    <Set name="PIMLOT" color="1e8d8f" nameX="5" nameY="470" groupBottomY="-460" setId="2.9"
         current="true" startColor="aa" endColor="bb">
      <Item name="BUNNY" paralax="1.5" layer="3" x="-520" y="-60" imgScale="0.5" offsetX="4"
            offsetY="5" odr="pack" carouselShiftX="7" carouselShiftY="40" color="d9487a">
        <img src="Bunny_card.png"/><blurImg src="Bunny_card_b.png"/>
        <F360 offsetX="10" offsetY="20"><img src="t0"/><img src="t1"/></F360>
        <Animation audio="Bunny_idle" offsetX="1" offsetY="2" interval="0.07">
          <img src="i0"/></Animation>
      </Item>
      <Item paralax="1"/>
    </Set>
    <Set name="TALVERO" current="True"/>
    <Set name="X" current="true "/>
  </Sets>)";
  std::vector<SetListEntry> sets;
  ASSERT_TRUE(SetList::parse(text, sets));
  ASSERT_EQ(sets.size(), 3u);
  const SetListEntry& own = sets[0];
  EXPECT_EQ(own.name, "PIMLOT");
  EXPECT_TRUE(own.current);
  // "2.9" is cut to 2, not rounded to 3.
  EXPECT_EQ(own.setId, 2);
  EXPECT_FLOAT_EQ(own.nameX, 5);
  EXPECT_FLOAT_EQ(own.nameY, 470);
  EXPECT_FLOAT_EQ(own.groupBottomY, -460);
  // The second item has no name or picture but still counts as an entry.
  ASSERT_EQ(own.items.size(), 2u);
  const SetListItem& bunny = own.items[0];
  EXPECT_EQ(bunny.name, "BUNNY");
  EXPECT_EQ(bunny.layer, 3);
  EXPECT_FLOAT_EQ(bunny.paralax, 1.5f);
  EXPECT_EQ(bunny.img, "Bunny_card.png");
  EXPECT_EQ(bunny.blurImg, "Bunny_card_b.png");
  EXPECT_EQ(bunny.turnFrames, (std::vector<std::string>{"t0", "t1"}));
  // Taken from the F360 element, not from the item's own 4 and 5.
  EXPECT_FLOAT_EQ(bunny.turnOffsetX, 10);
  EXPECT_FLOAT_EQ(bunny.turnOffsetY, 20);
  EXPECT_EQ(bunny.idleFrames, std::vector<std::string>{"i0"});
  EXPECT_EQ(bunny.audio, "Bunny_idle");
  EXPECT_FLOAT_EQ(bunny.interval, 0.07f);
  EXPECT_EQ(bunny.odr, "pack");
  EXPECT_FLOAT_EQ(bunny.carouselShiftX, 7);
  // A decoration: everything it lacks reads as 0 or "".
  const SetListItem& decor = own.items[1];
  EXPECT_EQ(decor.name, "");
  EXPECT_EQ(decor.img, "");
  EXPECT_TRUE(decor.turnFrames.empty());
  EXPECT_FLOAT_EQ(decor.imgScale, 0);
  // Only exactly "true" marks a set of this game.
  EXPECT_FALSE(sets[1].current);
  // The match is case-sensitive and nothing is trimmed: "True" fails on its capital, "true " on
  // its trailing space.
  EXPECT_FALSE(sets[2].current);
}

TEST(SetListTest, TextThatIsNotXmlIsRefused) {
  for (const char* text : {"", "<Sets>", "not xml at all", "<Sets><Set></Sets>"}) {
    // Starts with one entry in the list, so finding it empty afterwards proves that a refused text
    // also clears what the caller passed in.
    std::vector<SetListEntry> sets(1);
    EXPECT_FALSE(SetList::parse(text, sets)) << text;
    EXPECT_TRUE(sets.empty()) << text;
  }
  // Well-formed but without sets: an empty list, not a failure.
  std::vector<SetListEntry> sets;
  EXPECT_TRUE(SetList::parse("<Other/>", sets));
  EXPECT_TRUE(sets.empty());
}

}  // namespace
