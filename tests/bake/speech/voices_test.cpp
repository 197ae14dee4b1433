// Narration spoken in batches: festival speaks all of a product's phrases in one run, and each
// phrase must come out as a run of text2wave of its own made it before (the game's voice files
// did not change when the batching came), also for a phrase of two sentences and for scratch
// paths with quotes in them. A text said twice is spoken once, with the files of a lone run
// for each phrase. A phrase with nothing to say fails the product, writing nothing, with
// festival and with espeak-ng.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/temp_dir.h"
#include "tools/bake/core/bake_error.h"
#include "tools/bake/sounds/audio_tools.h"
#include "tools/bake/speech/voices.h"

namespace bake {
namespace {

namespace fs = std::filesystem;
using testing_support::readFile;
using testing_support::TempDir;

// The phrase as one text2wave run speaks it, levelled the way the stages level every phrase.
std::string aloneWav(const std::string& voice, const std::string& text, const TempDir& dir, int n) {
  fs::path folder = dir.path() / ("alone-" + std::to_string(n));
  BuildContext build(folder / "out", folder / "scratch");
  std::string textFile = dir.write("alone-" + std::to_string(n) + "/text.txt", text + "\n");
  std::string raw = (build.scratch() / "raw.wav").string();
  build.run({"text2wave", "-eval", "(" + voice + ")", textFile, "-o", raw});
  std::string wav = build.outputPath("alone.wav").string();
  runSox(build, {raw}, wav, {"silence", "1", "0.01", "0.5%", "pad", "0", "0.15", "norm", "-1"});
  build.commit();
  return readFile((folder / "out" / "alone.wav").string());
}

TEST(Voices, AFestivalBatchSpeaksEveryPhraseAsALoneRunDid) {
  const std::string* voice = voiceFor("EN");
  ASSERT_NE(voice, nullptr);
  ASSERT_TRUE(speaksInBatches(*voice));
  EXPECT_FALSE(speaksInBatches(*voiceFor("BR")));
  TempDir dir;
  const std::vector<Phrase> phrases = {{"Hop hop! Thank you for making me!", "EN/two", true},
                                       {"Let's make a \"bunny\"!", "EN/quoted", true},
                                       {"Great job!", "EN/short", true}};
  {
    BuildContext build(dir.path() / "out", dir.path() / "it's \"odd\" \\ scratch");
    speakPhrases(*voice, phrases, build);
    build.commit();
  }
  for (size_t i = 0; i < phrases.size(); ++i) {
    fs::path out = dir.path() / "out" / phrases[i].base;
    ASSERT_TRUE(fs::exists(out.string() + ".mp3")) << phrases[i].base;
    std::string batch = readFile(out.string() + ".wav");
    EXPECT_GT(batch.size(), 44u + 2 * 4410) << phrases[i].base << ": a tenth of a second at least";
    std::string voiceName = voice->substr(voice->find(':') + 1);
    EXPECT_TRUE(batch == aloneWav(voiceName, phrases[i].text, dir, int(i)))
        << phrases[i].base << " differs from a lone run";
  }
}

// Only a voice source keeps its wave; the mp3 is the same bytes either way, so dropping the
// waves nothing reads changed no sound of the game.
TEST(Voices, OnlyAVoiceSourceKeepsItsWaveAndTheMp3IsTheSameEitherWay) {
  for (const char* language : {"EN", "DE"}) {
    TempDir dir;
    const std::string text = "Roll a ball.";
    {
      BuildContext build(dir.path() / "out", dir.path() / "scratch");
      speakPhrases(*voiceFor(language), {{text, "voice", true}, {text, "plain", false}}, build);
      build.commit();
    }
    fs::path out = dir.path() / "out";
    EXPECT_TRUE(fs::exists(out / "voice.wav")) << language;
    EXPECT_FALSE(fs::exists(out / "plain.wav")) << language;
    std::string plain = readFile((out / "plain.mp3").string());
    EXPECT_GT(plain.size(), 1000u) << language;
    EXPECT_TRUE(plain == readFile((out / "voice.mp3").string())) << language;
  }
}

// A text said twice in a product is spoken, levelled and encoded once; every phrase still gets
// the files a product of its own would have written.
TEST(Voices, ATextSaidTwiceGetsTheFilesOfALoneRun) {
  for (const char* language : {"EN", "DE"}) {
    const std::string l = language;
    const std::vector<Phrase> phrases = {{"Roll a ball.", l + "/one", false},
                                         {"Great job!", l + "/other", false},
                                         {"Roll a ball.", l + "/two", true},
                                         {"Roll a ball.", l + "/three", false}};
    TempDir dir;
    {
      BuildContext build(dir.path() / "together", dir.path() / "scratch");
      speakPhrases(*voiceFor(l), phrases, build);
      build.commit();
    }
    for (size_t i = 0; i < phrases.size(); ++i) {
      fs::path alone = dir.path() / ("alone-" + std::to_string(i));
      {
        BuildContext build(alone, dir.path() / "scratch");
        speakPhrase(*voiceFor(l), phrases[i], build);
        build.commit();
      }
      for (const char* extension : {".mp3", ".wav"}) {
        fs::path lone = alone / (phrases[i].base + extension);
        fs::path together = dir.path() / "together" / (phrases[i].base + extension);
        ASSERT_EQ(fs::exists(lone), fs::exists(together)) << together;
        if (fs::exists(lone)) {
          EXPECT_TRUE(readFile(lone.string()) == readFile(together.string())) << together;
        }
      }
    }
  }
}

TEST(Voices, APhraseWithNothingToSayFailsAndWritesNothing) {
  for (const char* language : {"EN", "DE"}) {
    TempDir dir;
    std::string l = language;
    BuildContext build(dir.path() / "out", dir.path() / "scratch");
    try {
      speakPhrases(*voiceFor(l), {{"Fine.", l + "/fine", true}, {"   ", l + "/blank"}}, build);
      ADD_FAILURE() << language << ": a blank phrase was spoken";
    } catch (const BakeError& e) {
      EXPECT_EQ(std::string(e.what()), l + "/blank: nothing to say in \"   \"");
    }
    build.discard();
    // Nothing was committed: the outputs stay as they were (here: absent).
    EXPECT_FALSE(fs::exists(dir.path() / "out" / l / "fine.wav")) << language;
  }
}

}  // namespace
}  // namespace bake
