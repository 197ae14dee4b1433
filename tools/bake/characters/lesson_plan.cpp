/*
 * Works out every frame name and picture a lesson needs, before anything is drawn. planLesson
 * walks the steps once, carrying the loose frames, the current figure frame and the joined pieces
 * from one step to the next, then adds the pictures for looks, parts, the turn, the motions and
 * the carousel. phrases lists the texts to speak under the same names that the plan stores for its
 * steps. The recipe must have passed the parser's final checks, because the first and last
 * elements of its lists are used here without a test.
 */
#include "tools/bake/characters/lesson_plan.h"

#include <cmath>
#include <cstdio>
#include <set>

namespace characters {

namespace {

// Two digits are a minimum: 7 gives 07 and 123 gives 123, so names sort in frame order only below
// 100.
std::string numbered(const std::string& base, int n) {
  char digits[16];
  std::snprintf(digits, sizeof digits, "%02d", n);
  return base + digits + ".png";
}

}  // namespace

std::string narrationName(const Recipe& recipe, const std::string& what) {
  return recipe.name + "_" + what;
}

// A phrase without a text in the language is left out, so the result may be shorter than the
// recipe's list, or empty.
std::vector<std::pair<std::string, std::string>> phrases(const Recipe& recipe,
                                                         const std::string& language) {
  std::vector<std::pair<std::string, std::string>> out;
  auto add = [&](const std::string& what, const Narration& n) {
    auto it = n.find(language);
    if (it != n.end()) out.push_back({narrationName(recipe, what), it->second});
  };
  for (size_t i = 0; i < recipe.steps.size(); ++i) {
    // Steps count from 1. planLesson formats the same number for StepPlan::narration, so both
    // places must change together.
    char what[32];
    std::snprintf(what, sizeof what, "s%02zu", i + 1);
    add(what, recipe.steps[i].say);
  }
  add("start", recipe.start);
  add("clays", recipe.claysSay);
  add("voice", recipe.voice);
  for (size_t i = 0; i < recipe.praise.size(); ++i)
    add("praise" + std::to_string(i + 1), recipe.praise[i]);
  return out;
}

LessonPlan planLesson(const Recipe& r) {
  LessonPlan plan;
  const std::string& n = r.name;
  plan.blank = n + "_blank.png";
  std::set<std::string> looksUsed;
  // Notes each look it names, so a look shown in several steps gets one picture and a look no step
  // shows gets none. The blank is not noted, because its picture is added on its own below.
  auto lookFrame = [&](const std::string& look) {
    if (look == "-") return plan.blank;
    looksUsed.insert(look);
    return n + "_look_" + look + ".png";
  };

  std::vector<std::string> loose = {plan.blank};
  // Until the first join the figure is shown as the blank frame too.
  std::string figure = plan.blank;
  std::vector<std::string> onFigure;
  for (size_t i = 0; i < r.steps.size(); ++i) {
    const Step& s = r.steps[i];
    StepPlan sp;
    char what[32];
    std::snprintf(what, sizeof what, "s%02zu", i + 1);
    sp.narration = narrationName(r, what);
    sp.before = loose;
    sp.figureBefore = figure;
    if (s.kind == Step::Kind::Action) {
      for (const Conversion& c : s.conversions) {
        std::vector<std::string> frames;
        for (const std::string& look : c.looks)
          frames.push_back(lookFrame(look));
        sp.conversions.push_back(frames);
      }
      // The last show line is what stays on the table for the next step.
      loose = sp.conversions.back();
    } else {
      // onFigure grows through the whole lesson, so the old state is copied before this step's
      // pieces go in.
      std::vector<std::string> onFigureBefore = onFigure;
      onFigure.insert(onFigure.end(), s.pieces.begin(), s.pieces.end());
      char stem[32];
      std::snprintf(stem, sizeof stem, "_fig%02zu", i + 1);
      for (size_t t = 0; t < s.turns.size(); ++t) {
        bool last = t + 1 == s.turns.size();
        // With three turns, step 2 gives _fig02_t0, _fig02_t1 and _fig02; the frame without a turn
        // number is the one that stays as the figure.
        std::string frame = n + stem + (last ? "" : "_t" + std::to_string(t)) + ".png";
        Picture p;
        p.kind = Picture::Kind::Figure;
        p.frame = frame;
        // Turns before the pause show the figure still waiting for its new pieces.
        p.pieces = int(t) < s.pauseAfterFrame ? onFigureBefore : onFigure;
        p.yaw = s.turns[t];
        p.size = r.figureSize;
        plan.lessonPictures.push_back(p);
        sp.figureFrames.push_back(frame);
      }
      figure = sp.figureFrames.back();
      loose.clear();
      // The lesson's part titles in first-seen order; a part's picture shows its pieces.
      if (plan.parts.empty() || plan.parts.back().title != s.part) {
        // A title that returns after another part adds to its first entry: parts A, B, A give two
        // entries, not three.
        bool seen = false;
        for (PartPlan& part : plan.parts)
          if (part.title == s.part) {
            part.pieces.insert(part.pieces.end(), s.pieces.begin(), s.pieces.end());
            seen = true;
          }
        if (!seen) plan.parts.push_back(PartPlan{s.part, s.pieces, ""});
      } else {
        plan.parts.back().pieces.insert(plan.parts.back().pieces.end(), s.pieces.begin(),
                                        s.pieces.end());
      }
    }
    plan.steps.push_back(sp);
  }
  plan.figureFinal = figure;

  Picture blank;
  blank.kind = Picture::Kind::Blank;
  blank.frame = plan.blank;
  plan.lessonPictures.push_back(blank);
  for (const std::string& look : looksUsed) {
    Picture p;
    p.kind = Picture::Kind::Look;
    p.frame = n + "_look_" + look + ".png";
    p.look = look;
    plan.lessonPictures.push_back(p);
  }
  for (size_t k = 0; k < plan.parts.size(); ++k) {
    PartPlan& part = plan.parts[k];
    part.frame = numbered(n + "_part", int(k));
    Picture p;
    p.kind = Picture::Kind::Part;
    p.frame = part.frame;
    p.pieces = part.pieces;
    plan.lessonPictures.push_back(p);
  }
  std::vector<std::string> all;
  for (const ClayPiece& piece : r.pieces)
    all.push_back(piece.name);
  // From here on each picture shows the whole figure and differs only in angle, pose and size. The
  // motion pointers lead into the recipe, so the recipe must outlive the plan and stay where it
  // is.
  auto figurePicture = [&](const std::string& frame, float yaw, const Motion* motion, float weight,
                           int size) {
    Picture p;
    p.kind = Picture::Kind::Figure;
    p.frame = frame;
    p.pieces = all;
    p.yaw = yaw;
    p.motion = motion;
    p.weight = weight;
    p.size = size;
    return p;
  };
  // The turn starts at the front, so the finale ends where it began.
  for (int t = 0; t < r.turnFrames; ++t) {
    // With 36 frames the step is 10 degrees and the last frame stands at 350, since 360 would show
    // the front twice.
    std::string frame = numbered(n + "_360_", t);
    plan.turnFrames.push_back(frame);
    plan.lessonPictures.push_back(
        figurePicture(frame, 360.0f * t / r.turnFrames, nullptr, 0, r.figureSize));
  }
  // Finish: the motion rises to its peak and settles back, once.
  for (int f = 0; f < r.finish.frames; ++f) {
    std::string frame = numbered(n + "_finish_", f);
    // Five frames give the weights 0, 0.71, 1, 0.71 and 0. The divisor needs at least two frames,
    // which the parser demands.
    float weight = std::sin(3.14159265f * f / (r.finish.frames - 1));
    plan.finishFrames.push_back(frame);
    plan.lessonPictures.push_back(figurePicture(frame, 0, &r.finish, weight, r.figureSize));
  }
  // Mouth: closed (the plain figure) to wide open.
  for (int f = 0; f < r.mouth.frames; ++f) {
    std::string frame = numbered(n + "_lips_", f);
    plan.lipsFrames.push_back(frame);
    plan.lessonPictures.push_back(
        figurePicture(frame, 0, &r.mouth, float(f) / (r.mouth.frames - 1), r.figureSize));
  }

  // A figure of 512 pixels gives a card of 320; one of 32 would give 20 and is held at 32.
  int cardSize = std::max(32, r.figureSize * 5 / 8);
  plan.card = n + "_card.png";
  plan.cardBlurred = n + "_card_b.png";
  plan.carouselPictures.push_back(figurePicture(plan.card, 0, nullptr, 0, cardSize));
  // The card turns from its left side to its right as it crosses the row; the middle frame
  // faces front.
  int cf = r.carousel.frames;
  for (int t = 0; t < cf; ++t) {
    std::string frame = numbered(n + "_car_", t);
    plan.carouselTurn.push_back(frame);
    // With 19 frames the first is at -80, the tenth at -80 + 160 * 9 / 18 = 0 and the last at 80.
    float yaw = -80.0f + 160.0f * t / (cf - 1);
    plan.carouselPictures.push_back(figurePicture(frame, yaw, nullptr, 0, cardSize));
  }
  // Idle: a loop that returns to rest, so the card can switch back to its still frame.
  for (int f = 0; f < r.idle.frames; ++f) {
    std::string frame = numbered(n + "_idle_", f);
    // Divided by the frame count, not by one less as in the finish: four frames give 0, 0.71, 1
    // and 0.71, and the rest pose comes from the loop starting again.
    float weight = std::sin(3.14159265f * f / r.idle.frames);
    plan.idleFrames.push_back(frame);
    plan.carouselPictures.push_back(figurePicture(frame, 0, &r.idle, weight, cardSize));
  }
  return plan;
}

}  // namespace characters
