// The bake's bookkeeping with a small stage of its own: a second bake rebuilds nothing, a
// changed source rebuilds only its products, a failed build keeps the old outputs and leaves
// no temporary files, outputs of products that went away are removed, stages run after the
// ones they read from.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <fstream>

#include "support/temp_dir.h"
#include "tools/bake/core/atomic_file.h"
#include "tools/bake/core/bake_error.h"
#include "tools/bake/core/baker.h"

namespace {

namespace fs = std::filesystem;
using testing_support::readFile;
using testing_support::TempDir;

// One product per sources/text/*.txt: out/upper/NAME.txt, the text in upper case. A text
// containing "FAIL" throws after writing half its output.
class UpperStage : public bake::Stage {
 public:
  std::string name() const override { return "upper"; }
  int version() const override { return 1; }
  // Empty unless a test fills dependsOn, so by default this stage waits for no other.
  std::vector<std::string> after() const override { return dependsOn; }
  std::vector<bake::Product> plan(const bake::PlanContext& context) override {
    std::vector<bake::Product> products;
    for (const fs::path& file : context.sourceFiles("text", {".txt"})) {
      bake::Product p;
      p.id = "upper:" + file.stem().string();
      p.inputs = {file};
      std::string output = "upper/" + file.filename().string();
      p.outputs = {output};
      // The file and output name are copied into the lambda because it runs after this loop has
      // moved on. The stage is captured by pointer, so it must outlive the bake.
      p.build = [this, file, output](bake::BuildContext& build) {
        // Counted before anything can throw, so a refused build counts as an attempt too.
        ++builds;
        std::string text = bake::readFileBytes(file);
        // The cast to unsigned char matters: std::toupper is undefined for negative values, which
        // a plain char can hold for non-ASCII bytes.
        for (char& c : text)
          c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        // The text is already upper case here, so a source saying "please fail" matches as well.
        if (text.find("FAIL") != std::string::npos) {
          // The half file goes to the path the build context hands out, which lets a test check
          // that the output from an earlier bake survives the throw.
          std::FILE* half = std::fopen(build.outputPath(output).c_str(), "wb");
          std::fputs("half", half);
          std::fclose(half);
          throw bake::BakeError("refusing " + file.filename().string());
        }
        build.writeOutput(output, text);
      };
      products.push_back(std::move(p));
    }
    return products;
  }
  // Atomic because a bake with several jobs may run builds of this stage on different threads.
  std::atomic<int> builds = 0;
  std::vector<std::string> dependsOn;
};

// Counts the files the upper stage wrote, proving it ran first.
class CountStage : public bake::Stage {
 public:
  std::string name() const override { return "count"; }
  int version() const override { return 1; }
  std::vector<std::string> after() const override { return {"upper"}; }
  std::vector<bake::Product> plan(const bake::PlanContext& context) override {
    int seen = 0;
    std::error_code ec;
    // With the error code overload a missing folder gives an empty loop instead of an exception,
    // so planning before the upper stage has written anything would yield 0.
    for (auto& entry : fs::directory_iterator(context.out / "upper", ec))
      if (!entry.path().filename().string().starts_with(".")) ++seen;
    bake::Product p;
    p.id = "count:all";
    // The product lists no inputs, so the count found while planning is put in its description
    // here.
    p.params = std::to_string(seen);
    p.outputs = {"count.txt"};
    // The number is fixed when the stage plans, not when it builds, so count.txt shows what
    // existed at planning time.
    p.build = [seen](bake::BuildContext& build) {
      build.writeOutput("count.txt", std::to_string(seen));
    };
    return {std::move(p)};
  }
};

// Three small sources and one UpperStage, set up afresh for each test. Bakes within a test share
// the same folders and stage object, so the second sees the manifest and outputs of the first.
class BakerTest : public ::testing::Test {
 protected:
  BakerTest() {
    dir.write("src/text/a.txt", "alpha");
    dir.write("src/text/b.txt", "beta");
    dir.write("src/text/c.txt", "gamma");
    auto upper = std::make_unique<UpperStage>();
    // The raw pointer is taken before the move; it stays valid because the stages vector then owns
    // the same object.
    stage = upper.get();
    stages.push_back(std::move(upper));
  }

  bake::BakeResult bakeOnce(int jobs = 3) {
    bake::BakeOptions options;
    options.sources = dir.path() / "src";
    options.out = dir.path() / "out";
    options.jobs = jobs;
    options.quiet = true;
    options.log = std::tmpfile();
    bake::BakeResult result = bake::runBake(options, stages);
    std::fclose(options.log);
    return result;
  }

  // Names of leftover dot files anywhere under the output folder, apart from the manifest, which
  // is meant to stay. The folder must exist, or the iterator throws, so bake first.
  std::vector<std::string> hiddenFiles() {
    std::vector<std::string> found;
    for (auto& entry : fs::recursive_directory_iterator(dir.path() / "out")) {
      std::string name = entry.path().filename().string();
      if (name.starts_with(".") && name != ".bake-manifest.json") found.push_back(name);
    }
    return found;
  }

  TempDir dir;
  std::vector<std::unique_ptr<bake::Stage>> stages;
  UpperStage* stage = nullptr;
};

TEST_F(BakerTest, ASecondBakeRebuildsNothing) {
  auto first = bakeOnce();
  EXPECT_TRUE(first.errors.empty());
  EXPECT_EQ(first.built, 3);
  EXPECT_EQ(readFile(dir.file("out/upper/b.txt")), "BETA");
  auto second = bakeOnce();
  EXPECT_EQ(second.built, 0);
  EXPECT_EQ(second.upToDate, 3);
  // The counter runs across both bakes: three builds from the first and none from the second.
  EXPECT_EQ(stage->builds, 3);
}

TEST_F(BakerTest, AChangedSourceRebuildsOnlyItsProduct) {
  bakeOnce();
  dir.write("src/text/b.txt", "bravo");
  auto result = bakeOnce();
  // Comparing the whole list also proves that a and c were left alone.
  EXPECT_EQ(result.builtIds, std::vector<std::string>{"upper:b"});
  EXPECT_EQ(readFile(dir.file("out/upper/b.txt")), "BRAVO");
}

TEST_F(BakerTest, RewritingTheSameBytesRebuildsNothing) {
  bakeOnce();
  dir.write("src/text/a.txt", "alpha");  // new mtime, same content
  EXPECT_EQ(bakeOnce().built, 0);
}

TEST_F(BakerTest, AMissingOutputIsRebuilt) {
  bakeOnce();
  fs::remove(dir.file("out/upper/c.txt"));
  auto result = bakeOnce();
  EXPECT_EQ(result.builtIds, std::vector<std::string>{"upper:c"});
  EXPECT_TRUE(fs::exists(dir.file("out/upper/c.txt")));
}

TEST_F(BakerTest, AFailedBuildKeepsTheOldOutputAndIsRetried) {
  bakeOnce();
  dir.write("src/text/a.txt", "please fail");
  auto failed = bakeOnce();
  ASSERT_EQ(failed.errors.size(), 1u);
  EXPECT_EQ(failed.errors[0], "upper:a: refusing a.txt");
  EXPECT_EQ(readFile(dir.file("out/upper/a.txt")), "ALPHA") << "old bytes stay";
  EXPECT_TRUE(hiddenFiles().empty()) << "no temporary file is left";
  EXPECT_FALSE(fs::exists(dir.file("out/.bake-scratch")));

  // Four by now: three from the first bake and one refused attempt. The next bake tries only a
  // again, making five.
  int builds = stage->builds;
  EXPECT_EQ(bakeOnce().errors.size(), 1u);
  EXPECT_EQ(stage->builds, builds + 1) << "a failure is not recorded as done";
  dir.write("src/text/a.txt", "alpha again");
  EXPECT_TRUE(bakeOnce().errors.empty());
  EXPECT_EQ(readFile(dir.file("out/upper/a.txt")), "ALPHA AGAIN");
}

TEST_F(BakerTest, OutputsOfRemovedSourcesAreDeleted) {
  bakeOnce();
  fs::remove(dir.file("src/text/c.txt"));
  bakeOnce();
  EXPECT_FALSE(fs::exists(dir.file("out/upper/c.txt")));
  EXPECT_TRUE(fs::exists(dir.file("out/upper/a.txt")));
}

TEST_F(BakerTest, AStagePlansAfterTheStagesItReads) {
  // Registered first, but waits for "upper".
  stages.insert(stages.begin(), std::make_unique<CountStage>());
  EXPECT_TRUE(bakeOnce(1).errors.empty());
  // Planning in registration order would have found no upper folder and written 0.
  EXPECT_EQ(readFile(dir.file("out/count.txt")), "3");
}

TEST_F(BakerTest, StagesWaitingForEachOtherAreReported) {
  // CountStage already waits for "upper", so this closes the circle.
  stage->dependsOn = {"count"};
  stages.push_back(std::make_unique<CountStage>());
  auto result = bakeOnce();
  ASSERT_EQ(result.errors.size(), 1u);
  EXPECT_EQ(result.errors[0], "bake: stages wait for each other in a cycle");
}

TEST_F(BakerTest, ABrokenManifestMeansAFullRebuild) {
  bakeOnce();
  dir.write("out/.bake-manifest.json", "{ not json");
  auto result = bakeOnce();
  EXPECT_TRUE(result.errors.empty());
  EXPECT_EQ(result.built, 3);
}

TEST(AtomicFile, ReplacesContentWithoutLeavingTemporaries) {
  TempDir dir;
  // The "deep" folder does not exist yet, so the first write also has to create it.
  fs::path target = dir.path() / "deep" / "file.bin";
  bake::writeFileAtomically(target, "one");
  bake::writeFileAtomically(target, "two");
  EXPECT_EQ(readFile(target.string()), "two");
  EXPECT_FALSE(fs::exists(bake::temporaryPathFor(target)));
  EXPECT_EQ(bake::temporaryPathFor(target).filename(), ".bake-file.bin");
  // A directory already stands at the target path, and a regular file cannot replace it, so the
  // write has to fail with a BakeError.
  fs::create_directories(dir.path() / "blocked");
  EXPECT_THROW(bake::writeFileAtomically(dir.path() / "blocked", "x"), bake::BakeError);
}

}  // namespace
