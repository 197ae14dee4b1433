// Questions the scene-flow tests ask of a run's trace: the scene switches in order, the records
// of one kind from a frame on, and which sounds were still sounding at a given frame.
#pragma once

#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/headless_run.h"

namespace flow_trace {

using Records = std::vector<nlohmann::json>;
using Match = std::function<bool(const nlohmann::json&)>;

// The game played headless through tests/e2e/scripts/`script`, its trace and output returned.
testing_support::HeadlessRun playScript(const testing_support::TempDir& dir,
                                        const std::string& script);

int frameOf(const nlohmann::json& record);

// The records of one kind (those that also match, when a test is given), in order.
Records ofKind(const Records& trace, const std::string& kind, const Match& match = {});

// Every scene switch as "op Scene depth", e.g. "pop Sets 1".
std::vector<std::string> sceneSwitches(const Records& trace);

// The first record of the kind that matches, at or after `fromFrame`; null when there is none.
nlohmann::json firstAfter(const Records& trace, int fromFrame, const std::string& kind,
                          const Match& match = {});

// The frame of the last "released" back key record; -1 without one.
int backKeyFrame(const Records& trace);

// The paths of the sounds that started from `fromFrame` to before `atFrame` and had neither
// stopped nor finished by the end of `atFrame`.
std::vector<std::string> soundsStillPlaying(const Records& trace, int fromFrame, int atFrame);

// True when a narration file ("XX/name.mp3", XX a language code) is played by this record.
bool isNarration(const nlohmann::json& audioRecord);

}  // namespace flow_trace
