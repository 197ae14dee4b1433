// The recipe reader: the fixture reads whole, and every broken lesson is refused with one line
// that names the recipe line at fault.
#include <gtest/gtest.h>

#include <pugixml.hpp>

#include "tools/bake/characters/character_xml.h"
#include "tools/bake/characters/lesson_plan.h"
#include "tools/bake/characters/recipe.h"
#include "tools/bake/core/atomic_file.h"
#include "tools/bake/core/bake_error.h"

namespace {

// Edits the fixture's recipe as text in memory and hands it to parseRecipe, so no changed recipe
// is written to disk. Each case calls fixtureText again and starts from an unedited copy, which
// keeps one case's change out of the next. The refusal cases stop at the reader's exception, while
// the pause cases carry on from the recipe through planLesson to lessonXml and compare the plan's
// pictures with the script's numbers.
std::string fixtureText() {
  return bake::readFileBytes(std::string(GLEBNIK_CHARACTER_FIXTURE) + "/Tiny/recipe.txt");
}

TEST(Recipe, ReadsTheFixture) {
  characters::Recipe r = characters::parseRecipe(fixtureText(), "Tiny/recipe.txt");
  EXPECT_EQ(r.name, "Tiny");
  // Stops before the indexing below if a step was lost.
  ASSERT_EQ(r.steps.size(), 3u);
  EXPECT_EQ(r.steps[1].hands, "FLAT/45");
  EXPECT_TRUE(r.steps[1].autoNext);
  EXPECT_TRUE(r.steps[1].mirror);
  EXPECT_EQ(r.steps[1].conversions.size(), 2u);
  EXPECT_EQ(r.steps[2].kind, characters::Step::Kind::Join);
  EXPECT_EQ(r.steps[2].say.at("BR"), "Coloque na mesa.");
  EXPECT_EQ(r.clays.size(), 2u);
  EXPECT_EQ(r.mouth.frames, 4);
}

// Each case changes one line of the fixture and names the text the error must hold.
TEST(Recipe, RefusesBrokenLessons) {
  // from is replaced where it first occurs in the recipe, so it must be long enough to hit the
  // intended line; several cases include the start of the next line for that reason. message is a
  // part of the error, not the whole of it.
  struct Case {
    std::string from, to, message;
  };
  // One 0 plus 101 times ",0" makes 102 turns, just past the limit of 100.
  std::string manyTurns = "0";
  for (int i = 0; i < 101; ++i)
    manyTurns += ",0";
  const Case cases[] = {
      {"character Tiny", "character tiny", "first upper case"},
      {"show flat", "show flat lump", "same pieces"},
      {"show lump\nsay EN Roll", "show nothing\nsay EN Roll", "no look 'nothing'"},
      {"join ball", "join ball ball", "joins twice"},
      {"join ball", "join ball select=c", "does not lie on the table"},
      {"say EN Press it flat.", "", "no EN narration"},
      {"say BR Achate.", "say XX Achate.", "a language of the game, not 'XX'"},
      {"say BR Achate.", "say BR Achate.\nsay BR Aperte.", "a second BR text"},
      {"figure size=48 turns=36", "figure size=48 turns=20", "at least 36"},
      {"carousel at=0,0 frames=19", "carousel at=0,0 frames=12", "at least 19"},
      {"mouth frames=4", "mouth frames=3", "mouth needs 4"},
      {"piece ball ball", "piece ball blob", "unknown shape 'blob'"},
      {"join ball", "join ball turns=10", "face front"},
      {"action BALL\nshow lump", "action BALL wobble\nshow lump", "unknown word 'wobble'"},
      {"join ball", "join ball pause=1,1", "fewer turns"},
      {"join ball", "join ball turns=-20,0 pause=1,-1", "time of 0 or more"},
      // Every number has a range, so a typo cannot bake for hours or turn into a wild integer.
      {"figure size=48 turns=36", "figure size=48 turns=100000000", "turns must be 1 to 720"},
      {"figure size=48 turns=36", "figure size=48 turns=36.5", "turns needs a whole number"},
      {"carousel at=0,0 frames=19", "carousel at=0,0 frames=1e9", "frames must be 1 to 360"},
      {"carousel at=0,0 frames=19", "carousel at=1e30,0 frames=19", "at must be"},
      {"clay red key=0", "clay red key=nan", "key needs a number, not 'nan'"},
      {"clay red key=0", "clay red key=1e30", "key must be 0 to 999"},
      {"clay red key=0", "clay red key=-inf", "key needs a number"},
      {"voice pitch=4 speed=10", "voice pitch=inf speed=10", "pitch needs a number"},
      {"voice pitch=4 speed=10", "voice pitch=4 speed=1e6", "speed must be"},
      {"mouth frames=4", "mouth frames=2147483648", "frames must be 0 to 60"},
      {"action BALL\nshow lump", "action BALL rotate=nan\nshow lump", "rotate needs a number"},
      {"join ball", "join ball turns=" + manyTurns, "at most 100"},
      {"join ball", "join ball delay=1e30", "delay must be 0 to 60"},
      {"piece ball ball color=red at=0,0.4,0", "piece ball ball color=red at=0,1e9,0",
       "must lie within"},
      {"look lump ball color=red radius=0.4", "look lump ball color=red radius=nan",
       "radius needs a number"},
  };
  for (const Case& c : cases) {
    std::string text = fixtureText();
    size_t at = text.find(c.from);
    // Without this check an edit that no longer matches the fixture would leave a valid recipe,
    // and the case would blame the reader for accepting it.
    ASSERT_NE(at, std::string::npos) << c.from;
    text.replace(at, c.from.size(), c.to);
    try {
      characters::parseRecipe(text, "Tiny/recipe.txt");
      // Reached only when parseRecipe returns normally. An exception of another type is not caught
      // below, so it fails the test as well.
      ADD_FAILURE() << "accepted: " << c.to;
    } catch (const bake::BakeError& e) {
      std::string what = e.what();
      EXPECT_NE(what.find(c.message), std::string::npos) << what;
      // rfind with position 0 can match only at the start, so this asks whether the error begins
      // with the recipe's name and a colon.
      EXPECT_EQ(what.rfind("Tiny/recipe.txt:", 0), 0u) << what;
      EXPECT_EQ(what.find('\n'), std::string::npos) << what;
    }
  }
}

// A pause keeps the joining pieces off the turns before it, and the script holds the figure
// after those turns for at least the pause (never less than the pieces need to land).
TEST(Recipe, APauseShowsTheTurnsBeforeThePiecesLand) {
  // One case is one join line with what follows from it: the pieces in each turn frame, the frame
  // the script pauses after, and the shortest pause allowed.
  struct Case {
    std::string join;
    std::vector<bool> withBall;  // per turn frame: does the joined piece show
    int pauseAfterFrame;
    float leastPause;
  };
  // pauseAfterFrame is one more than the turns shown without the piece. For turns=-40,-40,0
  // pause=1,2.5 the first frame lacks the ball, the second is the first to have it, and the script
  // pauses after frame 2 for at least 2.5. With pause=2,0 the ball appears in frame 3, and
  // although 0 was asked for, at least 1.0 is kept.
  const Case cases[] = {
      {"join ball turns=-30,0", {true, true}, 1, 0.0f},
      {"join ball turns=-40,-40,0 pause=1,2.5", {false, true, true}, 2, 2.5f},
      {"join ball turns=-40,-20,0 pause=2,0", {false, false, true}, 3, 1.0f},
  };
  for (const Case& c : cases) {
    std::string text = fixtureText();
    // 9 is the length of "join ball"; the rest of that line in the fixture, if there is more,
    // stays behind the new words.
    text.replace(text.find("join ball"), 9, c.join);
    characters::Recipe r = characters::parseRecipe(text, "Tiny/recipe.txt");
    characters::LessonPlan plan = characters::planLesson(r);
    // The join is the last step of the fixture, so its plan is at the back.
    const characters::StepPlan& step = plan.steps.back();
    // The sizes must agree before figureFrames is indexed with the positions of withBall.
    ASSERT_EQ(step.figureFrames.size(), c.withBall.size()) << c.join;
    for (size_t t = 0; t < c.withBall.size(); ++t)
      for (const characters::Picture& p : plan.lessonPictures)
        if (p.frame == step.figureFrames[t]) {
          // The list has to be exactly the ball: a frame before the landing must differ from it,
          // and a later one must hold no other piece.
          EXPECT_EQ(p.pieces == std::vector<std::string>{"ball"}, bool(c.withBall[t]))
              << c.join << " turn " << t;
        }
    pugi::xml_document doc;
    std::string xml = characters::lessonXml(r, plan);
    ASSERT_TRUE(doc.load_string(xml.c_str())) << c.join;
    // select_node returns the first match in document order, which is enough because the fixture
    // has a single join.
    pugi::xml_node component = doc.select_node("//Disappearance/Component").node();
    EXPECT_EQ(component.attribute("pauseAfterFrame").as_int(), c.pauseAfterFrame) << c.join;
    // A lower limit, since the script may hold the figure longer than the recipe asks.
    EXPECT_GE(component.attribute("pauseTime").as_float(), c.leastPause) << c.join;
  }
}

}  // namespace
