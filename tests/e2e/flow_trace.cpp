/*
 * Plays a script in the headless game and answers questions about the JSON records in its trace.
 * The queries over a whole trace select their records through ofKind, which copies matches in
 * trace order. A record that lacks a field reads as a default, such as an empty string or frame
 * -1. firstAfter, backKeyFrame and soundsStillPlaying take the trace to be in frame order.
 */
#include "flow_trace.h"

#include <cctype>
#include <map>

namespace flow_trace {

testing_support::HeadlessRun playScript(const testing_support::TempDir& dir,
                                        const std::string& script) {
  return testing_support::runHeadless(
      GLEBNIK_EXECUTABLE, GLEBNIK_BAKED_ASSETS, dir,
      {"--script", std::string(GLEBNIK_E2E_SCRIPTS) + "/" + script});
}

int frameOf(const nlohmann::json& record) {
  return record.value("frame", -1);
}

Records ofKind(const Records& trace, const std::string& kind, const Match& match) {
  Records found;
  // An empty match is checked before the call, because calling an empty std::function throws.
  for (const nlohmann::json& r : trace)
    if (r.value("kind", "") == kind && (!match || match(r))) found.push_back(r);
  return found;
}

std::vector<std::string> sceneSwitches(const Records& trace) {
  std::vector<std::string> switches;
  for (const nlohmann::json& r : ofKind(trace, "scene"))
    switches.push_back(r.value("op", "") + " " + r.value("scene", "") + " " +
                       std::to_string(r.value("depth", 0)));
  return switches;
}

nlohmann::json firstAfter(const Records& trace, int fromFrame, const std::string& kind,
                          const Match& match) {
  for (const nlohmann::json& r : ofKind(trace, kind, match))
    if (frameOf(r) >= fromFrame) return r;
  // This becomes a JSON null, on which frameOf would throw, so callers need is_null() first.
  return nullptr;
}

int backKeyFrame(const Records& trace) {
  int frame = -1;
  for (const nlohmann::json& r : ofKind(trace, "key", [](const nlohmann::json& k) {
         return k.value("key", "") == "back" && k.value("phase", "") == "released";
       }))
    frame = frameOf(r);
  return frame;
}

std::vector<std::string> soundsStillPlaying(const Records& trace, int fromFrame, int atFrame) {
  std::map<int, std::string> sounding;
  for (const nlohmann::json& r : ofKind(trace, "audio")) {
    const int frame = frameOf(r);
    // Stops at atFrame itself are still applied: a sound played at 10 and stopped at 20 is not
    // reported for atFrame 20.
    if (frame > atFrame) break;
    const std::string op = r.value("op", "");
    const int id = r.value("id", -1);
    if (op == "play" && frame >= fromFrame && frame < atFrame && id >= 0)
      sounding[id] = r.value("path", "");
    if (op == "stop" || op == "finish") sounding.erase(id);
  }
  std::vector<std::string> paths;
  // The map yields paths in id order, not in the order the sounds started.
  for (const auto& [id, path] : sounding)
    paths.push_back(path);
  return paths;
}

bool isNarration(const nlohmann::json& audioRecord) {
  const std::string path = audioRecord.value("path", "");
  // The size check comes first to guard the indexing; "EN/a.mp3" passes, while "EN/" has only
  // three characters.
  return path.size() > 3 && path[2] == '/' && std::isupper(static_cast<unsigned char>(path[0])) &&
         std::isupper(static_cast<unsigned char>(path[1]));
}

}  // namespace flow_trace
