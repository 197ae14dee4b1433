/*
 * Parses a recipe into a Recipe and refuses one that cannot make a lesson. Parser takes the text
 * line by line: statement picks the case by the first word, fills the recipe and sets sayTo,
 * motion and part, which decide where later say, pose and step lines go. finish then checks what
 * only the whole lesson can show, such as the order of actions and joins. readRecipe adds the
 * translation tables after the parse, since they are matched against the English texts collected
 * there, and checks the narrated languages last. The first error ends the work with a BakeError.
 */
#include "tools/bake/characters/recipe.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <set>
#include <sstream>

#include "tools/bake/characters/narration_table.h"
#include "tools/bake/clay/clay_error.h"
#include "tools/bake/clay/figure_text.h"
#include "tools/bake/core/atomic_file.h"
#include "tools/bake/core/bake_error.h"

namespace characters {

using bake::BakeError;

// Null for an unknown name. The pointer leads into the vector, so it is good only until pieces
// changes.
const ClayPiece* Recipe::piece(const std::string& n) const {
  for (const ClayPiece& p : pieces)
    if (p.name == n) return &p;
  return nullptr;
}

// Looks and pieces are separate lists, so one name may stand in both.
const ClayPiece* Recipe::look(const std::string& n) const {
  for (const ClayPiece& p : looks)
    if (p.name == n) return &p;
  return nullptr;
}

// Gives pointers into the recipe itself, through which addTranslations writes. They hold only
// while steps and praise keep their size and the recipe is not moved.
std::vector<Narration*> Recipe::narrations() {
  std::vector<Narration*> all;
  for (Step& s : steps)
    all.push_back(&s.say);
  for (Narration* n : {&start, &claysSay, &voice})
    all.push_back(n);
  for (Narration& p : praise)
    all.push_back(&p);
  return all;
}

// Borrows the list from the version above; nothing is written, and the pointers go out as const
// again.
std::vector<const Narration*> Recipe::narrations() const {
  std::vector<Narration*> all = const_cast<Recipe*>(this)->narrations();
  return {all.begin(), all.end()};
}

namespace {

// Ranges of the numbers a recipe gives, by what they measure.

class Parser {
 public:
  Parser(const std::filesystem::path& source) { recipe.source = source; }

  Recipe run(const std::string& text) {
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
      // Counted before the statement is read, so the first line is 1 and fail names the line at
      // hand.
      ++number;
      // getline leaves the carriage return of a Windows line ending, which would otherwise become
      // part of a say text.
      if (!line.empty() && line.back() == '\r') line.pop_back();
      statement(line);
    }
    finish();
    // The recipe is moved out, so a Parser serves for one run.
    return std::move(recipe);
  }

 private:
  // Zero for `at` means the current line. finish passes a line of its own, because by then
  // `number` stands at the end of the text.
  [[noreturn]] void fail(const std::string& what, int at = 0) const {
    throw BakeError(recipe.source.string() + ":" + std::to_string(at ? at : number) + ": " + what);
  }

  // Every number a recipe gives has a range: a typo such as turns=100000000 would otherwise
  // bake for hours, and NaN or 1e30 would turn into nonsense integers.
  struct Range {
    // Both ends are allowed values.
    float low, high;
  };

  float number_(const std::string& key, const std::string& text, Range range) const {
    // strtof sets errno on overflow but never clears it, so an old error would be taken for a new
    // one.
    errno = 0;
    char* end = nullptr;
    float v = std::strtof(text.c_str(), &end);
    // Text left after the number fails, as in 12x. The empty text needs its own test, because its
    // end is also a terminator. NaN must be caught here, since both range comparisons below are
    // false for it.
    if (text.empty() || *end != '\0' || errno == ERANGE || !std::isfinite(v))
      fail(key + " needs a number, not '" + text + "'");
    if (v < range.low || v > range.high)
      fail(key + " must be " + shortNumber(range.low) + " to " + shortNumber(range.high) +
           ", not " + text);
    return v;
  }

  int integer_(const std::string& key, const std::string& text, Range range) const {
    const float v = number_(key, text, range);
    // 36 and 36.0 both pass; 36.5 does not.
    if (v != std::trunc(v)) fail(key + " needs a whole number, not '" + text + "'");
    return static_cast<int>(v);
  }

  static std::string shortNumber(float v) {
    std::ostringstream out;
    out << v;
    return out.str();
  }

  // A count of 0 takes any number of values from one up to `most`; otherwise the count must match
  // exactly. An empty place, as in 1,,2, fails in number_.
  std::vector<float> numbers(const std::string& key, const std::string& text, size_t count,
                             Range range, size_t most = 100) const {
    std::vector<float> values;
    std::stringstream parts(text);
    std::string part;
    while (std::getline(parts, part, ',')) {
      values.push_back(number_(key, part, range));
      // Tested inside the loop, so an overlong list stops at the first value too many.
      if (values.size() > most) fail(key + " takes at most " + std::to_string(most) + " numbers");
    }
    if (count && values.size() != count)
      fail(key + " needs " + std::to_string(count) + " numbers, not '" + text + "'");
    if (values.empty()) fail(key + " needs numbers");
    return values;
  }

  // key=value words after the statement's fixed words; every key must be used.
  struct Options {
    std::map<std::string, std::string> values;
    std::set<std::string> flags;
  };

  Options options(const std::vector<std::string>& words, size_t from,
                  const std::set<std::string>& keys, const std::set<std::string>& flags) const {
    Options o;
    for (size_t i = from; i < words.size(); ++i) {
      // Splits at the first equals sign, so a value may contain more of them.
      auto eq = words[i].find('=');
      if (eq == std::string::npos) {
        if (!flags.count(words[i])) fail("unknown word '" + words[i] + "'");
        o.flags.insert(words[i]);
        continue;
      }
      std::string key = words[i].substr(0, eq);
      if (!keys.count(key)) fail("unknown setting '" + key + "'");
      // A key given twice keeps its last value.
      o.values[key] = words[i].substr(eq + 1);
    }
    return o;
  }

  static std::vector<std::string> split(const std::string& line) {
    std::vector<std::string> words;
    std::istringstream in(line);
    std::string w;
    while (in >> w) {
      // A comment starts only at the beginning of a word: in `a #b` the rest is dropped, while a#b
      // stays one word.
      if (w[0] == '#') break;
      words.push_back(w);
    }
    return words;
  }

  // The clay renderer checks the piece text, so a recipe fails where its line is.
  void checkPiece(const std::string& text) const {
    try {
      clay::parseFigureText("piece " + text, recipe.source.string());
    } catch (const clay::ClayError& e) {
      std::string what = e.what();
      // Cuts everything up to the first colon and space that follow an earlier colon: `x:1: bad
      // size` leaves `bad size`. fail then puts the recipe's own line in front, since the clay
      // parser saw just this one piece.
      fail(what.substr(what.find(": ", what.find(':') + 1) + 2));
    }
  }

  void checkPose(const std::string& text) const {
    try {
      clay::parseFigureText("pose " + text, recipe.source.string());
    } catch (const clay::ClayError& e) {
      std::string what = e.what();
      fail(what.substr(what.find(": ", what.find(':') + 1) + 2));
    }
  }

  // Joins with single spaces, so extra spaces and a trailing comment are gone from the stored
  // text.
  static std::string rest(const std::vector<std::string>& words, size_t from) {
    std::string text;
    for (size_t i = from; i < words.size(); ++i)
      text += (text.empty() ? "" : " ") + words[i];
    return text;
  }

  void statement(const std::string& line) {
    std::vector<std::string> w = split(line);
    if (w.empty()) return;
    const std::string& what = w[0];
    // say gets the raw line, because the split words have lost the spacing and anything after a #.
    // It returns before the reset below, so it does not end a motion.
    if (what == "say") return say(line, w);
    // Any statement but say and pose ends the motion, so a pose cannot attach to an idle, finish
    // or mouth line further up.
    if (what != "pose") motion = nullptr;
    if (what == "character") {
      if (w.size() != 2) fail("character needs one name");
      recipe.name = w[1];
      // At each letter, being first and being upper case must agree: Cat passes, cat fails at its
      // first letter and CaT at its last.
      for (size_t i = 0; i < recipe.name.size(); ++i)
        if (!std::isalpha(static_cast<unsigned char>(recipe.name[i])) ||
            (i == 0) != (std::isupper(static_cast<unsigned char>(recipe.name[i])) != 0))
          fail("a character name is letters, the first upper case and the rest lower case");
      // A say straight after the character line has nothing to belong to and is refused.
      sayTo = nullptr;
    } else if (what == "color") {
      if (w.size() != 2 || w[1].size() != 6 ||
          w[1].find_first_not_of("0123456789abcdef") != std::string::npos)
        fail("color needs six lower-case hex digits (rrggbb)");
      recipe.color = w[1];
    } else if (what == "figure") {
      Options o = options(w, 1, {"anchor", "offset", "size", "turns"}, {});
      if (o.values.count("anchor")) {
        auto v = numbers("anchor", o.values["anchor"], 2, kAnchor);
        recipe.anchorX = v[0], recipe.anchorY = v[1];
      }
      if (o.values.count("offset")) {
        auto v = numbers("offset", o.values["offset"], 2, kPoints);
        recipe.persOffsetX = v[0], recipe.persOffsetY = v[1];
      }
      if (o.values.count("size"))
        recipe.figureSize = integer_("size", o.values["size"], {32, 1024});
      if (o.values.count("turns"))
        recipe.turnFrames = integer_("turns", o.values["turns"], {1, 720});
      if (recipe.figureSize < 32 || recipe.figureSize > 1024) fail("size must be 32 to 1024");
      // turns=20 passes the range above and is refused here, as is a number of turns left from
      // before.
      if (recipe.turnFrames < 36) fail("a full turn needs at least 36 pictures");
    } else if (what == "clays") {
      Options o = options(w, 1, {"scale", "anchor"}, {});
      if (o.values.count("scale")) recipe.claysScale = number_("scale", o.values["scale"], kScale);
      if (o.values.count("anchor"))
        recipe.claysAnchorY = number_("anchor", o.values["anchor"], kAnchor);
      sayTo = &recipe.claysSay;
    } else if (what == "clay") {
      if (w.size() < 2) fail("clay needs a colour");
      Options o = options(w, 2, {"key"}, {});
      // key is required: when it is absent the lookup gives an empty text, which number_ refuses.
      ClayBall ball{w[1], integer_("key", o.values["key"], {0, 999})};
      // The colour is tried on a ball, so one that the clay parser refuses fails on this line and
      // not when the ball is drawn.
      checkPiece("ball color=" + ball.color);
      recipe.clays.push_back(ball);
    } else if (what == "carousel") {
      Options o = options(w, 1,
                          {"at", "layer", "paralax", "imgScale", "offset", "shift", "f360", "anim",
                           "interval", "frames"},
                          {});
      Carousel& c = recipe.carousel;
      // Sets both values or, when the key is absent, leaves both as they were.
      auto pair = [&](const char* key, float& a, float& b) {
        if (!o.values.count(key)) return;
        auto v = numbers(key, o.values[key], 2, kDesignUnits);
        a = v[0], b = v[1];
      };
      pair("at", c.x, c.y);
      pair("offset", c.offsetX, c.offsetY);
      pair("shift", c.shiftX, c.shiftY);
      pair("f360", c.f360X, c.f360Y);
      pair("anim", c.animX, c.animY);
      if (o.values.count("layer")) c.layer = integer_("layer", o.values["layer"], {0, 100});
      if (o.values.count("paralax"))
        c.paralax = number_("paralax", o.values["paralax"], {-100, 100});
      if (o.values.count("imgScale"))
        c.imgScale = number_("imgScale", o.values["imgScale"], kScale);
      if (o.values.count("interval"))
        c.interval = number_("interval", o.values["interval"], kFrameTime);
      if (o.values.count("frames")) c.frames = integer_("frames", o.values["frames"], {1, 360});
      if (c.imgScale <= 0) fail("imgScale must be above 0");
      // frames=10 is within the range above but refused here. planLesson divides by one less than
      // this count.
      if (c.frames < 19) fail("a carousel card needs at least 19 turning frames");
    } else if (what == "voice") {
      Options o = options(w, 1, {"pitch", "speed"}, {});
      if (o.values.count("pitch"))
        recipe.voicePitch = number_("pitch", o.values["pitch"], {-24, 24});
      if (o.values.count("speed"))
        recipe.voiceSpeed = number_("speed", o.values["speed"], {-50, 200});
      sayTo = &recipe.voice;
    } else if (what == "praise") {
      recipe.praise.emplace_back();
      // Taken after the new entry is in place, because growing the vector may move the entries.
      sayTo = &recipe.praise.back();
    } else if (what == "start") {
      sayTo = &recipe.start;
    } else if (what == "sound") {
      if (w.size() < 3 || (w[1] != "idle" && w[1] != "finish" && w[1] != "joke"))
        fail("sound needs idle, finish or joke and a sox effect chain");
      recipe.sounds[w[1]] = rest(w, 2);
    } else if (what == "idle" || what == "finish" || what == "mouth") {
      Motion& m = what == "idle" ? recipe.idle : what == "finish" ? recipe.finish : recipe.mouth;
      Options o = options(w, 1, {"frames", "interval"}, {});
      // frames is required on each of these lines, since an absent one reads as an empty text and
      // fails.
      m.frames = integer_("frames", o.values["frames"], {0, 60});
      if (o.values.count("interval"))
        m.interval = number_("interval", o.values["interval"], kFrameTime);
      // planLesson divides by one less than the frames of finish and mouth, so a single frame must
      // never pass.
      int least = what == "mouth" ? 4 : 2;
      if (m.frames < least || m.frames > 60)
        fail(what + " needs " + std::to_string(least) + " to 60 frames");
      motion = &m;
    } else if (what == "pose") {
      if (!motion) fail("pose belongs after idle, finish or mouth");
      std::string text = rest(w, 1);
      checkPose(text);
      motion->poses.push_back(text);
    } else if (what == "piece" || what == "look") {
      if (w.size() < 3) fail(what + " needs a name and a shape");
      // The line is kept so that finish can point at a piece that never joins.
      ClayPiece p{w[1], rest(w, 2), number};
      checkPiece(p.text);
      auto& list = what == "piece" ? recipe.pieces : recipe.looks;
      for (const ClayPiece& other : list)
        if (other.name == p.name) fail(what + " '" + p.name + "' is already defined");
      list.push_back(p);
    } else if (what == "part") {
      if (w.size() != 2) fail("part needs the title key of the body part");
      // Holds for all the steps that follow, until the next part line.
      part = w[1];
    } else if (what == "action") {
      Step s;
      s.kind = Step::Kind::Action;
      s.line = number;
      s.part = part;
      // The second word is the hands only if it is neither a setting nor a flag: `action auto` has
      // none, and in `action press auto` it is press. The options then start one word later.
      if (w.size() >= 2 && w[1].find('=') == std::string::npos && w[1] != "auto" &&
          w[1] != "mirror" && w[1] != "norepeat")
        s.hands = w[1];
      Options o = options(w, s.hands.empty() ? 1 : 2, {"rotate", "offset", "tag", "copy", "fade"},
                          {"auto", "mirror", "norepeat"});
      s.autoNext = o.flags.count("auto");
      s.mirror = o.flags.count("mirror");
      // On unless norepeat is given, unlike the other flags, which are off until named.
      s.repeatAudio = !o.flags.count("norepeat");
      if (o.values.count("rotate")) s.handRotate = number_("rotate", o.values["rotate"], kDegrees);
      if (o.values.count("offset")) {
        auto v = numbers("offset", o.values["offset"], 2, kPoints);
        s.offsetX = v[0], s.offsetY = v[1];
      }
      if (o.values.count("tag")) s.tag = o.values["tag"];
      if (o.values.count("copy")) s.copyTime = number_("copy", o.values["copy"], kSeconds);
      if (o.values.count("fade")) s.fadeTime = number_("fade", o.values["fade"], kSeconds);
      addStep(std::move(s));
    } else if (what == "show") {
      if (recipe.steps.empty() || recipe.steps.back().kind != Step::Kind::Action ||
          recipe.steps.back().line < lastStepLine)
        fail("show belongs after action");
      if (w.size() < 2) fail("show needs one look per piece");
      // Each show line adds one conversion to the last action. Whether the looks exist and their
      // number agrees is checked in finish.
      recipe.steps.back().conversions.push_back(Conversion{{w.begin() + 1, w.end()}});
    } else if (what == "join") {
      Step s;
      s.kind = Step::Kind::Join;
      s.line = number;
      s.part = part;
      size_t i = 1;
      // Piece names run up to the first setting or flag: `join head body rotate` joins two pieces.
      // A piece called rotate or joke could therefore not be joined.
      for (; i < w.size() && w[i].find('=') == std::string::npos && w[i] != "rotate" &&
             w[i] != "joke";
           ++i)
        s.pieces.push_back(w[i]);
      if (s.pieces.empty()) fail("join needs the pieces that join the figure");
      Options o = options(w, i, {"select", "custom", "turns", "pause", "delay", "time", "interval"},
                          {"rotate", "joke"});
      s.rotate = o.flags.count("rotate");
      s.joke = o.flags.count("joke");
      if (o.values.count("select")) s.select = o.values["select"];
      if (o.values.count("custom")) s.customAudio = o.values["custom"];
      if (o.values.count("turns")) s.turns = numbers("turns", o.values["turns"], 0, kDegrees);
      if (o.values.count("pause")) {
        // pause=1,0.5 means frame 1 and a time of 0.5. One range serves both numbers, so negative
        // ones get through here and are refused below.
        auto v = numbers("pause", o.values["pause"], 2, {-100, 100});
        if (v[0] != std::trunc(v[0])) fail("pause needs a whole frame number first");
        s.pauseAfterFrame = int(v[0]), s.pauseTime = v[1];
      }
      if (o.values.count("delay")) s.delay = number_("delay", o.values["delay"], kSeconds);
      if (o.values.count("time")) s.flightTime = number_("time", o.values["time"], kSeconds);
      if (o.values.count("interval"))
        s.frameInterval = number_("interval", o.values["interval"], kFrameTime);
      // This frame stays on screen as the figure for the steps that follow, and planLesson takes
      // it as the final figure.
      if (s.turns.back() != 0.0f) fail("the last figure frame of a join must face front (turn 0)");
      // The last frame is the figure after the join, so it always shows the new pieces.
      if (s.pauseAfterFrame < 0 || s.pauseAfterFrame >= int(s.turns.size()))
        fail("pause needs fewer turns than the join has");
      if (s.pauseTime < 0) fail("pause needs a time of 0 or more");
      addStep(std::move(s));
    } else {
      fail("unknown statement '" + what + "'");
    }
  }

  void addStep(Step s) {
    // planLesson gathers the joined pieces by part title, so a step without one would open a part
    // with no title.
    if (s.part.empty()) fail("a step needs a part before it");
    lastStepLine = number;
    recipe.steps.push_back(std::move(s));
    // Must come after push_back: the step has been moved into the vector, and growth may have
    // moved the others.
    sayTo = &recipe.steps.back().say;
  }

  void say(const std::string& line, const std::vector<std::string>& w) {
    if (w.size() < 3) fail("say needs a language and a text");
    if (!sayTo) fail("say belongs after a step, voice, praise, start or clays");
    // Finds the language after the word say and takes what follows, so inner spaces and a later #
    // stay in the text: `say EN Roll it  #1` gives `Roll it  #1`. The three words demanded above
    // ensure that there is text to find.
    std::string text = line.substr(line.find(w[1], line.find("say") + 3) + w[1].size());
    text = text.substr(text.find_first_not_of(" \t"));
    if (!isGameLanguage(w[1])) fail("say needs a language of the game, not '" + w[1] + "'");
    // Tested before the assignment, which would silently replace the first text.
    if ((*sayTo).count(w[1])) fail("a second " + w[1] + " text for the same thing");
    (*sayTo)[w[1]] = text;
    // emplace keeps the first line when two phrases share an English text; the translation checks
    // report and sort by that line.
    if (w[1] == "EN") recipe.englishLines.emplace(text, number);
  }

  // The limits the lesson player relies on, checked once the whole lesson is known.
  void finish() {
    if (recipe.name.empty()) fail("no character line", 1);
    // English is the key of the translation tables; the other languages are checked once
    // those are read (readRecipe).
    auto needsSay = [&](const Narration& n, const std::string& what, int at) {
      if (!n.count("EN")) fail(what + " has no EN narration", at);
    };
    needsSay(recipe.voice, "voice", 1);
    needsSay(recipe.start, "start", 1);
    needsSay(recipe.claysSay, "clays", 1);
    if (recipe.praise.empty()) fail("no praise", 1);
    for (const Narration& p : recipe.praise)
      needsSay(p, "praise", 1);
    if (recipe.clays.empty()) fail("no clay colours", 1);
    // Zero frames can only mean that the line was not given, since a given one has at least two.
    if (recipe.idle.frames == 0 || recipe.finish.frames == 0 || recipe.mouth.frames == 0)
      fail("idle, finish and mouth motions are needed", 1);
    for (const char* sound : {"idle", "finish"})
      if (!recipe.sounds.count(sound)) fail(std::string("no ") + sound + " sound", 1);
    if (recipe.steps.empty()) fail("no steps", 1);

    std::set<std::string> joined;
    size_t loose = 1;  // the start state holds one blank component
    // True at the start, so the first action may lay out any number of pieces and a lesson cannot
    // open with a join.
    bool afterJoin = true;
    bool anyJoke = false;
    for (const Step& s : recipe.steps) {
      needsSay(s.say, "the step", s.line);
      if (s.kind == Step::Kind::Action) {
        if (s.conversions.empty()) fail("an action needs at least one show line", s.line);
        // Not zero, because a show line without looks is refused when it is read.
        size_t n = s.conversions.front().looks.size();
        for (const Conversion& c : s.conversions) {
          if (c.looks.size() != n)
            fail("every show line of an action needs the same pieces", s.line);
          for (const std::string& l : c.looks)
            if (l != "-" && !recipe.look(l)) fail("no look '" + l + "'", s.line);
        }
        if (!afterJoin && n > loose)
          fail("an action after an action cannot have more pieces than lie on the table", s.line);
        // Pieces may be merged but not added between joins: after an action with three looks and
        // one with two, a third action with three fails.
        loose = s.conversions.back().looks.size();
        afterJoin = false;
      } else {
        if (afterJoin) fail("a join needs loose pieces from an action before it", s.line);
        for (const std::string& p : s.pieces) {
          if (!recipe.piece(p)) fail("no piece '" + p + "'", s.line);
          // insert reports false for a name already in the set, which also catches a piece named
          // twice in one join.
          if (!joined.insert(p).second) fail("piece '" + p + "' joins twice", s.line);
        }
        // Checked before `loose` is cleared, because the letters refer to the pieces lying there
        // before the join.
        checkSelect(s.select, loose, s.line);
        anyJoke = anyJoke || s.joke;
        afterJoin = true;
        loose = 0;
      }
    }
    if (!afterJoin) fail("the lesson must end with a join", recipe.steps.back().line);
    // The turn, motion and carousel pictures draw all the recipe's pieces, so one that never joins
    // would turn up there without having been made in the lesson.
    for (const ClayPiece& p : recipe.pieces)
      if (!joined.count(p.name)) fail("piece '" + p.name + "' never joins the figure", p.line);
    if (anyJoke && !recipe.sounds.count("joke"))
      fail("a join has a joke but there is no joke sound", 1);
  }

  // Letters count the loose pieces from a: with three on the table a, b and c pass and d fails. A
  // plus is allowed only as the second and last character, so b+ passes, ab+ fails in the loop and
  // a+b at the end.
  void checkSelect(const std::string& select, size_t loose, int line) const {
    if (select.empty()) return;
    bool plus = select.size() >= 2 && select[1] == '+';
    std::string letters = plus ? select.substr(0, 1) : select;
    for (char c : letters)
      if (c < 'a' || size_t(c - 'a') >= loose)
        fail("select '" + select + "' names a piece that does not lie on the table", line);
    if (plus && select.size() != 2) fail("select 'x+' has one letter", line);
  }

  static constexpr Range kAnchor{-4, 4};               // normalised, outside allowed
  static constexpr Range kPoints{-4096, 4096};         // offsets in screen points
  static constexpr Range kDesignUnits{-20000, 20000};  // the carousel's 2048-wide design
  static constexpr Range kScale{0.001f, 16};
  static constexpr Range kDegrees{-360, 360};
  static constexpr Range kSeconds{0, 60};
  static constexpr Range kFrameTime{0, 10};  // seconds a frame

  Recipe recipe;
  int number = 0;
  int lastStepLine = 0;
  std::string part;
  // Points into the recipe, at the text that the next say line fills. Adding a step or a praise
  // may move these texts, so both set it anew straight afterwards.
  Narration* sayTo = nullptr;
  // Null outside a motion, which is how a stray pose line is noticed.
  Motion* motion = nullptr;
};

}  // namespace

// The source is not opened; it only names the file in messages and in the recipe. Translations may
// still be lacking in the result, because the parse itself demands English alone.
Recipe parseRecipe(const std::string& text, const std::filesystem::path& source) {
  return Parser(source).run(text);
}

Recipe readRecipe(const std::filesystem::path& file) {
  std::string text;
  // Whatever the read throws becomes one BakeError with the file's name.
  try {
    text = bake::readFileBytes(file);
  } catch (const std::exception&) {
    throw BakeError(file.string() + ": cannot be read");
  }
  Recipe recipe = parseRecipe(text, file);
  addTranslations(recipe, file.parent_path() / "narration");
  // Must follow the tables, or each phrase translated only there would count as missing.
  requireNarration(recipe, file.parent_path() / "narration", narrationLanguages());
  return recipe;
}

}  // namespace characters
