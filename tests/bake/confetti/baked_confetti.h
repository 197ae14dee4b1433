// Test helpers for the confetti: the real assets/confetti baked once per test program by the
// confetti stage alone, and a bake of any source folder for the diagnostics.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace confetti_test {

constexpr int kPictures = 21;

const std::filesystem::path& assetsDir();

// The out dir of one bake of assets/confetti (empty when the bake reported errors, which the
// first caller records as a test failure).
const std::filesystem::path& bakedConfetti();

// "Shared/Confetti/Confetti/cnft" + n + ".png", n = 1 … 21: the names the final scene loads.
std::vector<std::string> pictureNames();

// Runs the confetti stage on `sources` into `out`; the errors it reported, one line each.
std::vector<std::string> bake(const std::filesystem::path& sources,
                              const std::filesystem::path& out);

}  // namespace confetti_test
