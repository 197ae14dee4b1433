// The list of hands to bake: what it accepts, the one-line reasons it refuses a line, and
// where each name's files land.
#include <gtest/gtest.h>

#include "hands_test_support.h"
#include "tools/bake/hands/hands_catalog.h"

namespace {

using hands::CatalogError;
using hands::parseCatalog;

// Feeds catalogue texts to parseCatalog and checks the entries or the exact refusal, then checks
// the output paths derived from a name. Those tests need no files, while the last one looks at the
// list returned by hands_test::catalog(). Entries keep the order of their lines, a # starts a
// comment anywhere in a line, and extra spaces do not matter.
TEST(HandsCatalogTest, ReadsNamesAndLengthsSkippingCommentsAndBlankLines) {
  const auto entries =
      parseCatalog("# hands\n\nH1 2.0\nEMPTY 1   # idle\n  BALL   1.5\n", "hands.txt");
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].name, "H1");
  EXPECT_FLOAT_EQ(entries[0].seconds, 2.0f);
  EXPECT_EQ(entries[1].name, "EMPTY");
  EXPECT_FLOAT_EQ(entries[1].seconds, 1.0f);
  EXPECT_EQ(entries[2].name, "BALL");
  EXPECT_FLOAT_EQ(entries[2].seconds, 1.5f);
}

TEST(HandsCatalogTest, RefusesBadLinesWithTheLineAndTheReason) {
  struct Case {
    const char* text;
    const char* message;
  };
  // Apart from the case about EMPTY itself, each text names EMPTY, so its absence cannot be the
  // reason for refusal. That one message has no line number because it concerns the whole list.
  // The last case shows that names are case-sensitive.
  const Case cases[] = {
      {"H1 2\nEMPTY 1\nWAVE 2\n", "hands.txt:3: no movement is called \"WAVE\""},
      {"H1 2\nEMPTY\n", "hands.txt:2: \"EMPTY\" needs a length in seconds"},
      {"H1 2x\nEMPTY 1\n", "hands.txt:1: length \"2x\" is not a number of seconds from 0.5 to 10"},
      {"H1 0.1\nEMPTY 1\n",
       "hands.txt:1: length \"0.1\" is not a number of seconds from 0.5 to 10"},
      {"H1 2\nEMPTY 1\nH1 3\n", "hands.txt:3: \"H1\" is listed twice"},
      {"H1 2 fast\nEMPTY 1\n", "hands.txt:1: unexpected \"fast\" after the length"},
      {"H1 2\n", "hands.txt: the list must name EMPTY (the game loads it by name)"},
      {"ball 2\nH1 2\nEMPTY 1\n", "hands.txt:1: no movement is called \"ball\""},
  };
  for (const Case& c : cases) {
    try {
      parseCatalog(c.text, "hands.txt");
      // Reached only when parseCatalog did not throw.
      ADD_FAILURE() << "accepted: " << c.text;
    } catch (const CatalogError& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
  }
}

TEST(HandsCatalogTest, PlacesFilesWhereTheGameLooksForThem) {
  EXPECT_EQ(hands::outputPaths("BALL"),
            std::vector<std::string>{"Shared/GUI/Hands/hands_BALL.c3b"});
  // The extra parentheses keep the macro from splitting its arguments at the comma inside the
  // braces; the single-path case above has no such comma.
  EXPECT_EQ(hands::outputPaths("H1"),
            (std::vector<std::string>{"Shared/GUI/Hands/hands_H1.c3b", "Shared/GUI/hands_H1.c3b"}));
  EXPECT_EQ(hands::outputPaths("EMPTY"),
            (std::vector<std::string>{"Shared/GUI/Hands/hands_EMPTY.c3b",
                                      "Shared/GUI/Hands/hands_EMPTY.c3t"}));
  // The two names differ only in their extension, so that alone decides the answer.
  EXPECT_TRUE(hands::isTextModel("Shared/GUI/Hands/hands_EMPTY.c3t"));
  EXPECT_FALSE(hands::isTextModel("Shared/GUI/Hands/hands_EMPTY.c3b"));
}

TEST(HandsCatalogTest, TheBakedListCoversTheLessonsMovements) {
  // The movements the lessons are written with.
  for (const char* name :
       {"H1", "EMPTY", "BALL", "SAUSAGE", "FLAT", "PINCH", "POINT", "CUT", "BEND"}) {
    bool found = false;
    // Other entries in the list are allowed; only a missing name fails.
    for (const auto& e : hands_test::catalog())
      found = found || e.name == name;
    EXPECT_TRUE(found) << name;
  }
}

}  // namespace
