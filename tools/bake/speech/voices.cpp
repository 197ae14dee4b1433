#include "tools/bake/speech/voices.h"

#include <fstream>
#include <map>

#include "tools/bake/core/atomic_file.h"
#include "tools/bake/core/bake_error.h"
#include "tools/bake/sounds/audio_tools.h"
#include "tools/bake/sounds/sox_chain.h"
#include "tools/bake/speech/espeak_speaker.h"

namespace bake {

namespace fs = std::filesystem;

const std::string* voiceFor(const std::string& language) {
  static const std::map<std::string, std::string> voices = {
      {"EN", "festival:voice_cmu_us_slt_arctic_hts"},
      {"FR", "fr-fr"},
      {"DE", "de"},
      {"RU", "ru"},
      // Plain "cmn" reads each character's pinyin as English letters; this one speaks Mandarin.
      {"CH", "cmn-latn-pinyin"},
      {"SP", "es"},
      {"IT", "it"},
      {"PT", "pt"},
      {"UA", "uk"},
      {"JP", "ja"},
      {"KR", "ko"},
      {"SE", "sv"},
      {"BR", "pt-br"}};
  auto voice = voices.find(language);
  return voice == voices.end() ? nullptr : &voice->second;
}

namespace {

constexpr const char* kFestival = "festival:";

// Trim leading silence, keep a short tail, and bring every phrase to the same level.
const std::vector<std::string> kLeveling = {"silence", "1",    "0.01", "0.5%", "pad",
                                            "0",       "0.15", "norm", "-1"};

// A Scheme string literal of festival's reader.
std::string schemeString(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

// A file for a program to read in the scratch folder: plain writes, no sync, since nothing
// outlives the build (a sync costs tens of milliseconds on a busy disk, per file).
void writeScratch(const fs::path& file, const std::string& bytes) {
  std::ofstream out(file, std::ios::binary);
  out << bytes;
  out.close();
  if (!out) throw BakeError("cannot write " + file.string());
}

// One festival run for all phrases. Each phrase's text file is read as text2wave reads it: cut
// into utterances, each synthesised in turn, their waves joined into one RIFF file.
void festivalSpeaks(const std::string& voice, const std::vector<std::string>& textFiles,
                    const std::vector<std::string>& rawFiles, BuildContext& build) {
  std::string script = "(" + voice + ")\n";
  script +=
      "(define (glebnik_speak text_file wave_file)\n"
      "  (let ((waves nil))\n"
      "    (set! tts_hooks (list utt.synth (lambda (utt) (set! waves (cons (utt.wave utt) "
      "waves)))))\n"
      "    (tts_file text_file (tts_find_text_mode text_file auto-text-mode-alist))\n"
      "    (if waves\n"
      "      (begin\n"
      "        (set! waves (reverse waves))\n"
      "        (mapcar (lambda (w) (wave.append (car waves) w)) (cdr waves))\n"
      "        (wave.save (car waves) wave_file 'riff)))))\n";
  for (size_t i = 0; i < textFiles.size(); ++i)
    script +=
        "(glebnik_speak " + schemeString(textFiles[i]) + " " + schemeString(rawFiles[i]) + ")\n";
  fs::path scriptFile = build.scratch() / "speak.scm";
  writeScratch(scriptFile, script);
  build.run({"festival", "-b", scriptFile.string()});
}

BakeError nothingToSay(const Phrase& phrase) {
  return BakeError(phrase.base + ": nothing to say in \"" + phrase.text + "\"");
}

// A phrase festival found nothing to say in leaves no wave (text2wave failed on it too).
void checkSpoken(const std::vector<Phrase>& phrases, const std::vector<std::string>& rawFiles) {
  for (size_t i = 0; i < phrases.size(); ++i)
    if (!fs::exists(rawFiles[i])) throw nothingToSay(phrases[i]);
}

}  // namespace

bool speaksInBatches(const std::string& voice) {
  return voice.starts_with(kFestival);
}

void speakPhrase(const std::string& voice, const Phrase& phrase, BuildContext& build) {
  speakPhrases(voice, {phrase}, build);
}

void speakPhrases(const std::string& voice, const std::vector<Phrase>& phrases,
                  BuildContext& build) {
  // A text said twice is spoken, levelled and encoded once: its files are the same bytes.
  std::vector<Phrase> distinct;
  std::vector<size_t> sayer(phrases.size());
  std::map<std::string, size_t> byText;
  for (size_t i = 0; i < phrases.size(); ++i) {
    auto [at, fresh] = byText.emplace(phrases[i].text, distinct.size());
    if (fresh) distinct.push_back(phrases[i]);
    sayer[i] = at->second;
  }
  std::vector<std::string> rawFiles;
  for (size_t i = 0; i < distinct.size(); ++i)
    rawFiles.push_back((build.scratch() / ("raw-" + std::to_string(i) + ".wav")).string());
  if (speaksInBatches(voice)) {
    std::vector<std::string> textFiles;
    for (size_t i = 0; i < distinct.size(); ++i) {
      textFiles.push_back((build.scratch() / ("text-" + std::to_string(i) + ".txt")).string());
      writeScratch(textFiles.back(), distinct[i].text + "\n");
    }
    festivalSpeaks(voice.substr(std::string(kFestival).size()), textFiles, rawFiles, build);
    checkSpoken(distinct, rawFiles);
  } else {
    for (size_t i = 0; i < distinct.size(); ++i)
      if (!espeakToWav(voice, distinct[i].text, rawFiles[i])) throw nothingToSay(distinct[i]);
  }
  // The levelled wave is what lame encodes whether or not it is kept, so the .mp3 is the same
  // bytes either way.
  std::vector<std::string> levelled, encoded;
  for (size_t i = 0; i < distinct.size(); ++i) {
    levelled.push_back((build.scratch() / ("level-" + std::to_string(i) + ".wav")).string());
    encoded.push_back(build.outputPath(distinct[i].base + ".mp3").string());
    runSoxChain(rawFiles[i], levelled[i], kLeveling);
    runLame(build, levelled[i], encoded[i]);
  }
  for (size_t i = 0; i < phrases.size(); ++i) {
    if (phrases[i].voiceSource)
      build.writeOutput(phrases[i].base + ".wav", readFileBytes(levelled[sayer[i]]));
    if (phrases[i].base != distinct[sayer[i]].base)
      build.writeOutput(phrases[i].base + ".mp3", readFileBytes(encoded[sayer[i]]));
  }
}

}  // namespace bake
