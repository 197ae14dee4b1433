// FinishReader: turns a character's finale description, "<Character>/Finish.xml", into its
// Final360.
//
//   <Finish>
//     <Animation interval="seconds" audio="name"><img src="frame"/>…</Animation>
//     <Lips><img src="closed"/>…<img src="wide open"/></Lips>
//     <LipsAudio pitch="semitones" speed="percent"><EN text="expression"/>…</LipsAudio>
//     <DoneAudio><EN text="expression"/>…</DoneAudio>
//   </Finish>
//
// Texts are taken from the child named by the current language, else from "EN". A missing
// number reads as 0; an interval of 0 (or one that is no length at all: negative) is 1/18 s.
// The turn frames are the 360 view's pictures, handed in by the view.
//
// A file that is missing or not XML prints "Error parsing 2" and gives no finale. A description
// left with no picture to turn gives none either (the final scene's figure starts on the first
// one), with one line saying so. Frames not in the sprite-frame cache are left out by Final360.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "finale/final360.h"

class FinishReader {
 public:
  // "Bunny" → "Bunny/Finish.xml".
  static std::string pathFor(const std::string& character);
  // Reads the file through the search paths.
  static std::unique_ptr<Final360> read(const std::string& file,
                                        const std::vector<std::string>& turnFrameNames);
  // `file` only names the description in diagnostics.
  static std::unique_ptr<Final360> parse(const std::string& text, const std::string& file,
                                         const std::vector<std::string>& turnFrameNames);
};
