// The real stages on a small copy of the game's sources: two clean bakes give the same bytes,
// a second bake builds nothing, the sound and speech outputs have the forms the game reads,
// and `bake check` names exactly what is missing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>

#include "support/temp_dir.h"
#include "tools/bake/check/asset_check.h"
#include "tools/bake/core/atomic_file.h"
#include "tools/bake/core/baker.h"
#include "tools/bake/image/png_io.h"

namespace {

namespace fs = std::filesystem;
using testing_support::readFile;
using testing_support::TempDir;

// Bakes a small temporary source tree with the real stages and inspects what lands in the output
// directory. writeFixture lays out the sources, bakeInto runs the chosen stages over them and
// turns bake errors into test failures, and treeBytes loads a finished tree for comparison. The
// incremental test depends on baking into the same directory again, while the determinism test
// needs two separate ones. The asset check tests call checkAssets on trees that are partly or
// wholly written by hand, and any hand-written output is added after the bake.
const fs::path kAssets = GLEBNIK_ASSETS_DIR;

// A few real sources of every kind, small enough to bake in seconds.
void writeFixture(const TempDir& dir) {
  fs::path src = dir.path() / "src";
  // This also creates src itself. fs::copy does not create missing parent directories, so the
  // copies below need it to come first.
  fs::create_directories(src / "sounds");
  fs::copy(kAssets / "shaders", src / "shaders", fs::copy_options::recursive);
  fs::copy(kAssets / "strings", src / "strings", fs::copy_options::recursive);
  fs::copy(kAssets / "sounds/effects/T1.sound", src / "sounds/T1.sound");
  fs::copy(kAssets / "sounds/effects/360_v1.sound", src / "sounds/360_v1.sound");
  // The seven notes and the closing rest last 1 each, which adds up to the length of 8.
  dir.write("src/sounds/loop.tune",
            "output SOUND_DESIGN/loop.mp3\ntempo 240\nlength 8\n"
            "instrument lead 1 synth {dur} pluck {freq} fade q 0.002 {dur} 0.05\n"
            "notes lead C5/1 E5/1 G5/1 C6/1 G5/1 E5/1 C5/1 r/1\n");
  dir.write("src/speech/EN.tsv", "encouragement\tGreat job!\n");
  dir.write("src/speech/BR.tsv", "encouragement\tMuito bem!\n");
  bake::Image dot(4, 4);
  // Sets only the alpha bytes, at offsets 3, 7 and so on up to 63, the last byte of the 4x4
  // picture, so every pixel is opaque.
  for (int i = 0; i < 16; ++i)
    dot.rgba[i * 4 + 3] = 255;
  dir.write("src/art/dot.png", bake::encodePng(dot));
  // The asset check test relies on these names: it lists Test/test.plist and looks up dot.png as a
  // frame.
  dir.write("src/atlases/test.atlas", "output Test/test\nfrom sources art\n");
}

bake::BakeResult bakeInto(const fs::path& sources, const fs::path& out) {
  bake::BakeOptions options;
  options.sources = sources;
  options.out = out;
  options.jobs = 4;
  options.quiet = true;
  // The log goes to a temporary file that disappears when closed, so it must stay open until
  // runBake has returned.
  options.log = std::tmpfile();
  // This file's stages only: stages added by others have sources of their own.
  std::vector<std::unique_ptr<bake::Stage>> stages;
  const std::set<std::string> mine = {"shaders", "strings", "fonts", "sounds",
                                      "music",   "speech",  "atlas"};
  // Matching stages are moved out in the order makeStages gives them, and the rest are destroyed
  // with the temporary vector. A name in the set that no stage carries is passed over silently.
  for (auto& stage : bake::makeStages())
    if (mine.count(stage->name())) stages.push_back(std::move(stage));
  bake::BakeResult result = bake::runBake(options, stages);
  std::fclose(options.log);
  // Failures are recorded without stopping, so the caller still gets the result and can go on with
  // its own checks.
  for (const std::string& e : result.errors)
    ADD_FAILURE() << e;
  return result;
}

// Keys are relative to the root, so one/Test/test.png and two/Test/test.png both become
// Test/test.png and can be compared. The bake manifest is left out of the comparison.
std::map<std::string, std::string> treeBytes(const fs::path& root) {
  std::map<std::string, std::string> files;
  for (auto& entry : fs::recursive_directory_iterator(root))
    if (entry.is_regular_file() && entry.path().filename() != ".bake-manifest.json")
      files[entry.path().lexically_relative(root).string()] = readFile(entry.path().string());
  return files;
}

TEST(RealStages, TwoCleanBakesGiveTheSameBytes) {
  TempDir dir;
  writeFixture(dir);
  bakeInto(dir.path() / "src", dir.path() / "one");
  bakeInto(dir.path() / "src", dir.path() / "two");
  auto one = treeBytes(dir.path() / "one"), two = treeBytes(dir.path() / "two");
  // Without a lower bound, two empty trees would count as equal.
  EXPECT_GE(one.size(), 12u);
  ASSERT_EQ(one.size(), two.size());
  // A path absent from the second tree reads as an empty string here and so differs from any file
  // with content. Comparing inside EXPECT_TRUE keeps binary data out of the failure message.
  for (const auto& [path, bytes] : one)
    EXPECT_TRUE(two[path] == bytes) << path << " differs";
}

TEST(RealStages, ASecondBakeBuildsNothing) {
  TempDir dir;
  writeFixture(dir);
  auto first = bakeInto(dir.path() / "src", dir.path() / "out");
  EXPECT_GT(first.built, 0);
  auto second = bakeInto(dir.path() / "src", dir.path() / "out");
  EXPECT_EQ(second.built, 0);
  // Every step built the first time has to be counted as up to date, so a step that dropped out of
  // the plan would show here.
  EXPECT_EQ(second.upToDate, first.built);
  // One changed phrase rebuilds that phrase only.
  dir.write("src/speech/BR.tsv", "encouragement\tMuito bem, campeão!\n");
  // The whole list of ids is compared, so rebuilding the untouched EN phrase as well would fail.
  auto third = bakeInto(dir.path() / "src", dir.path() / "out");
  EXPECT_EQ(third.builtIds, std::vector<std::string>{"speech:BR/encouragement"});
}

TEST(RealStages, SoundsAndVoicesHaveTheFormsTheGameReads) {
  TempDir dir;
  writeFixture(dir);
  fs::path out = dir.path() / "out";
  bakeInto(dir.path() / "src", out);
  // Encouragement is played as mp3 only; a wave beside it would be read by nothing.
  EXPECT_FALSE(fs::exists(out / "EN/encouragement.wav"));
  EXPECT_FALSE(fs::exists(out / "BR/encouragement.wav"));
  for (const char* wav : {"SOUND_DESIGN/360_v1.wav"}) {
    std::string bytes = readFile((out / wav).string());
    ASSERT_GT(bytes.size(), 44u) << wav;
    EXPECT_EQ(bytes.substr(0, 4), "RIFF") << wav;
    // The RIFF header takes 12 bytes and a format chunk 8 + 16, so the data chunk starts at 36
    // only when nothing lies between them. Its own 8 bytes bring the samples to offset 44.
    EXPECT_EQ(bytes.substr(36, 4), "data") << wav << ": a plain 44-byte header";
    EXPECT_EQ(bytes[22], 1) << wav << ": mono";
    EXPECT_EQ(bytes[34], 16) << wav << ": 16-bit";
  }
  for (const char* mp3 : {"EN/encouragement.mp3", "BR/encouragement.mp3", "SOUND_DESIGN/T1.mp3",
                          "SOUND_DESIGN/loop.mp3"}) {
    std::string bytes = readFile((out / mp3).string());
    ASSERT_GT(bytes.size(), 400u) << mp3;
    // The cast matters where char is signed: the byte would otherwise compare as -1, not 255.
    EXPECT_EQ(static_cast<unsigned char>(bytes[0]), 0xff) << mp3 << ": starts with a frame";
    EXPECT_EQ(bytes.find("ID3"), std::string::npos) << mp3;
  }
  std::string xml = readFile((out / "Localizable.xml").string());
  EXPECT_NE(xml.find("<SETTINGS>"), std::string::npos);
  EXPECT_NE(xml.find("<BR string=\"Configurações\"/>"), std::string::npos);
  EXPECT_TRUE(fs::exists(out / "Shared/Shaders/Shader_Default.vsh"));
  EXPECT_TRUE(fs::exists(out / "Test/test.plist"));
  EXPECT_TRUE(fs::exists(out / "Test/test.png"));
}

TEST(AssetCheck, NamesEveryMissingAssetAndFrame) {
  TempDir dir;
  writeFixture(dir);
  fs::path out = dir.path() / "out";
  bakeInto(dir.path() / "src", out);
  dir.write("src/asset-list.txt",
            "[startup]\nTest/test.plist\n[required]\nLocalizable.xml\nframe dot.png\n"
            "frame nope.png\nSOUND_DESIGN/none.mp3\n[pending]\nLater/later.png\n");
  // Two of these four references resolve, dot.png as a baked frame and T1.mp3 as a baked file; the
  // other two must be reported.
  dir.write("out/Bear/Bear.xml",
            "<Bear><Part img=\"dot.png\"/><Part img=\"missing.png\"/>"
            "<Audio file=\"SOUND_DESIGN/T1.mp3\"/><Audio file=\"Bear/joke.mp3\"/></Bear>");
  dir.write("out/Textures.xml",
            "<Textures><Bear><Half><atlass src=\"Bear/none\"/></Half></Bear>"
            "</Textures>");
  bake::CheckReport report = bake::checkAssets(dir.path() / "src", out);
  std::vector<std::string> expected = {
      "Bear/Bear.xml: Bear/joke.mp3",
      "Bear/Bear.xml: picture missing.png is neither a file nor a frame of a loaded atlas",
      // A character group needs its colours and finale files too.
      "Bear/Finish.xml: missing",
      "Bear/Start.xml: missing",
      "Textures.xml: atlas Bear/none has no texture",
      "Textures.xml: atlas Bear/none.plist is missing",
      "asset-list.txt:6: frame nope.png is in no start-up atlas",
      "asset-list.txt:7: SOUND_DESIGN/none.mp3",
  };
  // The lists are compared element by element, so the report must come in sorted order too.
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(report.misses, expected);
  ASSERT_EQ(report.notes.size(), 1u);
  EXPECT_EQ(report.notes[0], "asset-list.txt:9: Later/later.png (pending)");
}

TEST(AssetCheck, ABrokenAtlasIsReported) {
  TempDir dir;
  dir.write("src/asset-list.txt", "[required]\n");
  // The frame starts at x 30 and is 8 wide, so it ends at 38, beyond the 32-pixel texture. The
  // texture a.png is deliberately not written.
  dir.write("out/A/a.plist",
            "<plist><dict><key>frames</key><dict><key>x.png</key><dict><key>frame</key>"
            "<string>{{30,0},{8,8}}</string><key>rotated</key><false/></dict></dict>"
            "<key>metadata</key><dict><key>size</key><string>{32,32}</string>"
            "<key>textureFileName</key><string>a.png</string></dict></dict></plist>");
  auto report = bake::checkAssets(dir.path() / "src", dir.path() / "out");
  std::vector<std::string> expected = {"A/a.plist: frame x.png lies outside the texture",
                                       "A/a.plist: texture \"a.png\" is missing"};
  EXPECT_EQ(report.misses, expected);
}

}  // namespace
