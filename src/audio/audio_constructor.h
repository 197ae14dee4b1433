// AudioConstructor: every sound of the game goes through here — narration queues in the
// player's language, the character's pitched voice, clicks and other effects, the carousel's
// character sounds, the 360 view's clicks and the looping background music.
//
// Scenes ask getAudioAction for an instant action and put it into their own sequences, so a
// sound starts exactly where the animation reaches it. A narration plays as a queue of files;
// when the queue runs dry (or its next file will not play) the custom event "AUDIO_FINISH" is
// posted with the narration's comment as a string payload. With the sound switch off
// ("SOUND_ON_OFF" = "!") every action only posts "AUDIO_FINISH", so waiting scenes go on.
//
// Comments with a meaning of their own: "JOKE", "HANDS", "SOUND_DESIGN_360", "SOUND_DESIGN",
// "ANIMATION" and, for narration, "LIPS" (the pitched voice); any other comment only labels
// the narration and comes back with "AUDIO_FINISH".
//
// Builds on the engine's audio engine, file utilities, settings store and event dispatcher,
// on Parameters for the language and on SoundStretch for the pitched voice.
// Main thread only; all state is static and lives for the whole process.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "audio/narration_expression.h"

namespace engine {
class ActionInstant;
}

class AudioConstructor {
 public:
  // The state below is public so that scenes' tests can see what is sounding; only
  // AudioConstructor changes it.

  // Every id started through play (-1 included); stop() stops them all.
  static inline std::vector<int> AIDs;
  // The "SOUND_DESIGN_360" sounds that may still be playing.
  static inline std::deque<int> q360;
  // Files of the current narration still to be played, front first.
  static inline std::deque<std::string> audioQueue;
  // The comment of the narration now in the queue; handed out with "AUDIO_FINISH".
  static inline std::string AUDIO_COMMENT;
  // The file of the narration now sounding (-1 = none). Only its end moves the queue on: a file
  // of an earlier narration that still sounds ends quietly, rather than playing the next file
  // over the current one or posting the current comment early.
  static inline int narrationAID = -1;
  // -1 = no music playing.
  static inline int backgroundMusicAID = -1;

  // The instant action that plays text as the comment says; see the header comment. pitch
  // (semitones) and tempo (percent) matter only for "LIPS". Some comments play at once.
  static engine::ActionInstant* getAudioAction(const std::string& text, const std::string& comment,
                                               bool narration, float pitch, bool stopFirst,
                                               float tempo);
  // The two forms nearly every scene uses, at no pitch change and normal tempo: text as a
  // narration, and text as a sound that is not one.
  static engine::ActionInstant* narration(const std::string& text, const std::string& comment,
                                          bool stopFirst = false);
  static engine::ActionInstant* effect(const std::string& text, const std::string& comment,
                                       bool stopFirst = false);

  // Plays a file once at full volume and remembers its id in AIDs, even -1.
  static int play(const std::string& path);
  // Stops every sound in AIDs; the queue, the 360 sounds and the music are left alone.
  static void stop();
  // Advances the narration queue: the finish callback of every queued file, and (-1, "") to
  // start a queue.
  static void playNext(int finishedId, const std::string& path);

  static bool getSoundOnOff();
  // Toggles the switch and the music with it; returns whether sound is now on.
  static bool soundOnOff();
  static void startBackgroundMusic();
  static void stopBackgroundMusic();

  // Where the two draws of a narration's random choice come from; nullptr means the C
  // library's rand(), which the application seeds at start-up. Tests script the draws here.
  // Removes what interrupted writes of the pitched voice's two files left in the writable
  // directory; called once at start, before any narration.
  static void removeStaleVoiceFiles();

  static void setRandomSource(NarrationExpression::RandomSource source);

  // For tests: forgets all state (sounds are not stopped) and goes back to rand().
  static void resetForTests();

 private:
  static void startNarration(const std::vector<std::string>& files, const std::string& comment,
                             bool stopFirst);
  static void playPitchedVoice(const std::string& source, float pitch, float tempo, bool stopFirst);
  static void postFinish(const std::string& comment);

  static inline NarrationExpression::RandomSource randomSource = nullptr;
};
