// The end of a lesson in the real game: scripts/photo_card.txt holds next through Bunny's
// lesson, watches the finale (the turn, the praise, the pitched phrase), takes the photo from
// --camera-image, types a name, picks purple, sets age 7 and saves. The card must land in the
// writable folder as "tobrik.png" (RGBA), the gallery must get the same bytes, and the stack
// must be back at its base. scripts/photo_card_again.txt then finds the name, age and colour
// where the first run left them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/render/image.h"
#include "support/headless_run.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"

namespace {

std::vector<uint8_t> bytesOf(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// The trace's records of one kind.
std::vector<nlohmann::json> ofKind(const testing_support::HeadlessRun& run,
                                   const std::string& kind) {
  std::vector<nlohmann::json> found;
  for (const nlohmann::json& record : run.trace)
    if (record.value("kind", "") == kind) found.push_back(record);
  return found;
}

int indexOf(const testing_support::HeadlessRun& run, const std::string& kind,
            const std::string& field, const std::string& value) {
  for (size_t i = 0; i < run.trace.size(); ++i)
    if (run.trace[i].value("kind", "") == kind && run.trace[i].value(field, "") == value)
      return static_cast<int>(i);
  return -1;
}

// The gallery file the run saved to ("" when none).
std::string galleryFile(const testing_support::HeadlessRun& run) {
  for (const nlohmann::json& r : ofKind(run, "bridge"))
    if (r.value("op", "") == "saveToGallery" && r.value("outcome", "") == "saved")
      return r.value("file", "");
  return "";
}

nlohmann::json savePhoto(const testing_support::HeadlessRun& run) {
  for (const nlohmann::json& r : ofKind(run, "analytics"))
    if (r.value("name", "") == "Save Photo") return r["params"];
  return {};
}

TEST(PhotoCardEndToEnd, ALessonsFinaleLeadsToASavedCardAndTheNextCardRemembersIt) {
  testing_support::TempDir dir;
  // The desktop gallery is the pictures folder under HOME: keep it inside the test's folder.
  testing_support::ScopedEnv home("HOME", dir.file("home"));
  testing_support::ScopedEnv config("XDG_CONFIG_HOME", std::nullopt);
  const std::string camera = std::string(GLEBNIK_BAKED_ASSETS) + "/Shared/Finish/Bunny.jpg";
  const testing_support::HeadlessRun run =
      testing_support::runHeadless(GLEBNIK_EXECUTABLE, GLEBNIK_BAKED_ASSETS, dir,
                                   {"--open", "Bunny", "--camera-image", camera, "--script",
                                    GLEBNIK_E2E_SCRIPTS "/photo_card.txt"});
  ASSERT_EQ(run.exitCode, 0) << run.err;

  // The finale: the turn, then the praise, then the pitched phrase, which ends with "LIPS".
  const int turned = indexOf(run, "event", "payload", "DONE_FINISH_AUDIO_360");
  const int praised = indexOf(run, "event", "payload", "DONE_FINISH_AUDIO");
  const int lips = indexOf(run, "event", "payload", "LIPS");
  int pitched = -1;
  for (size_t i = 0; i < run.trace.size(); ++i)
    if (run.trace[i].value("kind", "") == "audio" && run.trace[i].value("op", "") == "play" &&
        run.trace[i].value("path", "").find("characterphrasePITCH.wav") != std::string::npos)
      pitched = static_cast<int>(i);
  ASSERT_GE(turned, 0);
  ASSERT_GE(praised, 0);
  ASSERT_GE(pitched, 0);
  EXPECT_LT(turned, praised);
  EXPECT_LT(praised, pitched);
  EXPECT_LT(pitched, lips);

  // The card was saved: the export and the gallery's copy are the same RGBA PNG.
  const std::string exported = dir.file("writable/tobrik.png");
  const std::vector<uint8_t> card = bytesOf(exported);
  ASSERT_FALSE(card.empty());
  engine::Image image;
  ASSERT_TRUE(image.initWithImageData(card));
  EXPECT_TRUE(image.hasAlpha());
  const std::string gallery = galleryFile(run);
  ASSERT_FALSE(gallery.empty());
  EXPECT_EQ(gallery.rfind(dir.file("home"), 0), 0u) << gallery;
  EXPECT_EQ(bytesOf(gallery), card);
  const nlohmann::json saved = savePhoto(run);
  EXPECT_EQ(saved.value("name", ""), "Zoë");
  EXPECT_EQ(saved.value("age", ""), "7");
  EXPECT_GE(indexOf(run, "event", "name", "animalWillClose"), 0);
  ASSERT_FALSE(ofKind(run, "scene").empty());
  EXPECT_EQ(ofKind(run, "scene").back().value("depth", 0), 1) << "back at the base scene";

  // The next card starts with what this one stored.
  testing_support::TempDir again;
  const testing_support::HeadlessRun second =
      testing_support::runHeadless(GLEBNIK_EXECUTABLE, GLEBNIK_BAKED_ASSETS, again,
                                   {"--open", "Bunny", "--camera-image", camera, "--script",
                                    GLEBNIK_E2E_SCRIPTS "/photo_card_again.txt"},
                                   dir.file("writable"));
  ASSERT_EQ(second.exitCode, 0) << second.err;
  const nlohmann::json resaved = savePhoto(second);
  EXPECT_EQ(resaved.value("name", ""), "Zoë");
  EXPECT_EQ(resaved.value("age", ""), "7");
  // Purple (123, 90, 217) is the label's colour on the second card too: the label's strip
  // (the bottom 200 of 1200 units, left of the logo at 945 of 1040) holds purple pixels.
  engine::Image secondCard;
  ASSERT_TRUE(secondCard.initWithImageData(bytesOf(dir.file("writable/tobrik.png"))));
  const std::vector<uint8_t> rgba = secondCard.toRGBA();
  const int w = secondCard.getWidth(), h = secondCard.getHeight();
  int purple = 0;
  for (int y = h - h / 6; y < h; ++y)
    for (int x = 0; x < w * 800 / 1040; ++x) {
      const uint8_t* p = &rgba[(static_cast<size_t>(y) * w + x) * 4];
      if (std::abs(p[0] - 123) < 12 && std::abs(p[1] - 90) < 12 && std::abs(p[2] - 217) < 12)
        ++purple;
    }
  EXPECT_GT(purple, 50);
  EXPECT_EQ(bytesOf(galleryFile(second)), bytesOf(dir.file("writable/tobrik.png")));
}

}  // namespace
