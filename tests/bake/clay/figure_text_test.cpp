// The figure description: what a good text becomes, and the one-line message for each kind of
// mistake, naming the line.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "support/temp_dir.h"
#include "tools/bake/clay/clay_error.h"
#include "tools/bake/clay/figure_text.h"

namespace clay {
namespace {

TEST(FigureText, ReadsPiecesPosesAndView) {
  // A '#' after a space starts a comment, while the one inside `color=#102030` belongs to the
  // value. The second piece uses a flag without a value, `carve`, beside its key=value pairs.
  FigureText t = parseFigureText(
      "# a test\n"
      "piece ball color=red at=0,0.5,0 radius=0.4   # body\n"
      "\n"
      "piece sausage color=#102030 color2=white group=head/ear rot=0,0,90 scale=2 blend=0 "
      "length=1 radius=0.1 taper=0.2 carve\n"
      "pose head pivot=0,1,0 rot=10,0,0 move=0,0.1,0 scale=1,0.5,1\n"
      "view yaw=45 elevation=15 span=3 centre=0.5,1 size=320x200\n",
      "test");
  ASSERT_EQ(t.figure.pieces.size(), 2u);
  const Piece& body = t.figure.pieces[0];
  EXPECT_EQ(body.shape.kind, ShapeKind::Ball);
  EXPECT_FLOAT_EQ(body.shape.radius, 0.4f);
  EXPECT_FLOAT_EQ(body.position.y, 0.5f);
  EXPECT_EQ(body.color, paletteColor("red"));
  const Piece& ear = t.figure.pieces[1];
  EXPECT_EQ(ear.shape.kind, ShapeKind::Sausage);
  // The middle pair of hex digits is green: 0x20 is 32, and 32 / 255 is about 0.125.
  EXPECT_NEAR(ear.color.g, 0x20 / 255.0f, 1e-6f);
  EXPECT_EQ(ear.group, "head/ear");
  // A single scale number applies to all three axes.
  EXPECT_EQ(ear.scale, glm::vec3(2.0f));
  EXPECT_FLOAT_EQ(ear.rotation.z, 90.0f);
  EXPECT_FLOAT_EQ(ear.blend, 0.0f);
  EXPECT_TRUE(ear.carve);
  EXPECT_FLOAT_EQ(ear.shape.taper, 0.2f);
  // The count is checked first because operator[] would insert a missing group, and the checks
  // below would then read default values.
  ASSERT_EQ(t.pose.groups.count("head"), 1u);
  EXPECT_FLOAT_EQ(t.pose.groups["head"].scale.y, 0.5f);
  EXPECT_FLOAT_EQ(t.pose.groups["head"].translation.y, 0.1f);
  ASSERT_TRUE(t.view.has_value());
  EXPECT_EQ(t.view->width, 320);
  EXPECT_EQ(t.view->height, 200);
  EXPECT_FLOAT_EQ(t.view->yaw, 45.0f);
  EXPECT_FLOAT_EQ(t.view->centre.x, 0.5f);
}

TEST(FigureText, FromToLaysARollBetweenTwoPoints) {
  FigureText t = parseFigureText(
      "piece sausage radius=0.1 taper=0 from=0,0,0 to=0,0,1\n"
      "piece sausage radius=0.1 taper=0 from=1,1,0 to=2,1,0\n",
      "t");
  const Piece& forward = t.figure.pieces[0];
  // The ends are 1 apart and the length includes a rounded cap of one radius at each end: 1 + 2 *
  // 0.1 = 1.2. The position is the midpoint, z = 0.5.
  EXPECT_NEAR(forward.shape.length, 1.2f, 1e-5f);
  EXPECT_NEAR(forward.position.z, 0.5f, 1e-5f);
  // A roll lies along y until it is turned; 90 degrees about x brings it onto z.
  EXPECT_NEAR(forward.rotation.x, 90.0f, 1e-3f);
  const Piece& across = t.figure.pieces[1];
  EXPECT_NEAR(across.position.x, 1.5f, 1e-5f);
  // Without taper both ends of the roll are alike, so a turn of 90 or -90 degrees gives the same
  // shape and either sign is accepted.
  EXPECT_NEAR(std::fabs(across.rotation.z), 90.0f, 1e-3f);
}

// Comments, empty lines and lines of spaces are skipped without an error. The view stays unset, so
// a caller can tell that the text gave none.
TEST(FigureText, EmptyTextHasNoPieces) {
  FigureText t = parseFigureText("# nothing\n\n   \n", "t");
  EXPECT_TRUE(t.figure.pieces.empty());
  EXPECT_FALSE(t.view.has_value());
}

TEST(FigureText, MistakesAreReportedWithTheirLine) {
  struct Case {
    const char* text;
    const char* message;
  };
  const Case cases[] = {
      {"piece bal radius=1", "f:1: unknown shape 'bal'"},
      {"piece\n", "f:1: piece needs a shape"},
      {"\npiece ball radius=big", "f:2: radius needs a number, not 'big'"},
      {"piece ball at=1,2", "f:1: at needs 3 numbers, not '1,2'"},
      {"piece ball scale=1,2", "f:1: scale needs 1 or 3 numbers, not '1,2'"},
      {"piece ball color=mauve", "f:1: unknown colour 'mauve'"},
      {"piece ball color=#12345g", "f:1: unknown colour '#12345g'"},
      {"piece ball wobble=3", "f:1: unknown piece key 'wobble'"},
      {"piece ball radius", "f:1: 'radius' needs a value (key=value)"},
      {"piece ball from=0,0,0 to=1,0,0", "f:1: from/to place only a sausage or a twist"},
      {"piece sausage from=0,0,0", "f:1: from and to go together"},
      {"piece sausage from=1,1,1 to=1,1,1", "f:1: from and to are the same point"},
      {"pose", "f:1: pose needs a group name"},
      {"pose head tilt=3", "f:1: unknown pose key 'tilt'"},
      {"view size=12", "f:1: size needs WIDTHxHEIGHT, not '12'"},
      {"view size=0x10", "f:1: size must lie between 1x1 and 8192x8192, not '0x10'"},
      {"view span=0", "f:1: span must be positive"},
      {"figure ball", "f:1: unknown statement 'figure' (piece, pose or view)"},
  };
  for (const Case& c : cases) {
    try {
      parseFigureText(c.text, "f");
      // Reached only when the parser throws nothing; the failure is recorded and the loop goes on
      // to the remaining cases.
      ADD_FAILURE() << "accepted: " << c.text;
    } catch (const ClayError& e) {
      // The whole message is compared, so any change of wording in the parser has to be made in
      // the table too.
      EXPECT_EQ(std::string(e.what()), c.message);
    }
  }
}

TEST(FigureText, ReadsAFileAndNamesAMissingOne) {
  testing_support::TempDir dir;
  std::string path = dir.write("bird.clay", "piece egg color=blue\n");
  EXPECT_EQ(readFigureFile(path).figure.pieces.size(), 1u);
  try {
    readFigureFile(dir.file("none.clay"));
    ADD_FAILURE() << "a missing file was read";
  } catch (const ClayError& e) {
    // A file that can't be read has no line to blame, so the message gives its path instead of the
    // name and line number used for mistakes in the text.
    EXPECT_EQ(std::string(e.what()), "cannot read " + dir.file("none.clay"));
  }
}

TEST(Palette, NamesAndHexColours) {
  Rgb c;
  EXPECT_TRUE(parseColor("#ff8000", c));
  EXPECT_NEAR(c.r, 1.0f, 1e-6f);
  // Each pair of digits is divided by 255, so 0x80 becomes 128 / 255, about 0.502, and not exactly
  // one half.
  EXPECT_NEAR(c.g, 128 / 255.0f, 1e-6f);
  EXPECT_EQ(c.b, 0.0f);
  for (const char* name : {"red", "orange", "yellow", "light_green", "green", "blue", "light_blue",
                           "purple", "pink", "brown", "black", "white", "grey", "skin"})
    EXPECT_TRUE(parseColor(name, c)) << name;
  // Real clay is matte: no palette colour is pure black or pure white.
  for (const NamedColor& entry : palette()) {
    // The brightest channel decides both limits: below 0.98 rules out pure white, above 0.1 rules
    // out pure black. An entry such as black therefore needs at least one channel over 0.1.
    float high = std::max({entry.color.r, entry.color.g, entry.color.b});
    float low = std::min({entry.color.r, entry.color.g, entry.color.b});
    EXPECT_LT(high, 0.98f) << entry.name;
    EXPECT_GT(high, 0.1f) << entry.name;
    EXPECT_GE(low, 0.0f) << entry.name;
  }
  EXPECT_THROW(paletteColor("chartreuse"), ClayError);
}

}  // namespace
}  // namespace clay
