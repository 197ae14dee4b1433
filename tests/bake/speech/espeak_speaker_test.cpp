// libespeak-ng in speakers: every phrase must come out as the espeak-ng command of its own
// spoke it (the game's narration did not change when the command went), whatever the speaker
// spoke before, in any order, and with several threads speaking at once. A silent phrase and a
// voice espeak-ng lacks are told apart from a spoken phrase, with one line.
#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "support/temp_dir.h"
#include "tools/bake/core/bake_error.h"
#include "tools/bake/core/spawn.h"
#include "tools/bake/sounds/audio_tools.h"
#include "tools/bake/speech/espeak_speaker.h"

namespace bake {
namespace {

namespace fs = std::filesystem;
using testing_support::TempDir;

struct Case {
  const char* voice;
  const char* text;
};

// Phrases of the game's own narration: voices chosen by name and by language ("fr-fr" is no
// voice name), punctuation the voices pause on, letters beyond ASCII, pinyin with tone numbers.
const std::vector<Case> kCases = {
    {"fr-fr", "Flap flap ! Merci ! Maintenant, je peux voler !"},
    {"de", "Rolle eine kleine Kugel und lege sie auf den Kopf."},
    {"ru", "Скатай маленький шарик."},
    {"cmn-latn-pinyin", "zhen4 bang4! ni3 zuo4 de5 tu4zi5 hao3 ke3ai4!"},
    {"ja", "よくできました！"},
    {"ko", "잘했어요! 정말 멋진 토끼예요!"},
    {"pt-br", "Bate, bate as asas! Obrigado! Agora eu posso voar!"},
    {"sv", "Bra jobbat!"},
};

std::vector<int16_t> commandSamples(const Case& c, const TempDir& dir, int n) {
  std::string text = dir.write("text-" + std::to_string(n) + ".txt", std::string(c.text) + "\n");
  std::string wav = dir.file("command-" + std::to_string(n) + ".wav");
  runProgram({"espeak-ng", "-v", c.voice, "-s", "145", "-p", "60", "-w", wav, "-f", text});
  return readWavSamples(wav);
}

std::vector<int16_t> speakerSamples(const Case& c, const TempDir& dir, const std::string& name,
                                    int* rate = nullptr) {
  std::string wav = dir.file(name + ".wav");
  EXPECT_TRUE(espeakToWav(c.voice, c.text, wav)) << c.text;
  return readWavSamples(wav, rate);
}

TEST(EspeakSpeaker, SpeaksEveryPhraseAsTheCommandDoesInAnyOrder) {
  TempDir dir;
  std::vector<std::vector<int16_t>> expected;
  for (size_t i = 0; i < kCases.size(); ++i) {
    expected.push_back(commandSamples(kCases[i], dir, int(i)));
    ASSERT_GT(expected.back().size(), 4410u) << kCases[i].text;
  }
  // Forwards, then backwards and each twice: the same speakers serve them all.
  std::vector<size_t> order;
  for (size_t i = 0; i < kCases.size(); ++i)
    order.push_back(i);
  for (size_t i = kCases.size(); i-- > 0;)
    order.insert(order.end(), {i, i});
  for (size_t n = 0; n < order.size(); ++n) {
    const Case& c = kCases[order[n]];
    int rate = 0;
    std::vector<int16_t> samples = speakerSamples(c, dir, "speaker-" + std::to_string(n), &rate);
    EXPECT_EQ(rate, 22050) << c.voice;
    EXPECT_TRUE(samples == expected[order[n]])
        << c.voice << " \"" << c.text << "\" (turn " << n << ") differs from the command";
  }
}

TEST(EspeakSpeaker, ThreadsSpeakingAtOnceGetTheCommandsSamples) {
  TempDir dir;
  const Case& one = kCases[0];
  const Case& other = kCases[1];
  std::vector<int16_t> first = commandSamples(one, dir, 0);
  std::vector<int16_t> second = commandSamples(other, dir, 1);
  std::vector<std::vector<int16_t>> got(8);
  std::vector<std::thread> threads;
  for (size_t t = 0; t < got.size(); ++t)
    threads.emplace_back([&, t] {
      const Case& c = t % 2 ? other : one;
      for (int round = 0; round < 3; ++round)
        got[t] = speakerSamples(c, dir, "t" + std::to_string(t) + "-" + std::to_string(round));
    });
  for (std::thread& thread : threads)
    thread.join();
  for (size_t t = 0; t < got.size(); ++t)
    EXPECT_TRUE(got[t] == (t % 2 ? second : first)) << "thread " << t;
}

TEST(EspeakSpeaker, SilenceAndAMissingVoiceAreNoPhrase) {
  TempDir dir;
  for (const char* text : {"   ", "...", ""}) {
    std::string wav = dir.file("silent.wav");
    EXPECT_FALSE(espeakToWav("de", text, wav)) << "\"" << text << "\"";
    EXPECT_FALSE(fs::exists(wav)) << "\"" << text << "\"";
  }
  try {
    espeakToWav("xx-nope", "Hallo", dir.file("none.wav"));
    FAIL() << "a voice that does not exist spoke";
  } catch (const BakeError& e) {
    EXPECT_EQ(std::string(e.what()), "espeak-ng has no voice \"xx-nope\"");
  }
  EXPECT_FALSE(fs::exists(dir.file("none.wav")));
  // The failures left the speakers able to speak.
  std::vector<int16_t> after = speakerSamples(kCases[1], dir, "after");
  EXPECT_TRUE(after == commandSamples(kCases[1], dir, 9));
}

}  // namespace
}  // namespace bake
