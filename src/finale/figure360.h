// Figure360: the 360-degree view of the finished character. While the child's finger is down in
// the modelling scene, one of a series of pictures taken all around the figure is shown (the
// finger's travel picks which), the figure's parts fly in from the left edge and line up in the
// left half of the screen, and the part the current step is about gets its call-out.
//
// Described by "<Character>/360.xml" of the current character configuration:
//
//   <Mode360>
//     <Figure360><img src="frame"/>…</Figure360>            the turn, in order; the first is
//                                                          also the main figure image
//     <Parts360 scale="s" height="design units">
//       <Part360 x="" y="" delay="sixths of a second" time="seconds" partName="KEY" rotate="">
//         <img src="frame"/>
//         <Frame><Rectangle x1="" y1="" x2="" y2="">
//           <Anchor x="" y=""/>
//           <Line><Point x="" y=""/>…</Line>
//         </Rectangle></Frame>
//       </Part360>…
//     </Parts360>
//   </Mode360>
//
// Reading it also reads the finale description (FinishReader) into the configuration.
//
// Bad input: a missing or unparsable file prints "Error parsing 1" and gives an empty view (no
// frames, no parts, no finale read). A picture or part whose frame is not in the loaded atlases
// is left out with one line naming it. A view without frames cannot be shown: canShow() is false
// and showWithIndex does nothing, so the owner ignores the touch that would open it.
//
// The owner adds getNodes() to its layer once; destroying the view takes them off again.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/actions/action.h"
#include "engine/core/node.h"
#include "engine/core/ref_ptr.h"
#include "finale/part360.h"
#include "lesson/figure.h"

class Figure360 {
 public:
  // Reads the current character's "360.xml", then its "Finish.xml".
  Figure360();
  // The same from a description given as text; only "Finish.xml" is read from its file.
  // `file` names the description in diagnostics.
  Figure360(const std::string& description, const std::string& file);
  ~Figure360();
  Figure360(const Figure360&) = delete;
  Figure360& operator=(const Figure360&) = delete;

  // "Bunny" → "Bunny/360.xml".
  static std::string pathFor(const std::string& character);

  // All frames, then each part's sprite and its call-out layer (hidden).
  std::vector<engine::Node*> getNodes() const;
  // Hides the frame shown and shows frame `index`, wrapped into the frame range (-1 is the last
  // frame); a changed index plays the turning click.
  void showWithIndex(int index);
  // Hides the frame shown; the next turn starts from frame 0.
  void cancelShowing();
  // The parts' fly-in, ending with the call-out of the first part named `key`.
  engine::FiniteTimeAction* prepare360(const std::string& key);
  // The parts' fly-out (animated once they have flown in); null without parts. `name` is unused.
  engine::FiniteTimeAction* cancel360(const std::string& name);

  bool canShow() const { return !frames.empty(); }
  int getCurrentFrame() const { return currentFrame; }
  const std::string& getMainFigureImage() const { return mainFigureImage; }
  bool isPartsShown() const { return partsShown; }
  const std::vector<engine::RefPtr<Figure>>& getFrames() const { return frames; }
  const std::vector<std::unique_ptr<Part360>>& getParts() const { return parts; }

 private:
  void read(const std::string& text, const std::string& file);

  int currentFrame = 0;
  std::string mainFigureImage;
  bool partsShown = false;
  std::vector<engine::RefPtr<Figure>> frames;
  std::vector<std::unique_ptr<Part360>> parts;
};
