/*
 * XML property lists are turned into Value trees here, and the trees are compared with the
 * expected ones. Most tests feed text straight to readString; two go through readFile, which finds
 * its file by the search paths of the FileUtils singleton, so these hold a FileUtilsState that
 * puts the paths back. Input that yields no value gives a null Value and a line on stderr naming
 * the source, while odd content inside a well-formed document is mapped to a null, a zero or a
 * clamped number. The last test bounds the depth of the tree.
 */
#include "engine/io/plist_reader.h"

#include <gtest/gtest.h>

#include "engine/io/file_utils.h"
#include "io_test_support.h"
#include "support/temp_dir.h"

using engine::FileUtils;
using engine::PlistReader;
using engine::Value;
using engine::ValueMap;
using engine::ValueVector;
using testing_support::TempDir;

namespace {

// A sprite atlas as the texture packer writes it, plus the other element kinds.
const char* kAtlas = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple Computer//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
    <dict>
        <key>frames</key>
        <dict>
            <key>hand_left.png</key>
            <dict>
                <key>frame</key>
                <string>{{2,2},{120,64}}</string>
                <key>offset</key>
                <string>{-1,3}</string>
                <key>rotated</key>
                <true/>
                <key>sourceColorRect</key>
                <string>{{3,0},{120,64}}</string>
                <key>sourceSize</key>
                <string>{128,70}</string>
            </dict>
            <key>eye.png</key>
            <dict>
                <key>frame</key>
                <string>{{124,2},{16,16}}</string>
                <key>rotated</key>
                <false/>
            </dict>
        </dict>
        <key>metadata</key>
        <dict>
            <key>format</key>
            <integer>2</integer>
            <key>realTextureFileName</key>
            <string>Shared/GUI/gui.png</string>
            <key>scale</key>
            <real>0.5</real>
            <key>size</key>
            <string>{256,128}</string>
            <key>textureFileName</key>
            <string>gui.png</string>
        </dict>
        <key>list</key>
        <array>
            <integer> -7 </integer>
            <real>1e3</real>
            <string>a &amp; b &lt;c&gt;</string>
            <array><true/><false/></array>
            <dict><key>inner</key><integer>1</integer></dict>
            <string></string>
        </array>
        <key>created</key>
        <date>2024-01-31T12:00:00Z</date>
        <key>bytes</key>
        <data>
            SGVs
            bG8=
        </data>
        <key>dangling</key>
    </dict>
</plist>
)";

TEST(PlistReaderTest, ReadsAnAtlasLikeDocument) {
  Value root = PlistReader::readString(kAtlas, "atlas.plist");
  // Stops here with the tree printed, since the lookups below mean nothing on a value that is not
  // a map.
  ASSERT_TRUE(root.isMap()) << root.describe();

  const Value& frames = root["frames"];
  ASSERT_EQ(frames.size(), 2u);
  const Value& hand = frames["hand_left.png"];
  EXPECT_EQ(hand["frame"].asString(), "{{2,2},{120,64}}");
  EXPECT_EQ(hand["offset"].asString(), "{-1,3}");
  EXPECT_EQ(hand["rotated"], Value(true));
  EXPECT_EQ(hand["sourceSize"].asString(), "{128,70}");
  EXPECT_EQ(frames["eye.png"]["rotated"], Value(false));
  // Looking up an absent key gives a null value instead of failing, so lookups can be chained.
  EXPECT_TRUE(frames["missing.png"].isNull());

  const Value& metadata = root["metadata"];
  EXPECT_EQ(metadata["format"], Value(2));
  EXPECT_EQ(metadata["scale"], Value(0.5));
  EXPECT_EQ(metadata["textureFileName"], Value("gui.png"));
  EXPECT_EQ(metadata["realTextureFileName"].asString(), "Shared/GUI/gui.png");

  const Value& list = root["list"];
  ASSERT_TRUE(list.isArray());
  ASSERT_EQ(list.size(), 6u);
  // The element's text is " -7 ", so the spaces around a number must be ignored.
  EXPECT_EQ(list[0], Value(-7));
  EXPECT_EQ(list[1], Value(1000.0));
  EXPECT_EQ(list[2], Value("a & b <c>"));
  EXPECT_EQ(list[3], Value(ValueVector{true, false}));
  EXPECT_EQ(list[4], Value(ValueMap{{"inner", 1}}));
  // An empty string element stays an empty string and does not become null. The next line reads
  // index 6, one past the last of the six elements, and gets null.
  EXPECT_EQ(list[5], Value(""));
  EXPECT_TRUE(list[6].isNull());

  // Dates are not parsed; the element's text comes through unchanged.
  EXPECT_EQ(root["created"], Value("2024-01-31T12:00:00Z"));
  // The base64 text is split over two indented lines, so whitespace has to be dropped before
  // decoding: "SGVs" gives "Hel" and "bG8=" gives "lo".
  EXPECT_EQ(root["bytes"], Value("Hello"));
  // The key is last in its dict and has no value. It is still stored, and hasKey tells it from an
  // absent key, which would read as null too.
  EXPECT_TRUE(root.hasKey("dangling"));
  EXPECT_TRUE(root["dangling"].isNull());

  // Keys are kept sorted.
  std::vector<std::string> keys;
  for (const auto& [key, value] : root.asValueMap())
    keys.push_back(key);
  // Comparing vectors checks the order as well: the document has frames, metadata, list, created,
  // bytes, dangling.
  EXPECT_EQ(keys, (std::vector<std::string>{"bytes", "created", "dangling", "frames", "list",
                                            "metadata"}));
}

TEST(PlistReaderTest, ReadsAFileThroughTheSearchPaths) {
  // Must come before setSearchPaths, because its constructor saves the paths found at that moment.
  // Being declared before dir, it is also destroyed after it.
  io_test::FileUtilsState state;
  TempDir dir;
  dir.write("assets/Shared/GUI/gui.plist", kAtlas);
  FileUtils::getInstance().setSearchPaths({dir.file("assets")});
  Value root = PlistReader::readFile("Shared/GUI/gui.plist");
  EXPECT_EQ(root["metadata"]["format"].asInt(), 2);
  // The file route and the string route must give equal trees; the source name is optional for
  // readString.
  EXPECT_EQ(root, PlistReader::readString(kAtlas));
}

TEST(PlistReaderTest, ParticleLikeValuesConvert) {
  Value root = PlistReader::readString(R"(<plist><dict>
      <key>maxParticles</key><integer>120</integer>
      <key>duration</key><real>-1</real>
      <key>angle</key><real>90.5</real>
      <key>blendFuncSource</key><string>770</string>
      <key>emitterType</key><real>0</real>
    </dict></plist>)");
  EXPECT_EQ(root["maxParticles"].asInt(), 120);
  EXPECT_EQ(root["maxParticles"].asFloat(), 120.0f);
  EXPECT_EQ(root["duration"].asFloat(), -1.0f);
  // The fraction is dropped: 90.5 gives 90, where rounding half up would give 91.
  EXPECT_EQ(root["angle"].asInt(), 90);
  // A string of digits converts to a number on request, so "770" reads as 770.
  EXPECT_EQ(root["blendFuncSource"].asInt(), 770);
  EXPECT_EQ(root["emitterType"].asInt(), 0);
}

TEST(PlistReaderTest, RootWithoutPlistElementAndUnknownElements) {
  // Without a plist element the root element itself is the value. The unknown element keeps its
  // place in the array as a null, so the elements after it would not shift.
  EXPECT_EQ(PlistReader::readString("<array><integer>1</integer><unknown/></array>"),
            Value(ValueVector{1, Value()}));
  // Text that is no number gives integer 0, not null.
  EXPECT_EQ(PlistReader::readString("<plist><integer>oops</integer></plist>"), Value(0));
  // Twenty nines exceed the int64 maximum of 9223372036854775807, so the result is clamped to that
  // maximum instead of wrapping.
  EXPECT_EQ(PlistReader::readString("<plist><integer>99999999999999999999</integer></plist>"),
            Value(std::numeric_limits<int64_t>::max()));
  // Two keys in a row: the first maps to null. A value without a key is skipped.
  EXPECT_EQ(
      PlistReader::readString("<dict><string>lost</string><key>a</key><key>b</key><true/></dict>"),
      Value(ValueMap{{"a", Value()}, {"b", true}}));
  // A repeated key: the last one wins.
  EXPECT_EQ(PlistReader::readString(
                "<dict><key>a</key><integer>1</integer><key>a</key><integer>2</integer></dict>"),
            Value(ValueMap{{"a", 2}}));
}

// An empty text, an empty plist element and a lone XML declaration count as failures just like
// broken markup: none of them holds a value.
TEST(PlistReaderTest, MalformedInputGivesAnEmptyValueAndOneDiagnosticNamingTheFile) {
  const std::vector<std::string> inputs = {
      "<plist><dict><key>a</key><string>unclosed</dict></plist>",
      "not xml at all <<<",
      "",
      "<plist></plist>",
      "<?xml version=\"1.0\"?>",
  };
  for (const auto& input : inputs) {
    SCOPED_TRACE(input);
    testing::internal::CaptureStderr();
    Value value = PlistReader::readString(input, "Broken/atlas.plist");
    std::string output = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(value.isNull()) << value.describe();
    // Counts newlines, so a diagnostic spread over two lines would fail as well as a second
    // diagnostic.
    EXPECT_EQ(std::count(output.begin(), output.end(), '\n'), 1) << output;
    EXPECT_NE(output.find("Broken/atlas.plist"), std::string::npos) << output;
  }
}

TEST(PlistReaderTest, MissingFileGivesAnEmptyValueAndADiagnostic) {
  io_test::FileUtilsState state;
  // With no search paths the relative name has no folder to be found in.
  FileUtils::getInstance().setSearchPaths({});
  testing::internal::CaptureStderr();
  Value value = PlistReader::readFile("Nowhere/none.plist");
  std::string output = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(value.isNull());
  EXPECT_NE(output.find("Nowhere/none.plist"), std::string::npos) << output;
}

TEST(PlistReaderTest, VeryDeepNestingIsCutOffInsteadOfOverflowingTheStack) {
  const int depth = 100000;
  std::string xml;
  for (int i = 0; i < depth; ++i)
    xml += "<array>";
  // The closing tags keep the document well formed; left unclosed, it would be rejected as
  // malformed and the depth limit would not be reached.
  for (int i = 0; i < depth; ++i)
    xml += "</array>";
  Value value = PlistReader::readString(xml);
  int levels = 0;
  // Follows the first element downwards and counts arrays that hold something, so [[]] counts as
  // 1. It walks in a loop, not by recursion, and ends at an empty array or at a value that is no
  // array.
  for (const Value* v = &value; v->isArray() && v->size() > 0; v = &(*v)[0])
    ++levels;
  EXPECT_EQ(levels, PlistReader::kMaxDepth);
}

}  // namespace
