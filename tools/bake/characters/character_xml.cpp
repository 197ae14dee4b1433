/*
 * Turns recipes, lesson plans, set lists and atlas page lists into XML text, which the caller
 * writes out. Each builder fills a pugixml document from the root down and returns it through
 * save, and keeps nothing between calls. Recipes supply timings, offsets and colours, while plans
 * supply frame names. The two are matched by index, so a plan must come from the very recipe it is
 * passed with. Elements appear in the order they are appended, which matters most for the picture
 * frames of an animation.
 */
#include "tools/bake/characters/character_xml.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>

#include "tools/bake/clay/clay_palette.h"

namespace characters {

namespace {

// Keeps four significant digits: 0.123456 becomes 0.1235 and 1234.56 becomes 1235, while 12000
// turns into 1.2e+04. Values closer to zero than a millionth are written as 0, so rounding noise
// does not show up as -0 or 1e-07.
std::string num(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.4g", std::abs(v) < 1e-6 ? 0.0 : v);
  return text;
}

// pugixml adds the XML declaration itself when saving, so the builders append only their root
// element.
std::string save(const pugi::xml_document& doc) {
  std::ostringstream out;
  doc.save(out, "  ", pugi::format_default, pugi::encoding_utf8);
  return out.str();
}

// Each language gets a child with the same expression; only the element name differs. A language
// added to narrationLanguages therefore appears in each block made here.
void audio(pugi::xml_node parent, const std::string& expression, const char* name = "Audio") {
  pugi::xml_node a = parent.append_child(name);
  for (const std::string& language : narrationLanguages())
    a.append_child(language.c_str()).append_attribute("text") = expression.c_str();
}

void img(pugi::xml_node parent, const std::string& frame) {
  parent.append_child("img").append_attribute("src") = frame.c_str();
}

// Each channel is clamped to 0..1, scaled and rounded: 0.5 gives 127.5, then 128, written 80. The
// clamp keeps a channel to two digits, so six digits and the terminator fit in text.
std::string hex(const clay::Rgb& c) {
  char text[8];
  auto byte = [](float v) { return int(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
  std::snprintf(text, sizeof text, "%02x%02x%02x", byte(c.r), byte(c.g), byte(c.b));
  return text;
}

}  // namespace

std::string expressionFor(const std::string& file) {
  return "[" + file + "]";
}

std::string lessonXml(const Recipe& r, const LessonPlan& plan) {
  pugi::xml_document doc;
  pugi::xml_node figure = doc.append_child("Figure");
  pugi::xml_node part;
  std::string partType;
  for (size_t i = 0; i < r.steps.size(); ++i) {
    const Step& s = r.steps[i];
    const StepPlan& sp = plan.steps[i];
    // A Part collects neighbouring steps only: head, head, body, head gives three Parts. Testing
    // part as well opens one for the first step even if its part name is empty, like the initial
    // partType.
    if (!part || s.part != partType) {
      part = figure.append_child("Part");
      part.append_attribute("type") = s.part.c_str();
      partType = s.part;
    }
    if (s.kind == Step::Kind::Action) {
      pugi::xml_node a = part.append_child("Action");
      a.append_attribute("type") = s.hands.c_str();
      a.append_attribute("time") = "3";
      // pugixml copies the text, so the temporary string from num only has to live until the end
      // of the statement.
      a.append_attribute("alphaTimeForCopy") = num(s.copyTime).c_str();
      a.append_attribute("handRotate") = num(s.handRotate).c_str();
      a.append_attribute("offsetX") = num(s.offsetX).c_str();
      a.append_attribute("offsetY") = num(s.offsetY).c_str();
      a.append_attribute("autoNext") = s.autoNext ? "true" : "false";
      a.append_attribute("handMirroring") = s.mirror ? "true" : "false";
      a.append_attribute("needRepeatAudio") = s.repeatAudio ? "true" : "false";
      a.append_attribute("tag") = s.tag.c_str();
      for (size_t k = 0; k < sp.conversions.size(); ++k) {
        pugi::xml_node c = a.append_child("Conversion");
        for (const std::string& frame : sp.conversions[k])
          img(c, frame);
        // The first change comes while the hands start working, later ones a beat apart.
        c.append_child("startAlphaTime").text() = k == 0 ? "0.8" : "1.2";
        c.append_child("alphaTime").text() = num(s.fadeTime).c_str();
        c.append_child("startAlphaTimeForCopy").text() = k == 0 ? "0.6" : "0.8";
      }
      audio(a, expressionFor(sp.narration));
    } else {
      pugi::xml_node d = part.append_child("Disappearance");
      d.append_attribute("rotate") = s.rotate ? "true" : "false";
      pugi::xml_node c = d.append_child("Component");
      // The figure holds its old picture until the pieces have landed, then shows the new one.
      size_t flying = s.select.empty() ? sp.before.size()
                      : s.select.size() >= 2 && s.select[1] == '+'
                          ? sp.before.size() - (s.select[0] - 'a')
                          : s.select.size();
      // flying counts the moving pieces: an empty select means all of before, "c+" means the third
      // piece onwards, and otherwise each letter is one piece. The last one lands after half a
      // second, one flight and a delay for each piece ahead of it. With "c+", 5 pieces, a flight
      // of 0.6 and a delay of 0.2, that is 3 pieces and 0.5 + 0.6 + 2 * 0.2 = 1.5. The test for
      // zero keeps the unsigned count from wrapping.
      float landed = 0.5f + s.flightTime + s.delay * float(flying > 0 ? flying - 1 : 0);
      c.append_attribute("delay") = num(s.delay).c_str();
      c.append_attribute("type") = s.select.c_str();
      c.append_attribute("time") = num(s.flightTime).c_str();
      c.append_attribute("interval") = num(s.frameInterval).c_str();
      c.append_attribute("startTime") = "0";
      // The picture before, then the turns still without the new pieces; the hold lasts at
      // least until they have landed.
      c.append_attribute("pauseAfterFrame") = std::to_string(1 + s.pauseAfterFrame).c_str();
      // The longer time wins: with landed at 1.5, a recipe's pauseTime of 1 becomes 1.5, while 2
      // stays 2.
      c.append_attribute("pauseTime") = num(std::max(landed, s.pauseTime)).c_str();
      c.append_attribute("startHopTime") = "0";
      c.append_attribute("joke") = s.joke ? "true" : "false";
      c.append_attribute("customAudio") = s.customAudio.c_str();
      // This picture must stay first, because the 1 added to pauseAfterFrame counts it.
      img(c, sp.figureBefore);
      for (const std::string& frame : sp.figureFrames)
        img(c, frame);
      audio(d, expressionFor(sp.narration));
    }
  }
  return save(doc);
}

// Works in two passes: the first measures all parts, since the scale depends on their total
// height, and the second places them.
std::string mode360Xml(const Recipe& r, const LessonPlan& plan, const FigureCamera& camera) {
  pugi::xml_document doc;
  pugi::xml_node root = doc.append_child("Mode360");
  pugi::xml_node turn = root.append_child("Figure360");
  for (const std::string& frame : plan.turnFrames)
    img(turn, frame);
  // Parts stand in a column in the left half, names to their right; the column is scaled to
  // stay within 1000 design units (full-resolution pixels are design units on screen).
  std::vector<std::pair<int, int>> sizes;
  int total = 0;
  const int gap = 40;
  for (const PartPlan& part : plan.parts) {
    int w = 0, h = 0;
    partPictureSize(r, camera, part.pieces, w, h);
    sizes.push_back({w, h});
    total += h + gap;
  }
  // Shrinks a tall column but never enlarges a short one: a total of 2000 gives 0.5, and 600 gives
  // 1. Without parts, the inner max avoids a division by zero.
  float scale = std::min(1.0f, 1000.0f / float(std::max(total, 1)));
  pugi::xml_node parts = root.append_child("Parts360");
  parts.append_attribute("scale") = num(scale).c_str();
  parts.append_attribute("height") = num(std::max(1100.0f, total * scale + 100)).c_str();
  // y is the upper edge of the next part and falls as the column goes down. Two parts 200 high at
  // scale 1 make a total of 480, so y starts at 240: the first centre is 140, y drops to 0, and
  // the second centre is -100.
  float y = total * scale * 0.5f;
  for (size_t k = 0; k < plan.parts.size(); ++k) {
    float w = sizes[k].first * scale, h = sizes[k].second * scale;
    float cx = -120.0f, cy = y - h * 0.5f;
    y -= h + gap * scale;
    pugi::xml_node p = parts.append_child("Part360");
    p.append_attribute("x") = num(cx).c_str();
    p.append_attribute("y") = num(cy).c_str();
    p.append_attribute("delay") = num(double(k)).c_str();
    p.append_attribute("time") = "0.4";
    p.append_attribute("partName") = plan.parts[k].title.c_str();
    p.append_attribute("rotate") = "0";
    img(p, plan.parts[k].frame);
    pugi::xml_node rect = p.append_child("Frame").append_child("Rectangle");
    // The frame stands 12 units outside the picture, cut to whole numbers towards zero. A picture
    // 200 wide around -120 gets x1 = -232 and x2 = -8.
    rect.append_attribute("x1") = num(std::trunc(cx - w * 0.5f - 12)).c_str();
    rect.append_attribute("y1") = num(std::trunc(cy - h * 0.5f - 12)).c_str();
    rect.append_attribute("x2") = num(std::trunc(cx + w * 0.5f + 12)).c_str();
    rect.append_attribute("y2") = num(std::trunc(cy + h * 0.5f + 12)).c_str();
    pugi::xml_node anchor = rect.append_child("Anchor");
    anchor.append_attribute("x") = "0";
    anchor.append_attribute("y") = "0";
    pugi::xml_node line = rect.append_child("Line");
    // The same value as x2, so the line starts on the frame's edge; it runs 80 units to the right
    // at the part's middle height, here from -8 to 72.
    float right = std::trunc(cx + w * 0.5f + 12);
    for (float px : {right, right + 80.0f}) {
      pugi::xml_node point = line.append_child("Point");
      point.append_attribute("x") = num(px).c_str();
      point.append_attribute("y") = num(std::trunc(cy)).c_str();
    }
  }
  return save(doc);
}

std::string finishXml(const Recipe& r, const LessonPlan& plan) {
  pugi::xml_document doc;
  pugi::xml_node root = doc.append_child("Finish");
  pugi::xml_node animation = root.append_child("Animation");
  animation.append_attribute("interval") = num(r.finish.interval).c_str();
  // A bare file name without brackets or extension, matching the _finish.mp3 that the characters
  // stage makes.
  animation.append_attribute("audio") = (r.name + "_finish").c_str();
  for (const std::string& frame : plan.finishFrames)
    img(animation, frame);
  pugi::xml_node lips = root.append_child("Lips");
  for (const std::string& frame : plan.lipsFrames)
    img(lips, frame);
  pugi::xml_node voice = root.append_child("LipsAudio");
  voice.append_attribute("pitch") = num(r.voicePitch).c_str();
  voice.append_attribute("speed") = num(r.voiceSpeed).c_str();
  // The audio helper would create a node of its own; here the languages go inside the one that
  // already carries pitch and speed.
  for (const std::string& language : narrationLanguages())
    voice.append_child(language.c_str()).append_attribute("text") =
        expressionFor(narrationName(r, "voice")).c_str();
  // Several praise phrases become alternatives; the game picks one each time.
  std::string praise;
  if (r.praise.size() == 1) {
    praise = expressionFor(narrationName(r, "praise1"));
  } else {
    // Files are numbered from 1, while i starts at 0. Two names A and B give [{A},{B}], whereas a
    // single phrase keeps the plain [A] form.
    for (size_t i = 0; i < r.praise.size(); ++i)
      praise += (i ? ",{" : "{") + narrationName(r, "praise" + std::to_string(i + 1)) + "}";
    praise = "[" + praise + "]";
  }
  audio(root, praise, "DoneAudio");
  return save(doc);
}

std::string startXml(const Recipe& r, const LessonPlan& plan) {
  pugi::xml_document doc;
  pugi::xml_node root = doc.append_child("Start");
  root.append_attribute("anchorPointX") = num(r.anchorX).c_str();
  root.append_attribute("anchorPointY") = num(r.anchorY).c_str();
  root.append_attribute("persOffsetX") = num(r.persOffsetX).c_str();
  root.append_attribute("persOffsetY") = num(r.persOffsetY).c_str();
  root.append_child("Color").append_attribute("hex") = r.color.c_str();
  img(root, plan.figureFinal);
  pugi::xml_node clays = root.append_child("Clays");
  clays.append_attribute("anchorPointY") = num(r.claysAnchorY).c_str();
  clays.append_attribute("scale") = num(r.claysScale).c_str();
  for (const ClayBall& ball : r.clays) {
    // One palette colour gives all three shades. For a channel of 0.6, colorS is 0.33 (54), colorM
    // is 0.6 (99), and colorE goes 45% of the way to white, 0.78 (c7).
    clay::Rgb c = clay::paletteColor(ball.color);
    pugi::xml_node n = clays.append_child("Clay");
    n.append_attribute("src") = "clay_ball_grey.png";
    // Light, body and shadow of the clay along the grey ball's shading.
    n.append_attribute("colorS") = hex(c * 0.55f).c_str();
    n.append_attribute("colorM") = hex(c).c_str();
    n.append_attribute("colorE") = hex(c + (clay::Rgb(1.0f) - c) * 0.45f).c_str();
    n.append_attribute("key") = std::to_string(ball.key).c_str();
  }
  pugi::xml_node a = root.append_child("Audio");
  audio(a, expressionFor(narrationName(r, "start")), "Start");
  audio(a, expressionFor(narrationName(r, "clays")), "Clay");
  return save(doc);
}

std::string texturesXml(const std::vector<AtlasGroup>& groups) {
  pugi::xml_document doc;
  pugi::xml_node root = doc.append_child("Textures");
  for (const AtlasGroup& g : groups) {
    // The group's name becomes an element name, so it has to be valid as one: no spaces and no
    // leading digit.
    pugi::xml_node group = root.append_child(g.name.c_str());
    for (const char* variant : {"Full", "Half"}) {
      pugi::xml_node v = group.append_child(variant);
      // variant is made a std::string because == on two char pointers would compare addresses, not
      // text.
      for (const std::string& src : std::string(variant) == "Full" ? g.full : g.half)
        v.append_child("atlass").append_attribute("src") = src.c_str();
    }
  }
  return save(doc);
}

std::string carouselTexturesXml(const std::vector<AtlasGroup>& sets) {
  pugi::xml_document doc;
  pugi::xml_node root = doc.append_child("Textures");
  for (const AtlasGroup& g : sets) {
    pugi::xml_node sd = root.append_child(g.name.c_str()).append_child("SD");
    for (const std::string& src : g.half)
      sd.append_child("atlass").append_attribute("src") = src.c_str();
  }
  return save(doc);
}

// recipes and plans must have the same order and length, since one index is used for both.
std::string setsXml(const SetList& sets, const std::vector<Recipe>& recipes,
                    const std::vector<LessonPlan>& plans) {
  pugi::xml_document doc;
  pugi::xml_node root = doc.append_child("Sets");
  for (const SetEntry& set : sets.sets) {
    pugi::xml_node s = root.append_child("Set");
    s.append_attribute("name") = set.name.c_str();
    s.append_attribute("color") = set.color.c_str();
    s.append_attribute("startColor") = set.startColor.c_str();
    s.append_attribute("endColor") = set.endColor.c_str();
    s.append_attribute("nameX") = num(set.nameX).c_str();
    s.append_attribute("nameY") = num(set.nameY).c_str();
    s.append_attribute("groupBottomY") = num(set.groupBottomY).c_str();
    s.append_attribute("setId") = std::to_string(set.setId).c_str();
    s.append_attribute("current") = set.current ? "true" : "false";
    for (const SetCard& card : set.cards) {
      pugi::xml_node item = s.append_child("Item");
      // A decoration takes its place, layer and scale from the card itself, while a character
      // takes them from its recipe's carousel settings.
      if (card.decor.size()) {
        item.append_attribute("name") = "";
        item.append_attribute("paralax") = num(card.paralax).c_str();
        item.append_attribute("layer") = std::to_string(card.layer).c_str();
        item.append_attribute("x") = num(card.x).c_str();
        item.append_attribute("y") = num(card.y).c_str();
        item.append_attribute("imgScale") = num(card.imgScale).c_str();
        img(item, decorFrame(card.decor));
        item.append_child("blurImg").append_attribute("src") =
            decorBlurredFrame(card.decor).c_str();
        continue;
      }
      size_t k = 0;
      while (k < recipes.size() && recipes[k].name != card.character)
        ++k;
      if (k == recipes.size()) continue;  // the stage reports a missing recipe
      const Recipe& r = recipes[k];
      const LessonPlan& p = plans[k];
      const Carousel& c = r.carousel;
      // Only this copy is put in capitals; the idle sound below still needs r.name as it is
      // written.
      std::string upper = r.name;
      std::transform(upper.begin(), upper.end(), upper.begin(), ::toupper);
      item.append_attribute("name") = upper.c_str();
      item.append_attribute("paralax") = num(c.paralax).c_str();
      item.append_attribute("layer") = std::to_string(c.layer).c_str();
      item.append_attribute("x") = num(c.x).c_str();
      item.append_attribute("y") = num(c.y).c_str();
      item.append_attribute("imgScale") = num(c.imgScale).c_str();
      item.append_attribute("offsetX") = num(c.offsetX).c_str();
      item.append_attribute("offsetY") = num(c.offsetY).c_str();
      item.append_attribute("odr") = "";
      item.append_attribute("carouselShiftX") = num(c.shiftX).c_str();
      item.append_attribute("carouselShiftY") = num(c.shiftY).c_str();
      item.append_attribute("color") = r.color.c_str();
      item.append_attribute("startColor") = set.startColor.c_str();
      item.append_attribute("endColor") = set.endColor.c_str();
      // Both frames are in the character's carousel atlas, where buildPictures adds the blurred
      // one next to the card.
      img(item, p.card);
      item.append_child("blurImg").append_attribute("src") = p.cardBlurred.c_str();
      pugi::xml_node f360 = item.append_child("F360");
      f360.append_attribute("offsetX") = num(c.f360X).c_str();
      f360.append_attribute("offsetY") = num(c.f360Y).c_str();
      for (const std::string& frame : p.carouselTurn)
        img(f360, frame);
      pugi::xml_node anim = item.append_child("Animation");
      anim.append_attribute("audio") = (r.name + "_idle").c_str();
      anim.append_attribute("offsetX") = num(c.animX).c_str();
      anim.append_attribute("offsetY") = num(c.animY).c_str();
      anim.append_attribute("interval") = num(c.interval).c_str();
      for (const std::string& frame : p.idleFrames)
        img(anim, frame);
    }
  }
  return save(doc);
}

}  // namespace characters
