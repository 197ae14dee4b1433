// The confetti's emitter description: the baked file reads with the engine's own reader into a
// short burst that shoots up, falls back and covers the scene like paper; a description the
// engine would misread stops the bake with one line and keeps the last good file.
#include <gtest/gtest.h>

#include "baked_confetti.h"
#include "engine/io/plist_reader.h"
#include "engine/nodes/particle_config.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using confetti_test::bakedConfetti;
using engine::BlendFunc;
using testing_support::TempDir;

constexpr const char* kBakedDescription = "Shared/Confetti/Confetti.plist";

engine::ParticleConfig bakedConfig() {
  engine::ParticleConfig config;
  engine::Value root =
      engine::PlistReader::readFile((bakedConfetti() / kBakedDescription).string());
  EXPECT_TRUE(config.read(root, kBakedDescription));
  return config;
}

TEST(ConfettiDescription, ReadsAsAShortUpwardBurstOfPaper) {
  ASSERT_FALSE(bakedConfetti().empty());
  const engine::ParticleConfig c = bakedConfig();
  // Paper covers what is behind it: normal alpha blending (straight or premultiplied), never
  // additive, which would make the pieces glow and vanish on the white scene.
  EXPECT_TRUE(c.blend == BlendFunc::ALPHA_NON_PREMULTIPLIED ||
              c.blend == BlendFunc::ALPHA_PREMULTIPLIED)
      << c.blend.src << ", " << c.blend.dst;
  // One burst, over in well under a second, not an endless fountain.
  EXPECT_GE(c.duration, 0.0f);
  EXPECT_LT(c.duration, 1.0f);
  EXPECT_GE(c.emissionRate * c.duration, c.maxParticles * 0.8f) << "stops before it is full";
  EXPECT_GE(c.maxParticles, 5);
  // Long enough to rise and fall back across a screen, short enough to end the celebration.
  EXPECT_GE(c.life - c.lifeVariance, 3.0f);
  EXPECT_LE(c.life + c.lifeVariance, 10.0f);
  // Thrown upwards and pulled down.
  EXPECT_NEAR(c.angle, 90.0f, 10.0f);
  EXPECT_LT(c.angleVariance, 45.0f);
  EXPECT_GT(c.speed - c.speedVariance, 0.0f);
  EXPECT_LT(c.gravity.y, 0.0f);
  EXPECT_NEAR(c.gravity.x, 0.0f, 1.0f);
  EXPECT_GT(c.startSize - c.startSizeVariance, 8.0f);
  // The pictures carry the colours; a tint or fade would dull them.
  EXPECT_FLOAT_EQ(c.startColor.a, 1.0f);
  EXPECT_FLOAT_EQ(c.endColor.a, 1.0f);
  EXPECT_FLOAT_EQ(c.startColor.r * c.startColor.g * c.startColor.b, 1.0f);
  ASSERT_FALSE(c.textureFileName.empty());
  EXPECT_TRUE(fs::is_regular_file(bakedConfetti() / "Shared/Confetti" / c.textureFileName));
}

// A folder of confetti sources: one picture and the given description.
void writeSources(const TempDir& dir, const std::string& description) {
  dir.write("src/confetti/cnft1.svg",
            "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"16\" height=\"16\" viewBox=\"0 0 16 "
            "16\"><circle cx=\"8\" cy=\"8\" r=\"5\" fill=\"#FFA928\"/></svg>");
  dir.write("src/confetti/Confetti.plist", description);
}

std::string plist(const std::string& body) {
  return "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict>" + body + "</dict></plist>";
}

TEST(ConfettiDescription, AMisreadableDescriptionStopsTheBakeAndKeepsTheLastGoodOne) {
  struct Case {
    std::string description;
    const char* expected;
  };
  const Case cases[] = {
      {plist("<key>gravityY</key><real>-200</real>"), "unknown key gravityY"},
      {plist("<key>speed</key><string>fast</string>"),
       "speed must be a <real> or <integer>, not <string>fast</string>"},
      {plist("<key>speed</key><real>12abc</real>"), "speed must be a <real> or <integer>"},
      {plist("<key>blendFuncSource</key><integer>12345</integer>"),
       "blendFuncSource 12345 is not a GL blend factor"},
      {plist("<key>particleLifespan</key><real>0</real>"), "particleLifespan must be above 0"},
      {plist("<key>maxParticles</key><integer>0</integer>"), "maxParticles must be at least 1"},
      {plist("<key>emissionRate</key><real>-5</real>"), "emissionRate must be above 0"},
      {plist("<key>textureFileName</key><string>Confetti/cnft9.png</string>"),
       "textureFileName Confetti/cnft9.png is not a picture this bake makes"},
      {plist("<key>angle</key>"), "key angle has no value"},
      {"<plist><array/></plist>", "not a property list with a <dict>"},
      {"<plist><dict><key>angle</dict>", "not readable as XML"},
  };
  const std::string good = plist("<key>speed</key><real>100</real>");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    TempDir dir;
    writeSources(dir, good);
    ASSERT_TRUE(confetti_test::bake(dir.path() / "src", dir.path() / "out").empty());
    writeSources(dir, c.description);
    std::vector<std::string> errors = confetti_test::bake(dir.path() / "src", dir.path() / "out");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find(c.expected), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find("Confetti.plist"), std::string::npos) << errors[0];
    EXPECT_EQ(errors[0].find('\n'), std::string::npos);
    EXPECT_EQ(testing_support::readFile(dir.file("out/Shared/Confetti/Confetti.plist")), good);
  }
}

TEST(ConfettiDescription, BadPictureSourcesAreNamed) {
  struct Case {
    const char* file;
    const char* svg;
    const char* expected;
  };
  const Case cases[] = {
      {"cnft1.svg",
       "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"32\" height=\"16\" viewBox=\"0 0 32 "
       "16\"><rect width=\"32\" height=\"16\" fill=\"#3CC25A\"/></svg>",
       "drawn 32x16, but confetti pieces are drawn square"},
      {"cnft1.svg",
       "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"16\" height=\"16\" viewBox=\"0 0 16 "
       "16\"></svg>",
       "renders fully transparent"},
      {"cnft1.svg", "<svg", "not readable as SVG"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    TempDir dir;
    dir.write(std::string("src/confetti/") + c.file, c.svg);
    dir.write("src/confetti/Confetti.plist", plist(""));
    std::vector<std::string> errors = confetti_test::bake(dir.path() / "src", dir.path() / "out");
    ASSERT_FALSE(errors.empty());
    bool named = false;
    for (const std::string& e : errors) {
      EXPECT_EQ(e.find('\n'), std::string::npos);
      named =
          named || (e.find(c.expected) != std::string::npos && e.find(c.file) != std::string::npos);
    }
    EXPECT_TRUE(named) << errors[0];
  }
}

TEST(ConfettiDescription, AFolderWithoutPicturesOrDescriptionIsNamed) {
  TempDir noPictures;
  noPictures.write("src/confetti/Confetti.plist", plist(""));
  std::vector<std::string> errors =
      confetti_test::bake(noPictures.path() / "src", noPictures.path() / "out");
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("no pictures"), std::string::npos) << errors[0];

  TempDir noDescription;
  noDescription.write("src/confetti/cnft1.svg", "<svg/>");
  errors = confetti_test::bake(noDescription.path() / "src", noDescription.path() / "out");
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("no "), std::string::npos);
  EXPECT_NE(errors[0].find("Confetti.plist"), std::string::npos) << errors[0];
}

}  // namespace
