// The audio sequencer on the offline backend: narration queues and their "AUDIO_FINISH", the
// sound switch and the music, sound effects, and the character's pitched voice. Virtual time
// makes every start and finish land in an exact frame, which the trace records.
#include "audio/audio_constructor.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <ostream>

#include "audio/narration_expression.h"
#include "engine/actions/action.h"
#include "engine/audio/audio_engine.h"
#include "engine/input/event_custom.h"
#include "engine/input/event_dispatcher.h"
#include "engine/io/file_utils.h"
#include "engine/io/settings_store.h"
#include "game/audio/scripted_random.h"
#include "game/audio/sequencer_test.h"
#include "game/audio/wav_contents.h"
#include "support/temp_dir.h"
#include "support/wav_bytes.h"

using engine::AudioEngine;
using engine::AudioState;
using sequencer_test::SequencerTest;

namespace {

// The slack expectLasted grants beyond the decoded length: an end is only noticed on a frame
// boundary, so it can come up to one frame late.
constexpr double kFrame = 1.0 / 60;

// Keeps the order and any duplicates, so a single comparison with a literal list checks how many
// narrations finished, in which order and with which comments.
std::vector<std::string> comments(const std::vector<sequencer_test::Finish>& finishes) {
  std::vector<std::string> all;
  for (const auto& finish : finishes)
    all.push_back(finish.comment);
  return all;
}

// A sound that started at `play` and finished at `finish` lasted its decoded length: the
// offline backend ends it in the first frame at or after that length.
void expectLasted(const nlohmann::json& play, const nlohmann::json& finish, double seconds) {
  // Both records carry "t" in seconds of the same clock. A file decoded to 0.2 s must give a
  // difference between 0.2 and about 0.2167.
  const double lasted = finish["t"].get<double>() - play["t"].get<double>();
  // The 1e-6 on both bounds absorbs rounding from adding up frame times and subtracting two large
  // values; without it a sound ending exactly on a frame could fail.
  EXPECT_GE(lasted, seconds - 1e-6);
  EXPECT_LT(lasted, seconds + kFrame + 1e-6);
}

// ---------------------------------------------------------------------------------------------
// Narration queue

class NarrationQueueTest : public SequencerTest {};

// Follows one queue from building to its end. The chain is checked through three views that must
// agree: the audio records, the finishes collected by the fixture, and the raw event record.
TEST_F(NarrationQueueTest, PlaysItsFilesInTurnThenPostsAudioFinishWithTheComment) {
  writeMp3("EN/one.mp3", 0.2);
  writeMp3("EN/two.mp3", 0.3);
  engine::ActionInstant* action = AudioConstructor::narration("[one]+[two]", "CLAY_AUDIO");
  EXPECT_TRUE(played().empty()) << "a narration waits for its action to run";

  run(action);
  // Fatal on a timeout, because the checks below index into records that would then not exist.
  ASSERT_TRUE(runUntilFinishes(1));
  // Runs on after the finish so that a second post or a stray extra play would have time to appear
  // before the lists are compared exactly.
  frames(60);

  EXPECT_EQ(played(), (std::vector<std::string>{"EN/one.mp3", "EN/two.mp3"}));
  const auto onePlay = audio("play", "EN/one.mp3");
  const auto oneFinish = audio("finish", "EN/one.mp3");
  const auto twoPlay = audio("play", "EN/two.mp3");
  const auto twoFinish = audio("finish", "EN/two.mp3");
  // Exactly one finish per file, checked fatally before element 0 is read below.
  ASSERT_EQ(oneFinish.size(), 1u);
  ASSERT_EQ(twoFinish.size(), 1u);
  expectLasted(onePlay[0], oneFinish[0], AudioEngine::getDuration("EN/one.mp3"));
  expectLasted(twoPlay[0], twoFinish[0], AudioEngine::getDuration("EN/two.mp3"));
  EXPECT_EQ(twoPlay[0]["frame"], oneFinish[0]["frame"]) << "the next file starts at once";

  ASSERT_EQ(comments(finishes), std::vector<std::string>{"CLAY_AUDIO"});
  // The event comes in the frame the last file ends, not one frame later.
  EXPECT_EQ(finishes[0].frame, twoFinish[0]["frame"].get<uint64_t>());
  const auto events = records("event");
  // back() on an empty list is undefined, so this check has to stop the test.
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.back()["name"], "AUDIO_FINISH");
  EXPECT_EQ(events.back()["payload"], "CLAY_AUDIO");

  // The end of a narration resets the shared static state: comment, queue and ids. Leftovers here
  // would leak into the next narration.
  EXPECT_EQ(AudioConstructor::AUDIO_COMMENT, "");
  EXPECT_TRUE(AudioConstructor::audioQueue.empty());
  EXPECT_TRUE(AudioConstructor::AIDs.empty()) << "finished queue files leave AIDs";
}

// A file is dropped from the cache when its last turn in the queue ends, so a phrase repeated
// within one narration is not dropped too early, and one repeated in a later narration is decoded
// again.
TEST_F(NarrationQueueTest, ASaidPhraseLeavesTheCacheAndStillPlaysWhenSaidAgain) {
  writeMp3("EN/one.mp3", 0.2);
  writeMp3("EN/two.mp3", 0.3);
  // "one" is queued twice: it stays decoded until its last turn has ended.
  run(AudioConstructor::narration("[one]+[two]+[one]", "CLAY_AUDIO"));
  ASSERT_TRUE(runUntilFinishes(1));
  frames(5);
  EXPECT_EQ(played(), (std::vector<std::string>{"EN/one.mp3", "EN/two.mp3", "EN/one.mp3"}));
  const auto oneFinish = audio("finish", "EN/one.mp3");
  const auto twoFinish = audio("finish", "EN/two.mp3");
  const auto oneUncache = audio("uncache", "EN/one.mp3");
  const auto twoUncache = audio("uncache", "EN/two.mp3");
  // "one" finishes twice but is uncached once; the fatal size checks also protect the index 1 used
  // below.
  ASSERT_EQ(oneFinish.size(), 2u);
  ASSERT_EQ(twoUncache.size(), 1u);
  ASSERT_EQ(oneUncache.size(), 1u);
  EXPECT_EQ(twoUncache[0]["frame"], twoFinish.at(0)["frame"]);
  // Index 1 is the second ending of "one". An uncache at its first ending would carry the frame of
  // oneFinish[0] and fail here.
  EXPECT_EQ(oneUncache[0]["frame"], oneFinish[1]["frame"]);

  // Said again after it was dropped: decoded anew, it plays whole and finishes the narration.
  writeMp3("EN/one.mp3", 0.4);
  // The same path now holds 0.4 s of sound. A stale cache entry would still report about 0.2 s, so
  // the limit of 0.35 tells the two apart while leaving room for the MP3 length to be inexact.
  const double length = AudioEngine::getDuration("EN/one.mp3");
  EXPECT_GT(length, 0.35) << "the first, shorter file was still cached";
  run(AudioConstructor::narration("[one]", "CLAY_AUDIO"));
  // finishes keeps growing over the test, so the target is the total of 2, not one more.
  ASSERT_TRUE(runUntilFinishes(2));
  const auto replay = audio("play", "EN/one.mp3");
  const auto refinish = audio("finish", "EN/one.mp3");
  // Two plays come from the first narration, which makes index 2 the replay.
  ASSERT_EQ(replay.size(), 3u);
  ASSERT_EQ(refinish.size(), 3u);
  expectLasted(replay[2], refinish[2], length);
  EXPECT_EQ(comments(finishes), (std::vector<std::string>{"CLAY_AUDIO", "CLAY_AUDIO"}));
}

// A play that fails in the middle of the queue ends the whole narration: "two" exists and could
// play, but is not reached. The listener still gets its event, so nothing waits forever.
TEST_F(NarrationQueueTest, AFileThatWillNotPlayEndsTheNarrationAtOnce) {
  writeMp3("EN/one.mp3", 0.2);
  writeMp3("EN/two.mp3", 0.2);
  run(AudioConstructor::narration("[one]+[missing]+[two]", "CLAY_AUDIO"));
  ASSERT_TRUE(runUntilFinishes(1));
  frames(60);

  EXPECT_EQ(played(), std::vector<std::string>{"EN/one.mp3"});
  ASSERT_EQ(comments(finishes), std::vector<std::string>{"CLAY_AUDIO"});
  // The missing file is tried in the frame "one" ends, and the failure posts the event in that
  // same frame.
  EXPECT_EQ(finishes[0].frame, audio("finish", "EN/one.mp3").at(0)["frame"].get<uint64_t>());
  // The failed file stays at the front until the next narration replaces the queue.
  EXPECT_EQ(AudioConstructor::audioQueue,
            (std::deque<std::string>{"EN/missing.mp3", "EN/two.mp3"}));
  // The id of "one" was removed when it finished; the -1 is the result of the failed play, which
  // is stored like any other id.
  EXPECT_EQ(AudioConstructor::AIDs, std::vector<int>{-1});
}

// No sound file is written here, so none of the three texts can start a sound. The event must
// still come, and without waiting a frame, since callers rely on it to go on.
TEST_F(NarrationQueueTest, NothingToPlayFinishesInTheFrameTheActionRuns) {
  for (const char* text : {"", "[a]", "[missing]"}) {
    SCOPED_TRACE(text);
    // Cleared on each pass so the comparison below sees one entry. The play list is not cleared,
    // and the check after the loop therefore covers all three texts.
    finishes.clear();
    // Read before run() and before any frame passes, as it names the frame in which the action is
    // going to execute.
    const uint64_t runFrame = nextFrame();
    run(AudioConstructor::narration(text, "DONE_FINISH_AUDIO"));
    frames(2);
    ASSERT_EQ(comments(finishes), std::vector<std::string>{"DONE_FINISH_AUDIO"});
    EXPECT_EQ(finishes[0].frame, runFrame);
  }
  EXPECT_TRUE(played().empty());
}

// The pick between alternatives takes two draws from a replaceable source. Both outcomes are
// forced once with scripted draws, then the default source is compared with a prediction made from
// the same seed.
TEST_F(NarrationQueueTest, TheChoiceComesFromTheRandomSource) {
  writeMp3("EN/first.mp3", 0.1);
  writeMp3("EN/second.mp3", 0.1);
  AudioConstructor::setRandomSource(ScriptedRandom::draw);
  // Draws of 1 and 1 select the second name, while 23 and 1 further down select the first, so a
  // constant choice could not pass.
  ScriptedRandom::script({1, 1});
  run(AudioConstructor::narration("[{first},{second}]", "CLAY_AUDIO"));
  ASSERT_TRUE(runUntilFinishes(1));
  ScriptedRandom::script({23, 1});
  run(AudioConstructor::narration("[{first},{second}]", "CLAY_AUDIO"));
  ASSERT_TRUE(runUntilFinishes(2));
  EXPECT_EQ(played(), (std::vector<std::string>{"EN/second.mp3", "EN/first.mp3"}));

  // Back on the default: the C library's generator, two draws in order.
  AudioConstructor::setRandomSource(nullptr);
  for (unsigned seed : {1u, 2u, 3u, 4u}) {
    std::srand(seed);
    // Two separate statements fix which draw comes first. Written as two arguments of one call,
    // their order would be unspecified and the prediction could swap them.
    const auto r1 = static_cast<unsigned>(std::rand());
    const auto r2 = static_cast<unsigned>(std::rand());
    const char* expected =
        NarrationExpression::choose(r1, r2, 2) == 0 ? "EN/first.mp3" : "EN/second.mp3";
    // Seeding again rewinds the generator, so the narration draws the same r1 and r2 as the
    // prediction. Any other call to std::rand before the choice is made would shift the sequence
    // and break the match.
    std::srand(seed);
    run(AudioConstructor::narration("[{first},{second}]", "CLAY_AUDIO"));
    // The finish count is relative because the list already holds the earlier runs, and the
    // deadline is moved on from the current total time for the same reason.
    ASSERT_TRUE(runUntilFinishes(finishes.size() + 1, director->getTotalTime() + 5));
    EXPECT_EQ(played().back(), expected) << "seed " << seed;
  }
}

// With this comment, effect() goes through the narration queue and so posts "AUDIO_FINISH", unlike
// the sound effects tested further down.
TEST_F(NarrationQueueTest, ACarouselSoundIsANarrationOfOneFile) {
  writeMp3("Carousel/AUDIO/Pig.mp3", 0.2);
  engine::ActionInstant* action = AudioConstructor::effect("Pig", "DONE_FINISH_AUDIO");
  // Building the action already changes shared state, before anything has run.
  EXPECT_EQ(AudioConstructor::AUDIO_COMMENT, "DONE_FINISH_AUDIO") << "set when built";
  run(action);
  ASSERT_TRUE(runUntilFinishes(1));
  EXPECT_EQ(played(), std::vector<std::string>{"Carousel/AUDIO/Pig.mp3"});
  EXPECT_EQ(comments(finishes), std::vector<std::string>{"DONE_FINISH_AUDIO"});
  EXPECT_EQ(finishes[0].frame,
            audio("finish", "Carousel/AUDIO/Pig.mp3").at(0)["frame"].get<uint64_t>());
}

// Ten frames into a one-second file, a new narration with stopFirst replaces it. The cut file
// gives a stop record and no finish, and "A" is never posted.
TEST_F(NarrationQueueTest, StopFirstCutsTheEarlierNarrationShort) {
  writeMp3("EN/long.mp3", 1.0);
  writeMp3("EN/one.mp3", 0.2);
  run(AudioConstructor::narration("[long]", "A"));
  frames(10);
  run(AudioConstructor::narration("[one]", "B", true));
  ASSERT_TRUE(runUntilFinishes(1));
  // Ninety frames are 1.5 s, longer than the whole of long.mp3, so a late ending of the stopped
  // file would show up in the checks below.
  frames(90);

  EXPECT_EQ(audio("stop", "EN/long.mp3").size(), 1u);
  EXPECT_TRUE(audio("finish", "EN/long.mp3").empty());
  EXPECT_EQ(comments(finishes), std::vector<std::string>{"B"});
}

// A narration started without stopFirst while an earlier one still sounds: the earlier file
// plays on under the new one (nothing stops it), but its end belongs to no queue any more. It
// must neither start the new queue's next file over the one sounding nor post anything, so a
// listener waiting for "B" hears of it once, when B's last file has ended.
struct OverlapCase {
  // Becomes the last part of the test's name, so it must be unique and made only of letters,
  // digits and underscores.
  const char* name;
  double earlierSeconds;  // the earlier file, started 10 frames before B
};

// Runs the same overlap with different lengths of the earlier file, as its end can fall inside the
// new queue or after it.
class NarrationOverlap : public SequencerTest, public ::testing::WithParamInterface<OverlapCase> {};

// B starts about 0.17 s in, and its three files of 0.2 s end at roughly 0.37, 0.57 and 0.77 s. An
// earlier file of 0.5 s thus ends while "two" sounds, and one of 1.0 s ends when B is already
// over.
TEST_P(NarrationOverlap, TheEarlierFilesEndIsNotTheNewNarrations) {
  writeMp3("EN/earlier.mp3", GetParam().earlierSeconds);
  for (const char* name : {"EN/one.mp3", "EN/two.mp3", "EN/three.mp3"})
    writeMp3(name, 0.2);
  std::vector<uint64_t> heardB;
  // Acts as the waiting listener would, filtering on the payload and noting the frame of every
  // hit. A "B" posted early by the earlier file's end would add an entry here.
  director->getEventDispatcher().addCustomEventListener(
      "AUDIO_FINISH", [&](engine::EventCustom* event) {
        if (*event->getString() == "B") heardB.push_back(director->getTotalFrames());
      });
  run(AudioConstructor::narration("[earlier]", "A"));
  frames(10);
  run(AudioConstructor::narration("[one]+[two]+[three]", "B"));
  // 2.5 s cover the longer earlier file as well as B, so both endings have happened before
  // anything is checked.
  frames(150);

  // B's files follow each other: each starts in the frame the one before it ends.
  EXPECT_EQ(played(), (std::vector<std::string>{"EN/earlier.mp3", "EN/one.mp3", "EN/two.mp3",
                                                "EN/three.mp3"}));
  EXPECT_EQ(audio("play", "EN/two.mp3").at(0)["frame"],
            audio("finish", "EN/one.mp3").at(0)["frame"]);
  EXPECT_EQ(audio("play", "EN/three.mp3").at(0)["frame"],
            audio("finish", "EN/two.mp3").at(0)["frame"]);
  EXPECT_EQ(audio("finish", "EN/earlier.mp3").size(), 1u) << "the earlier file plays to its end";
  // One "AUDIO_FINISH", B's, when its last file ends; the earlier file's end posts nothing.
  EXPECT_EQ(comments(finishes), std::vector<std::string>{"B"});
  ASSERT_EQ(heardB.size(), 1u);
  EXPECT_EQ(heardB[0], audio("finish", "EN/three.mp3").at(0)["frame"].get<uint64_t>());
  // -1 means that no narration file is current. The earlier file's own end must not leave another
  // id behind, whichever of the two ends last.
  EXPECT_EQ(AudioConstructor::narrationAID, -1);
}

INSTANTIATE_TEST_SUITE_P(EarlierFile, NarrationOverlap,
                         ::testing::Values(OverlapCase{"EndsAfterTheNewQueue", 1.0},
                                           OverlapCase{"EndsWhileTheNewQueuePlays", 0.5}),
                         [](const ::testing::TestParamInfo<OverlapCase>& info) {
                           // Replaces the default numeric suffix, so a failure names the overlap
                           // that broke.
                           return std::string(info.param.name);
                         });

// The event is dispatched from inside the sequencer, and the listener starts a new narration
// before that call returns. The old narration's state has to be cleared before posting: cleared
// afterwards, it would wipe the comment that building "B" has just set.
TEST_F(NarrationQueueTest, AListenerOfAudioFinishMayStartTheNextNarration) {
  writeMp3("EN/one.mp3", 0.1);
  writeMp3("Carousel/AUDIO/Pig.mp3", 0.1);
  director->getEventDispatcher().addCustomEventListener(
      "AUDIO_FINISH", [this](engine::EventCustom* event) {
        // The check for "A" ends the chain; without it the finish of "B" would start the sound
        // again, and so on without end.
        if (*event->getString() == "A") run(AudioConstructor::effect("Pig", "B"));
      });
  run(AudioConstructor::narration("[one]", "A"));
  ASSERT_TRUE(runUntilFinishes(2));
  EXPECT_EQ(comments(finishes), (std::vector<std::string>{"A", "B"}));
}

// ---------------------------------------------------------------------------------------------
// Sound switch and music

class SoundSwitchTest : public SequencerTest {};

// One request made while sound is off. The flag narration decides whether text is read as a
// narration expression or as the name of an effect.
struct SoundOffCase {
  const char* comment;
  bool narration;
  const char* text;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the struct's namespace.
// Without it a failing case would be printed as raw bytes.
void PrintTo(const SoundOffCase& c, std::ostream* os) {
  *os << '"' << c.comment << '"';
}

class SoundOffTest : public SoundSwitchTest, public ::testing::WithParamInterface<SoundOffCase> {};

// With sound off, both narrations and effects shrink to a bare event in the frame the action runs.
// The files are all written first, so silence cannot be blamed on a missing one.
TEST_P(SoundOffTest, TheActionOnlyPostsAudioFinish) {
  const SoundOffCase& c = GetParam();
  writeMp3("EN/one.mp3", 0.2);
  writeTone("EN/phrase.wav", 0.2);
  writeMp3("Carousel/AUDIO/Pig.mp3", 0.2);
  writeMp3("SOUND_DESIGN/T1.mp3", 0.2);
  writeTone("SOUND_DESIGN/turn.wav", 0.2);
  writeTone("Jokes/joke1.wav", 0.2);
  // Switched off before the action is built, because some effects play as soon as they are built.
  setSoundOff();

  engine::ActionInstant* action =
      AudioConstructor::getAudioAction(c.text, c.comment, c.narration, 3, false, 10);
  const uint64_t runFrame = nextFrame();
  run(action);
  frames(60);

  EXPECT_TRUE(played().empty());
  // Stricter than the check above: played() lists only sounds that started, while the audio
  // records also hold attempts that failed.
  EXPECT_TRUE(records("audio").empty()) << "not even a failed play";
  ASSERT_EQ(comments(finishes), std::vector<std::string>{c.comment});
  EXPECT_EQ(finishes[0].frame, runFrame);
  EXPECT_EQ(AudioConstructor::AUDIO_COMMENT, "");
  // The pitched voice must not even prepare its working copy. Only the "LIPS" case could create
  // the file, but the check is harmless for the others.
  EXPECT_FALSE(std::filesystem::exists(writable("characterphraseForPITCH.wav")));
}

// The effects in this list post no event when sound is on, yet they do when it is off. Code
// listening for "AUDIO_FINISH" has to expect that difference.
INSTANTIATE_TEST_SUITE_P(EveryComment, SoundOffTest,
                         ::testing::Values(SoundOffCase{"CLAY_AUDIO", true, "[one]"},
                                           SoundOffCase{"", true, "[one]"},
                                           SoundOffCase{"LIPS", true, "[phrase]"},
                                           SoundOffCase{"DONE_FINISH_AUDIO", false, "Pig"},
                                           SoundOffCase{"SOUND_DESIGN", false, "T1"},
                                           SoundOffCase{"SOUND_DESIGN_360", false, "turn"},
                                           SoundOffCase{"HANDS", false, "T1"},
                                           SoundOffCase{"ANIMATION", false, "Pig"},
                                           SoundOffCase{"JOKE", false, "Jokes/joke1.wav"}));

// The request to stop is honoured at build time and regardless of the switch. The returned action
// is never run here, so only the call itself can have stopped the sound.
TEST_F(SoundSwitchTest, StopFirstStillStopsWhenTheActionIsBuilt) {
  writeMp3("SOUND_DESIGN/T1.mp3", 1.0);
  const int id = AudioConstructor::play("SOUND_DESIGN/T1.mp3");
  ASSERT_GE(id, 0);
  setSoundOff();
  AudioConstructor::getAudioAction("[one]", "CLAY_AUDIO", true, 0, true, 1.0f);
  EXPECT_EQ(AudioEngine::getState(id), AudioState::None);
  EXPECT_TRUE(AudioConstructor::AIDs.empty());
}

// Takes the music through off and on again, checking the returned state, the playing id and the
// stored setting at every step.
TEST_F(SoundSwitchTest, SoundOnOffTwiceReturnsFalseThenTrueAndTheMusicPlaysAgain) {
  const std::string music = "SOUND_DESIGN/DOZ_song.mp3";
  writeMp3(music, 0.3);
  engine::SettingsStore& settings = engine::SettingsStore::getInstance();
  EXPECT_TRUE(AudioConstructor::getSoundOnOff()) << "no key means sound on";

  AudioConstructor::startBackgroundMusic();
  const int first = AudioConstructor::backgroundMusicAID;
  ASSERT_GE(first, 0);
  EXPECT_TRUE(AudioEngine::isLoop(first));
  // Sixty frames last over three times the 0.3 s file, so it can still be playing only if it
  // started over.
  frames(60);
  EXPECT_EQ(AudioEngine::getState(first), AudioState::Playing) << "the music loops";
  // Starting music that already plays must do nothing; the single play record below confirms that
  // no second copy was layered over it.
  AudioConstructor::startBackgroundMusic();
  AudioConstructor::stop();
  EXPECT_EQ(AudioEngine::getState(first), AudioState::Playing) << "stop() leaves the music";
  EXPECT_EQ(played().size(), 1u);

  // The return value is the new state, not the one before the toggle.
  EXPECT_FALSE(AudioConstructor::soundOnOff());
  EXPECT_FALSE(AudioConstructor::getSoundOnOff());
  EXPECT_EQ(AudioEngine::getState(first), AudioState::None);
  EXPECT_EQ(AudioConstructor::backgroundMusicAID, -1);
  // Drops the values held in memory, so the next read proves that the toggle reached the file.
  settings.reset();  // read back from the file
  // The fallback "unset" distinguishes a stored value from a key that was never written.
  EXPECT_EQ(settings.getStringForKey("SOUND_ON_OFF", "unset"), "!");
  AudioConstructor::startBackgroundMusic();
  EXPECT_EQ(AudioConstructor::backgroundMusicAID, -1) << "no music while sound is off";

  // Turning sound on restarts the music by itself, without a call to startBackgroundMusic(). It
  // gets a new id, so an id kept from before the toggle is stale.
  EXPECT_TRUE(AudioConstructor::soundOnOff());
  EXPECT_TRUE(AudioConstructor::getSoundOnOff());
  const int second = AudioConstructor::backgroundMusicAID;
  ASSERT_GE(second, 0);
  EXPECT_NE(second, first);
  EXPECT_EQ(AudioEngine::getState(second), AudioState::Playing);
  EXPECT_TRUE(AudioEngine::isLoop(second));
  settings.reset();
  EXPECT_EQ(settings.getStringForKey("SOUND_ON_OFF", "unset"), "");
  EXPECT_EQ(played(), (std::vector<std::string>{music, music}));
  EXPECT_TRUE(AudioConstructor::AIDs.empty()) << "the music id is not in AIDs";

  // Other settings may be written too, so only this key is kept. The result shows one write per
  // toggle, in order.
  std::vector<std::string> written;
  for (const nlohmann::json& record : records("settings"))
    if (record["key"] == "SOUND_ON_OFF") written.push_back(record["value"]);
  EXPECT_EQ(written, (std::vector<std::string>{"!", ""}));
}

// ---------------------------------------------------------------------------------------------
// Sound effects

class SoundEffectsTest : public SequencerTest {};

// AtCall is the moment effect() builds the action, AtRun the moment that action runs. Effects
// differ in which of the two they use for playing and for stopping.
enum class When { Never, AtCall, AtRun };

struct EffectCase {
  const char* comment;
  const char* text;
  // The file the comment and text must lead to: "turn" with SOUND_DESIGN_360 gives a .wav in
  // SOUND_DESIGN, while "Pig" with ANIMATION gives an .mp3 in the carousel folder.
  const char* path;
  When plays;
  When stopsEarlier;  // with stopFirst, the sound played before
};

void PrintTo(const EffectCase& c, std::ostream* os) {
  *os << c.comment << " " << c.text;
}

class SoundEffectTest : public SoundEffectsTest,
                        public ::testing::WithParamInterface<EffectCase> {};

// Samples the state twice, after building and after one frame of running, which pins both playing
// and stopping to their moment.
TEST_P(SoundEffectTest, PlaysItsFileAndStopsFirstAtItsMoment) {
  const EffectCase& c = GetParam();
  const std::string path = c.path;
  if (path.ends_with(".wav"))
    writeTone(path, 1.0);
  else
    writeMp3(path, 1.0);
  // Two seconds outlast the checks on it, so when its state turns to None it was stopped and did
  // not simply end.
  writeMp3("SOUND_DESIGN/earlier.mp3", 2.0);
  const int earlier = AudioConstructor::play("SOUND_DESIGN/earlier.mp3");
  ASSERT_GE(earlier, 0);
  auto earlierStopped = [&] { return AudioEngine::getState(earlier) == AudioState::None; };

  engine::ActionInstant* action = AudioConstructor::effect(c.text, c.comment, true);
  // The earlier sound always counts as one, and an effect that plays at the call makes it two.
  EXPECT_EQ(played().size(), c.plays == When::AtCall ? 2u : 1u);
  EXPECT_EQ(earlierStopped(), c.stopsEarlier == When::AtCall);
  run(action);
  frames(1);
  EXPECT_EQ(played(), (std::vector<std::string>{"SOUND_DESIGN/earlier.mp3", path}));
  // By now both moments have passed, so only a Never case may leave the earlier sound running.
  // ANIMATION stops at the call but plays at the run, which leaves a gap if the action is run
  // late.
  EXPECT_EQ(earlierStopped(), c.stopsEarlier != When::Never);
  // stop() empties AIDs before the effect adds its own id.
  EXPECT_EQ(AudioConstructor::AIDs.size(), c.stopsEarlier == When::Never ? 2u : 1u);

  // 1.5 s let the one-second effect end by itself, which is when an unwanted event would be
  // posted.
  frames(90);
  EXPECT_EQ(audio("finish", path).size(), 1u);
  EXPECT_TRUE(finishes.empty()) << "effects never post AUDIO_FINISH";
}

INSTANTIATE_TEST_SUITE_P(
    Comments, SoundEffectTest,
    ::testing::Values(
        EffectCase{"SOUND_DESIGN", "T1", "SOUND_DESIGN/T1.mp3", When::AtCall, When::AtCall},
        EffectCase{"SOUND_DESIGN", "S2", "SOUND_DESIGN/S2.mp3", When::AtCall, When::AtCall},
        EffectCase{"SOUND_DESIGN_360", "turn", "SOUND_DESIGN/turn.wav", When::AtCall, When::AtCall},
        EffectCase{"HANDS", "rub", "SOUND_DESIGN/rub.mp3", When::AtRun, When::AtRun},
        EffectCase{"ANIMATION", "Pig", "Carousel/AUDIO/Pig.mp3", When::AtRun, When::AtCall},
        EffectCase{"JOKE", "Jokes/joke1.wav", "Jokes/joke1.wav", When::AtRun, When::Never}),
    [](const ::testing::TestParamInfo<EffectCase>& info) {
      std::string name = std::string(info.param.comment) + "_" + info.param.text;
      // Test names allow no slashes, dots or spaces: "JOKE_Jokes/joke1.wav" becomes
      // "JOKE_Jokes_joke1_wav". The cast to unsigned char is needed because isalnum is undefined
      // for negative values.
      for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
      return name;
    });

// These sounds replace each other even without stopFirst: q360 remembers the one playing, and the
// next call stops it before taking its place.
TEST_F(SoundEffectsTest, ASoundDesign360SoundStopsThePreviousOne) {
  writeMp3("SOUND_DESIGN/T1.mp3", 2.0);
  writeTone("SOUND_DESIGN/turn1.wav", 2.0);
  writeTone("SOUND_DESIGN/turn2.wav", 2.0);
  // Ids start at 0 and only ids above 0 are remembered, so a click goes first.
  const int click = AudioConstructor::play("SOUND_DESIGN/T1.mp3");
  // The returned action can be ignored, as this kind of effect plays during the call.
  AudioConstructor::effect("turn1", "SOUND_DESIGN_360");
  ASSERT_EQ(AudioConstructor::q360.size(), 1u);
  const int first = AudioConstructor::q360.front();
  frames(1);
  AudioConstructor::effect("turn2", "SOUND_DESIGN_360");

  // The queue holds one id again, so the old entry was removed and not just followed by the new
  // one.
  ASSERT_EQ(AudioConstructor::q360.size(), 1u);
  const int second = AudioConstructor::q360.front();
  EXPECT_NE(second, first);
  EXPECT_EQ(AudioEngine::getState(first), AudioState::None);
  EXPECT_EQ(audio("stop", "SOUND_DESIGN/turn1.wav").size(), 1u);
  EXPECT_EQ(AudioEngine::getState(second), AudioState::Playing);
  // The click started first and lasts 2 s; it must survive, which shows that the replacement does
  // not go through the general stop().
  EXPECT_EQ(AudioEngine::getState(click), AudioState::Playing) << "only 360 sounds are stopped";
}

// Uncaching hangs on the natural end of the sound. A joke cut off by stop() never reaches that end
// and keeps its decoded data.
TEST_F(SoundEffectsTest, AJokeIsUncachedWhenItEndsByItself) {
  writeTone("Jokes/joke1.wav", 0.2);
  writeTone("Jokes/joke2.wav", 0.2);
  run(AudioConstructor::effect("Jokes/joke1.wav", "JOKE"));
  frames(30);
  const auto finished = audio("finish", "Jokes/joke1.wav");
  const auto uncached = audio("uncache", "Jokes/joke1.wav");
  ASSERT_EQ(finished.size(), 1u);
  ASSERT_EQ(uncached.size(), 1u);
  EXPECT_EQ(uncached[0]["frame"], finished[0]["frame"]);

  run(AudioConstructor::effect("Jokes/joke2.wav", "JOKE"));
  frames(2);
  // Stopped two frames into a 0.2 s sound. The 30 frames after it run past its would-be end, so a
  // late uncache would be recorded.
  AudioConstructor::stop();
  frames(30);
  EXPECT_EQ(audio("stop", "Jokes/joke2.wav").size(), 1u);
  EXPECT_TRUE(audio("uncache", "Jokes/joke2.wav").empty()) << "a stopped joke stays cached";
}

// ---------------------------------------------------------------------------------------------
// The pitched voice

class PitchedVoiceTest : public SequencerTest {};

// "LIPS" copies the phrase's WAV, pitches the copy into a second file and plays that one. The MP3
// of the same name and the second phrase exist to prove that neither is played.
TEST_F(PitchedVoiceTest, ALipsNarrationPlaysExactlyOneFileThePitchedCopy) {
  const std::string source = writeTone("EN/phrase.wav", 0.6);
  writeMp3("EN/phrase.mp3", 0.6);
  writeMp3("EN/other.mp3", 0.2);
  const std::string pitched = writable("characterphrasePITCH.wav");

  run(AudioConstructor::getAudioAction("[phrase]+[other]", "LIPS", true, 4, false, 10));
  ASSERT_TRUE(runUntilFinishes(1));
  frames(60);

  EXPECT_EQ(played(), std::vector<std::string>{pitched});
  EXPECT_EQ(comments(finishes), std::vector<std::string>{"LIPS"});
  EXPECT_EQ(finishes[0].frame, audio("finish", pitched).at(0)["frame"].get<uint64_t>());
  // The working copy is byte for byte the source, so all changes to the sound are made in the
  // second file.
  EXPECT_EQ(testing_support::readFile(writable("characterphraseForPITCH.wav")),
            testing_support::readFile(source));
  // The 0.6 s source has 13230 samples at 22050 Hz. At 1.1 times the tempo about 12027 should
  // remain, and the check below allows 397 either way.
  const WavContents out = readWavFile(pitched);
  EXPECT_EQ(out.channels, 1);
  EXPECT_EQ(out.bits, 16);
  EXPECT_EQ(out.sampleRate, 22050u);
  // A tempo 10 % faster shortens the phrase to about 1 / 1.1 of its length.
  EXPECT_NEAR(double(out.samples.size()), 0.6 * 22050 / 1.1, 0.6 * 22050 * 0.03);
  // Dropped before it is rewritten and again after it has played.
  EXPECT_EQ(audio("uncache", pitched).size(), 2u);
  EXPECT_EQ(AudioConstructor::AUDIO_COMMENT, "");
}

// A run killed while it pitched the voice leaves temporaries beside the two files; the next
// start removes them and nothing else.
TEST_F(PitchedVoiceTest, StaleTemporariesOfTheVoiceFilesAreRemovedAtStart) {
  // Two shapes count as stale for both voice files: the file name plus a dot and six letters or
  // digits, and a hidden name with ".tmp-" before six such characters.
  const std::vector<std::string> stale = {
      "characterphrasePITCH.wav.Ab3dE9", "characterphraseForPITCH.wav.zz0000",
      ".characterphraseForPITCH.wav.tmp-xYz123", ".characterphrasePITCH.wav.tmp-Q1w2E3"};
  // Near misses that must survive: the finished voice file itself, a suffix of three characters,
  // one of seven, and a proper suffix on a file that is not a voice file.
  const std::vector<std::string> kept = {"characterphrasePITCH.wav", "characterphrasePITCH.wav.bak",
                                         "characterphrasePITCH.wav.1234567", "other.wav.ABCDEF",
                                         "settings.json"};
  for (const auto& name : stale)
    dir.write("writable/" + name, "half a phrase");
  for (const auto& name : kept)
    dir.write("writable/" + name, "keep me");
  // "folder" has six letters, so this name fits the stale pattern; only its being a directory
  // keeps it from removal.
  std::filesystem::create_directory(writable("characterphrasePITCH.wav.folder"));

  AudioConstructor::removeStaleVoiceFiles();
  for (const auto& name : stale)
    EXPECT_FALSE(std::filesystem::exists(writable(name))) << name;
  for (const auto& name : kept)
    EXPECT_EQ(testing_support::readFile(writable(name)), "keep me") << name;
  EXPECT_TRUE(std::filesystem::is_directory(writable("characterphrasePITCH.wav.folder")));
}

// Both phrases are written to the same pitched path, so a cached decode of the first would be
// heard in place of the second.
TEST_F(PitchedVoiceTest, EachNewPhraseIsReadAfresh) {
  writeTone("EN/short.wav", 0.3);
  writeTone("EN/long.wav", 0.9);
  const std::string pitched = writable("characterphrasePITCH.wav");
  // Zero for both voice settings keeps the length unchanged, which lets the playing times be
  // compared directly with 0.3 and 0.9 s.
  run(AudioConstructor::getAudioAction("[short]", "LIPS", true, 0, false, 0));
  ASSERT_TRUE(runUntilFinishes(1));
  run(AudioConstructor::getAudioAction("[long]", "LIPS", true, 0, false, 0));
  ASSERT_TRUE(runUntilFinishes(2));

  const auto plays = audio("play", pitched);
  const auto ends = audio("finish", pitched);
  ASSERT_EQ(plays.size(), 2u);
  ASSERT_EQ(ends.size(), 2u);
  expectLasted(plays[0], ends[0], 0.3);
  expectLasted(plays[1], ends[1], 0.9);
}

// The expression has two parts in braces and no plain name to look up as one WAV, so the request
// falls back to the queue of MP3 files. The comment "LIPS" is still posted at the end.
TEST_F(PitchedVoiceTest, WithoutASingleNameItIsAnOrdinaryNarration) {
  writeMp3("EN/a1.mp3", 0.1);
  writeMp3("EN/b2.mp3", 0.1);
  run(AudioConstructor::getAudioAction("[{a1}-{b2}]", "LIPS", true, 4, false, 10));
  ASSERT_TRUE(runUntilFinishes(1));
  EXPECT_EQ(played(), (std::vector<std::string>{"EN/a1.mp3", "EN/b2.mp3"}));
  EXPECT_EQ(comments(finishes), std::vector<std::string>{"LIPS"});
  EXPECT_FALSE(std::filesystem::exists(writable("characterphrasePITCH.wav")));
}

struct VoiceErrorCase {
  const char* name;
  std::string bytes;  // empty: no voice source at all
  // Only the reason, without the prefix naming the file and without the newline; the test adds
  // both.
  std::string diagnostic;
};

// Prints the case name alone, which keeps the binary bytes of the WAV out of the test output.
void PrintTo(const VoiceErrorCase& c, std::ostream* os) {
  *os << c.name;
}

class VoiceErrorTest : public PitchedVoiceTest,
                       public ::testing::WithParamInterface<VoiceErrorCase> {};

// When pitching fails, nothing plays, one line explains why, and the event still comes in the
// frame the action runs.
TEST_P(VoiceErrorTest, ThePitchErrorStillEndsTheNarration) {
  const VoiceErrorCase& c = GetParam();
  if (!c.bytes.empty()) dir.write("assets/EN/phrase.wav", c.bytes);
  // An older phrase from an earlier finale must not be played instead.
  const std::string pitched = writable("characterphrasePITCH.wav");
  // A valid, playable file left at the pitched path. If the code ignored the error and played that
  // path, played() would not be empty.
  dir.write("writable/characterphrasePITCH.wav",
            wav_bytes::wav16(1, 22050, wav_bytes::sine(440, 0.2, 22050)));

  const uint64_t runFrame = nextFrame();
  run(AudioConstructor::getAudioAction("[phrase]", "LIPS", true, 4, false, 10));
  // Capturing spans only the frame that runs the action, so the exact comparison below also proves
  // that the message is printed once and nothing else is.
  testing::internal::CaptureStdout();
  frames(1);
  const std::string output = testing::internal::GetCapturedStdout();
  frames(60);

  EXPECT_TRUE(played().empty());
  ASSERT_EQ(comments(finishes), std::vector<std::string>{"LIPS"});
  EXPECT_EQ(finishes[0].frame, runFrame);
  EXPECT_EQ(output,
            "AudioConstructor: cannot pitch the voice \"EN/phrase.wav\": " + c.diagnostic + "\n");
}

// The 24-bit case is well formed apart from its depth: 3000 data bytes are 1000 mono samples of
// three bytes. It therefore gets past the header and fails on the sample format alone.
INSTANTIATE_TEST_SUITE_P(
    Sources, VoiceErrorTest,
    ::testing::Values(VoiceErrorCase{"Missing", "", "Input file is corrupt or not a WAV file"},
                      VoiceErrorCase{"NotAWavFile", "a recorded phrase, they said",
                                     "Input file is corrupt or not a WAV file"},
                      VoiceErrorCase{
                          "TwentyFourBit",
                          wav_bytes::riff(wav_bytes::chunk("fmt ",
                                                           wav_bytes::pcmFormat(1, 22050, 24)) +
                                          wav_bytes::chunk("data", std::string(3000, '\x10'))),
                          "Only 8/16 bit sample WAV files supported in integer compilation. Can't "
                          "open WAV file with 24 bit sample format."}),
    [](const ::testing::TestParamInfo<VoiceErrorCase>& info) {
      return std::string(info.param.name);
    });

TEST_F(PitchedVoiceTest, WithoutAWorkingCopyTheNarrationStillEnds) {
  writeTone("EN/phrase.wav", 0.2);
  // A writable folder that cannot be created: no working copy can be written.
  dir.write("blocker", "a file where the folder would go");
  // The path leads through a regular file, so no directory can be made there, whatever rights the
  // test runs with.
  engine::FileUtils::getInstance().setWritablePath(dir.file("blocker/writable"));

  const uint64_t runFrame = nextFrame();
  run(AudioConstructor::getAudioAction("[phrase]", "LIPS", true, 4, false, 10));
  frames(2);

  // played() leaves out failed starts, which is why the attempt with the empty path is looked up
  // in the audio records instead.
  EXPECT_TRUE(played().empty());
  EXPECT_EQ(audio("play", "").size(), 1u) << "the empty path is tried and fails";
  ASSERT_EQ(comments(finishes), std::vector<std::string>{"LIPS"});
  EXPECT_EQ(finishes[0].frame, runFrame);
}

// ---------------------------------------------------------------------------------------------
// The same narration chain on the real-time backend (SDL's dummy driver)

class RealtimeNarrationTest : public SequencerTest {};

// Real time gives no exact frames, so only the order, the counts and the final cleanup are
// checked, not the frame of any start or end.
TEST_F(RealtimeNarrationTest, TheChainEndsWithAudioFinish) {
  writeMp3("EN/one.mp3", 0.15);
  writeMp3("EN/two.mp3", 0.15);
  // Switched before the narration is built and run, so the whole chain uses this backend.
  useRealtimeBackend();
  run(AudioConstructor::narration("[one]+[two]", "CLAY_AUDIO"));
  // Waits on the event rather than a fixed number of frames, since the ends now depend on the real
  // clock.
  ASSERT_TRUE(runUntilFinishes(1)) << "no AUDIO_FINISH within the deadline";

  EXPECT_EQ(played(), (std::vector<std::string>{"EN/one.mp3", "EN/two.mp3"}));
  EXPECT_EQ(audio("finish", "EN/one.mp3").size(), 1u);
  EXPECT_EQ(audio("finish", "EN/two.mp3").size(), 1u);
  EXPECT_EQ(comments(finishes), std::vector<std::string>{"CLAY_AUDIO"});
  EXPECT_TRUE(AudioConstructor::AIDs.empty());
}

}  // namespace
