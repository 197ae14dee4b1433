// The stages of the bake, one line each. A stage lives in its own folder tools/bake/<name>/ and
// exposes `std::unique_ptr<bake::Stage> make<Name>Stage();`. Order is only the planning order
// among stages that do not wait for each other (Stage::after).
#include <memory>
#include <vector>

#include "tools/bake/core/stage.h"

#define BAKE_STAGES(X)      \
  X(makeShaderStage)        \
  X(makeDeploymentStage)    \
  X(makeStringStage)        \
  X(makeFontStage)          \
  X(makeSoundStage)         \
  X(makeMusicStage)         \
  X(makeSpeechStage)        \
  X(makeClayStage)          \
  X(makeIntroStage)         \
  X(makeGuiStage)           \
  X(makeConfettiStage)      \
  X(makeAtlasStage)         \
  X(makeHandsStage)         \
  X(makeCharacterStage)     \
  X(makeCharacterListStage) \
  X(makeSetPicturesStage)   \
  X(makePackStage)

namespace bake {

#define BAKE_DECLARE(make) std::unique_ptr<Stage> make();
BAKE_STAGES(BAKE_DECLARE)
#undef BAKE_DECLARE

std::vector<std::unique_ptr<Stage>> makeStages() {
  std::vector<std::unique_ptr<Stage>> stages;
#define BAKE_ADD(make) stages.push_back(make());
  BAKE_STAGES(BAKE_ADD)
#undef BAKE_ADD
  return stages;
}

}  // namespace bake
