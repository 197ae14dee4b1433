#include "audio/audio_constructor.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <functional>

#include "app/parameters.h"
#include "audio/sound_stretch.h"
#include "audio/wav_out_file.h"
#include "engine/actions/instant_actions.h"
#include "engine/audio/audio_engine.h"
#include "engine/core/director.h"
#include "engine/input/event_dispatcher.h"
#include "engine/io/file_utils.h"
#include "engine/io/settings_store.h"

using engine::AudioEngine;
using engine::FileUtils;

namespace {

const char* const kSoundSwitchKey = "SOUND_ON_OFF";
const char* const kSoundOff = "!";
const char* const kMusic = "SOUND_DESIGN/DOZ_song.mp3";
const char* const kWorkingCopy = "characterphraseForPITCH.wav";
const char* const kPitchedVoice = "characterphrasePITCH.wav";

int cLibraryRandom() {
  return std::rand();
}

// The file utilities' full path of name, else the writable directory followed by it.
std::string foundOrWritable(const std::string& name) {
  const FileUtils& files = FileUtils::getInstance();
  const std::string found = files.fullPathForFilename(name);
  return found.empty() ? files.getWritablePath() + name : found;
}

std::string soundDesign(const std::string& name, const char* extension) {
  return "SOUND_DESIGN/" + name + extension;
}

std::string carouselSound(const std::string& name) {
  return "Carousel/AUDIO/" + name + ".mp3";
}

// Reader and writer messages may start with a line break; a diagnostic is one line.
std::string oneLine(std::string text) {
  for (char& c : text)
    if (c == '\n' || c == '\r') c = ' ';
  const size_t first = text.find_first_not_of(' ');
  const size_t last = text.find_last_not_of(' ');
  return first == std::string::npos ? "" : text.substr(first, last - first + 1);
}

engine::ActionInstant* action(std::function<void()> run) {
  return engine::CallFunc::create(std::move(run));
}

}  // namespace

engine::ActionInstant* AudioConstructor::narration(const std::string& text,
                                                   const std::string& comment, bool stopFirst) {
  return getAudioAction(text, comment, true, 0, stopFirst, 1.0f);
}

engine::ActionInstant* AudioConstructor::effect(const std::string& text, const std::string& comment,
                                                bool stopFirst) {
  return getAudioAction(text, comment, false, 0, stopFirst, 1.0f);
}

engine::ActionInstant* AudioConstructor::getAudioAction(const std::string& text,
                                                        const std::string& comment, bool narration,
                                                        float pitch, bool stopFirst, float tempo) {
  if (!getSoundOnOff()) {
    if (stopFirst) stop();
    return action([comment] {
      AUDIO_COMMENT = "";
      postFinish(comment);
    });
  }
  if (comment == "JOKE") {
    return action([text] {
      const int id = play(text);
      // A joke is heard once; keeping its samples would only hold memory.
      AudioEngine::setFinishCallback(
          id, [](int, const std::string& path) { AudioEngine::uncache(path); });
    });
  }
  if (comment == "HANDS") {
    return action([text, stopFirst] {
      if (stopFirst) stop();
      play(soundDesign(text, ".mp3"));
    });
  }
  if (comment == "SOUND_DESIGN_360") {
    if (stopFirst) stop();
    for (int id : q360)
      AudioEngine::stop(id);
    q360.clear();
    const int id = play(soundDesign(text, ".wav"));
    // Only ids above 0 are remembered: the first sound of a run (id 0) is never stopped here.
    if (id > 0) q360.push_back(id);
    // Already sounding; the action only keeps its place in the caller's sequence.
    return action(nullptr);
  }
  if (comment == "SOUND_DESIGN") {
    if (stopFirst) stop();
    play(soundDesign(text, ".mp3"));
    return action(nullptr);
  }
  if (comment == "ANIMATION") {
    if (stopFirst) stop();
    return action([text] { play(carouselSound(text)); });
  }
  if (!narration) {
    AUDIO_COMMENT = comment;
    return action([text, stopFirst] {
      if (stopFirst) stop();
      audioQueue.clear();
      audioQueue.push_back(carouselSound(text));
      playNext(-1, "");
    });
  }
  const bool lips = comment == "LIPS";
  const NarrationFiles parsed =
      NarrationExpression::parse(text, Parameters::getInstance()->getLanguage(), lips,
                                 randomSource ? randomSource : cLibraryRandom);
  if (parsed.voiceSource) {
    const std::string source = parsed.files.front();
    return action(
        [source, pitch, tempo, stopFirst] { playPitchedVoice(source, pitch, tempo, stopFirst); });
  }
  return action(
      [files = parsed.files, comment, stopFirst] { startNarration(files, comment, stopFirst); });
}

int AudioConstructor::play(const std::string& path) {
  const int id = AudioEngine::play2d(path, false, 1.0f);
  AIDs.push_back(id);
  return id;
}

void AudioConstructor::stop() {
  for (int id : AIDs)
    AudioEngine::stop(id);
  AIDs.clear();
  narrationAID = -1;
}

void AudioConstructor::playNext(int finishedId, const std::string& path) {
  if (finishedId != -1) {
    std::erase(AIDs, finishedId);
    // A phrase that has been said holds its decoded samples for nothing until it is said
    // again, which decodes it anew. The pitched voice is dropped below, once it is over.
    const bool queuedAgain =
        std::find(audioQueue.begin(), audioQueue.end(), path) != audioQueue.end();
    if (!queuedAgain && path != FileUtils::getInstance().getWritablePath() + kPitchedVoice)
      AudioEngine::uncacheIdle(path);
    if (finishedId != narrationAID) return;  // a superseded narration's file
  }
  narrationAID = -1;
  if (!audioQueue.empty()) {
    const int id = play(audioQueue.front());
    if (id != -1) {
      AudioEngine::setFinishCallback(id, playNext);
      narrationAID = id;
      audioQueue.pop_front();
      return;
    }
  }
  // The next pitched phrase is written to the same file and must be read afresh.
  if (AUDIO_COMMENT == "LIPS") AudioEngine::uncache(foundOrWritable(kPitchedVoice));
  const std::string comment = AUDIO_COMMENT;
  // Cleared before posting: a listener may well start the next narration.
  AUDIO_COMMENT = "";
  postFinish(comment);
}

bool AudioConstructor::getSoundOnOff() {
  return engine::SettingsStore::getInstance().getStringForKey(kSoundSwitchKey, "").empty();
}

bool AudioConstructor::soundOnOff() {
  engine::SettingsStore& settings = engine::SettingsStore::getInstance();
  if (getSoundOnOff()) {
    settings.setStringForKey(kSoundSwitchKey, kSoundOff);
    stopBackgroundMusic();
    return false;
  }
  settings.setStringForKey(kSoundSwitchKey, "");
  startBackgroundMusic();
  return true;
}

void AudioConstructor::startBackgroundMusic() {
  if (!getSoundOnOff() || backgroundMusicAID != -1) return;
  backgroundMusicAID = AudioEngine::play2d(kMusic, false, 1.0f);
  AudioEngine::setLoop(backgroundMusicAID, true);
}

void AudioConstructor::stopBackgroundMusic() {
  if (backgroundMusicAID == -1) return;
  AudioEngine::stop(backgroundMusicAID);
  backgroundMusicAID = -1;
}

void AudioConstructor::removeStaleVoiceFiles() {
  const FileUtils& files = FileUtils::getInstance();
  for (const char* name : {kWorkingCopy, kPitchedVoice}) {
    const std::string path = files.getWritablePath() + name;
    files.removeStaleTemporaryFiles(path);     // the working copy's atomic write
    WavOutFile::removeStaleTemporaries(path);  // the pitched phrase's writer
  }
}

void AudioConstructor::setRandomSource(NarrationExpression::RandomSource source) {
  randomSource = source;
}

void AudioConstructor::resetForTests() {
  AIDs.clear();
  q360.clear();
  audioQueue.clear();
  AUDIO_COMMENT.clear();
  narrationAID = -1;
  backgroundMusicAID = -1;
  randomSource = nullptr;
}

void AudioConstructor::startNarration(const std::vector<std::string>& files,
                                      const std::string& comment, bool stopFirst) {
  if (stopFirst) stop();
  AUDIO_COMMENT = comment;
  audioQueue.assign(files.begin(), files.end());
  playNext(-1, "");
}

void AudioConstructor::playPitchedVoice(const std::string& source, float pitch, float tempo,
                                        bool stopFirst) {
  if (stopFirst) stop();
  AUDIO_COMMENT = "LIPS";
  audioQueue.clear();
  SoundStretch* stretch = SoundStretch::sharedSoundStretch();
  AudioEngine::uncache(foundOrWritable(kPitchedVoice));

  FileUtils& files = FileUtils::getInstance();
  const std::string workingCopy = foundOrWritable(kWorkingCopy);
  const std::string found = files.fullPathForFilename(source);
  const std::string sourcePath = found.empty() ? files.getWritablePath() + source : found;
  // The source may lie inside the package; the pitch processor reads plain files only.
  files.writeDataToFile(files.getDataFromFile(sourcePath), workingCopy);

  const std::string writableCopy = files.getWritablePath() + kWorkingCopy;
  if (files.isFileExist(writableCopy)) {
    const std::string output = files.getWritablePath() + kPitchedVoice;
    try {
      stretch->setInFileName(writableCopy.c_str());
      stretch->setOutFileName(output.c_str());
      stretch->setPitchDelta(pitch);
      stretch->setTempoDelta(tempo);
      stretch->makeOutFile();
      audioQueue.push_back(output);
    } catch (const std::exception& error) {
      // The output keeps an older phrase, so nothing is queued: the narration ends at once.
      std::printf("AudioConstructor: cannot pitch the voice \"%s\": %s\n", source.c_str(),
                  oneLine(error.what()).c_str());
    }
  } else {
    audioQueue.push_back("");
  }
  playNext(-1, "");
}

void AudioConstructor::postFinish(const std::string& comment) {
  // The typed payload is kept by the event itself until the dispatch returns.
  engine::Director::getInstance()->getEventDispatcher().dispatchCustomEvent("AUDIO_FINISH",
                                                                            comment);
}
