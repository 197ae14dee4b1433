// StartConfig: a character's colours description, "<Name>/Start.xml", read into plain values
// before the clay colours scene makes anything of it, so that it can be exercised on its own.
//
// - <Start anchorPointX anchorPointY persOffsetX persOffsetY>
//     <Color hex/> <img src/>
//     <Clays anchorPointY scale> <Clay src colorS colorM colorE key/>… </Clays>
//     <Audio> <Start><EN text/><BR text/>…</Start> <Clay><EN text/>…</Clay> </Audio>
//   </Start>
// - Numbers go through a decimal strtod (missing = 0; one that is not finite reads as 0);
//   `Clays` anchorPointY and scale fall back to 0.5 and 1.0 when empty. Keys 0, 3, 6, 12, 16 and
//   18 (colours without a mixing formula) become -1. A narration text empty in the language
//   falls back to the EN text.
// - Text that is not XML gives false; the caller writes "Error parsing 5".
// - Builds on pugixml only.
#pragma once

#include <string>
#include <vector>

struct StartClay {
  std::string src;
  std::string colorS;
  std::string colorM;
  std::string colorE;
  int key = 0;
};

struct StartConfig {
  float anchorPointX = 0;
  float anchorPointY = 0;
  double persOffsetX = 0;
  double persOffsetY = 0;
  std::string colorHex;
  std::string img;
  float claysAnchorY = 0.5f;
  float claysScale = 1.0f;
  std::vector<StartClay> clays;
  std::string startAudio;
  std::string clayAudio;

  // "Bunny" → "Bunny/Start.xml".
  static std::string pathFor(const std::string& name);
  // False when the text is not XML; config is then left as it was.
  static bool parse(const std::string& text, const std::string& language, StartConfig& config);
  // The key as the scene uses it: -1 for the colours without a formula.
  static int formulaKey(int key);
};
