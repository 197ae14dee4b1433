// Checks a particle description (an XML property list of emitter settings, the keys the
// engine's particle reader knows) before it is copied into the baked tree. The engine reads a
// misspelt key as "absent" and quietly keeps its default, so a typo would change the burst
// without a word; here it stops the bake with one line instead.
#pragma once

#include <set>
#include <string>

namespace bake {

// `name` labels messages; `pictures` are the texture names the description may point at,
// relative to its folder. Throws BakeError "name: what is wrong" for XML that is not a
// property list dictionary, an unknown key, a key without a value, a number key whose value
// is not a number, a blend factor GL does not have, a burst that can never show a particle
// (no particles, no life), or a texture that is not one of `pictures`.
void checkParticleDescription(const std::string& xml, const std::string& name,
                              const std::set<std::string>& pictures);

}  // namespace bake
