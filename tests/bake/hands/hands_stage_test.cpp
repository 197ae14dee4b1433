// The baker's hands stage: what it plans from the sources, what a product writes, and the one
// line it gives for a list it cannot use.
#include <gtest/gtest.h>

#include <algorithm>

#include "support/temp_dir.h"
#include "tools/bake/core/bake_error.h"
#include "tools/bake/core/stage.h"

namespace {

// Moves the stage out of the temporary list, which lives until the loop ends, so the caller
// becomes its owner. Null if no stage has that name.
std::unique_ptr<bake::Stage> handsStage() {
  for (auto& stage : bake::makeStages())
    if (stage->name() == "hands") return std::move(stage);
  return nullptr;
}

TEST(HandsStageTest, PlansOneProductPerListedClipAndTheContactSheet) {
  auto stage = handsStage();
  ASSERT_NE(stage, nullptr);
  // The output directory does not exist, so planning has to manage without it.
  bake::PlanContext context{GLEBNIK_ASSETS_DIR, "/nonexistent"};
  const std::vector<bake::Product> products = stage->plan(context);
  std::vector<std::string> outputs;
  for (const bake::Product& p : products)
    outputs.insert(outputs.end(), p.outputs.begin(), p.outputs.end());
  // Only these paths are required; other entries of the list may come and go without touching the
  // test.
  for (const char* required : {"Shared/GUI/hands_H1.c3b", "Shared/GUI/Hands/hands_EMPTY.c3t",
                               "Shared/GUI/Hands/hands_BALL.c3b", "Review/hands_contact_sheet.png"})
    EXPECT_NE(std::find(outputs.begin(), outputs.end(), required), outputs.end()) << required;
}

TEST(HandsStageTest, AProductWritesItsFiles) {
  testing_support::TempDir sources, out;
  sources.write("hands/hands.txt", "H1 1.0\nEMPTY 0.5\n");
  auto stage = handsStage();
  const std::vector<bake::Product> products = stage->plan({sources.path(), out.path()});
  ASSERT_EQ(products.size(), 3u);  // H1, EMPTY, the sheet
  for (const bake::Product& p : products) {
    // Each product gets its own context, and its files are looked for only after commit().
    bake::BuildContext build(out.path(), out.path() / ".scratch");
    p.build(build);
    build.commit();
    for (const std::string& o : p.outputs)
      EXPECT_TRUE(std::filesystem::exists(out.path() / o)) << o;
  }
  const std::string empty = testing_support::readFile(out.file("Shared/GUI/Hands/hands_EMPTY.c3t"));
  EXPECT_NE(empty.find("\"Part\""), std::string::npos);
}

TEST(HandsStageTest, ABadListIsOneLineNamingTheFileAndTheLine) {
  testing_support::TempDir sources;
  sources.write("hands/hands.txt", "H1 2\nEMPTY 1\nWAVE 2\n");
  auto stage = handsStage();
  try {
    stage->plan({sources.path(), sources.path()});
    // Reached only if plan() returns. An exception other than BakeError is not caught here, and
    // gtest reports it as a failure.
    FAIL() << "planned a list with an unknown movement";
  } catch (const bake::BakeError& e) {
    const std::string message = e.what();
    EXPECT_EQ(message.find('\n'), std::string::npos);
    EXPECT_NE(message.find("hands.txt:3: no movement is called \"WAVE\""), std::string::npos)
        << message;
  }
}

TEST(HandsStageTest, AMissingListIsAnError) {
  // The directory stays empty: no hands.txt is written into it.
  testing_support::TempDir sources;
  auto stage = handsStage();
  EXPECT_THROW(stage->plan({sources.path(), sources.path()}), bake::BakeError);
}

}  // namespace
